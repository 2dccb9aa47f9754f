/*
 * Shows the circuit drawings and component values of the current design, and prints that page on
 * request. drawView builds the page from tables chosen by driver count and order, with the figures
 * drawn before the parts. A parts entry names a place, a number picture and the model value it
 * takes, so layout changes are table changes. T lays a recalculated order-2 band-pass section over
 * the page and a second T rebuilds it; P copies what the screen shows at that moment to the
 * printer. The model is read and never changed here.
 */
#include "designer/ui/schematic_view.h"

#include <cmath>
#include <span>
#include <string_view>

#include "designer/model/parts_list.h"
#include "designer/ui/designer.h"
#include "designer/ui/schematic_figures.h"
#include "numtext/number_text.h"
#include "screenkit/number_output.h"

namespace designer {
namespace {

constexpr int kPage = 79;     // white on red: frame, title, hints, the alternative labels
constexpr int kKeys = 77;     // light magenta on red
constexpr int kDrawing = 78;  // yellow on red
constexpr int kLabel = 75;    // light cyan on red
constexpr int kValue = 74;    // light green on red: frequencies and polarity marks
constexpr int kNote = 31;     // white on blue
constexpr int kBoxStyle = 1;
constexpr int kFigureWidth = 45;
constexpr int kAlternativeFigureWidth = 41;

// What a parts line shows.
enum class Source {
  kComponent,     // component k of a slot
  kRa,            // attenuationResistance
  kRm,            // midImpedance
  kGain,          // bandpassGainDb, always
  kGainWhenNoRa,  // bandpassGainDb, only when Ra is 0
};

// One value on the page. The picture is both label and format, and its ending selects the unit in
// shownValue. Slot and k are indexes used for kComponent alone: slot 1 is the low-pass section, 2
// the high-pass and 3 the band-pass, so C21 comes from slot 3 and C31 from slot 2. With k = 0 the
// value is Rw or Rt.
struct PartsLine {
  int row;
  int column;
  std::string_view picture;
  Source source = Source::kComponent;
  int slot = 0;
  int k = 0;
};

struct Figure {
  int number;
  int row;
  int column;
};

constexpr PartsLine part(int row, int column, std::string_view picture, int slot, int k) {
  return {row, column, picture, Source::kComponent, slot, k};
}
constexpr PartsLine other(int row, int column, std::string_view picture, Source source) {
  return {row, column, picture, source};
}

// Two ways: the parts lines of orders 1..4.
constexpr PartsLine kTwoWay1[] = {
    part(20, 17, "L1 = ###.##  mh", 1, 1), part(20, 45, "C1 = ###.##  mfd", 2, 1),
    part(21, 17, "Rw = ###.##  ohms", 1, 0), part(21, 45, "Rt = ###.##  ohms", 2, 0)};
// Rows pair by section here: row 20 is the low-pass, row 21 the high-pass. The other orders put
// the low-pass in the left column and the high-pass in the right, so the slot, not the column,
// tells the section.
constexpr PartsLine kTwoWay2[] = {
    part(20, 17, "L2 = ###.##  mh", 1, 2),   part(20, 45, "C1 = ###.##  mfd", 1, 1),
    part(21, 17, "C2 = ###.##  mfd", 2, 2),  part(21, 45, "L1 = ###.##  mh", 2, 1),
    part(22, 17, "Rw = ###.##  ohms", 1, 0), part(22, 45, "Rt = ###.##  ohms", 2, 0)};
constexpr PartsLine kTwoWay3[] = {
    part(19, 17, "L3 = ###.##  mh", 1, 3),   part(19, 45, "C3 = ###.##  mfd", 2, 3),
    part(20, 17, "C2 = ###.##  mfd", 1, 2),  part(20, 45, "L2 = ###.##  mh", 2, 2),
    part(21, 17, "L1 = ###.##  mh", 1, 1),   part(21, 45, "C1 = ###.##  mfd", 2, 1),
    part(22, 17, "Rw = ###.##  ohms", 1, 0), part(22, 45, "Rt = ###.##  ohms", 2, 0)};
constexpr PartsLine kTwoWay4[] = {
    part(18, 17, "L4 = ###.##  mh", 1, 4),   part(18, 45, "C4 = ###.##  mfd", 2, 4),
    part(19, 17, "C3 = ###.##  mfd", 1, 3),  part(19, 45, "L3 = ###.##  mh", 2, 3),
    part(20, 17, "L2 = ###.##  mh", 1, 2),   part(20, 45, "C2 = ###.##  mfd", 2, 2),
    part(21, 17, "C1 = ###.##  mfd", 1, 1),  part(21, 45, "L1 = ###.##  mh", 2, 1),
    part(22, 17, "Rw = ###.##  ohms", 1, 0), part(22, 45, "Rt = ###.##  ohms", 2, 0)};

// Indexed by order minus one. The whole text is the picture, with ##### as the number's field; it
// ends in neither mfd nor mh, so the frequency is shown as stored. Orders 1 and 2 have a fixed
// phase hint.
constexpr std::string_view kTwoWayFrequency[] = {
    "Crossover frequency = #####  Hz                 Connect drivers IN phase.",
    "Crossover frequency = #####  Hz              Connect drivers OUT of phase.",
    "Crossover frequency = #####  Hz", "Crossover frequency = #####  Hz"};

// Three ways: the parts lines of orders 1..4.
constexpr PartsLine kThreeWay1[] = {part(5, 60, "L11 = ###.##  mh", 1, 1),
                                    part(7, 60, "Rw  = ###.##  ohms", 1, 0),
                                    part(11, 60, "C31 = ###.##  mfd", 2, 1),
                                    part(13, 60, "Rt  = ###.##  ohms", 2, 0),
                                    part(17, 60, "C21 = ###.##  mfd", 3, 1),
                                    part(18, 60, "L22 = ###.##  mh", 3, 2),
                                    other(19, 60, "Ra  = ###.##  ohms", Source::kRa),
                                    other(20, 60, "Rm  = ###.##  ohms", Source::kRm),
                                    other(21, 60, "Gain = ##.##  db", Source::kGain)};
constexpr PartsLine kThreeWay2[] = {part(5, 60, "C11 = ###.##  mfd", 1, 1),
                                    part(6, 60, "L12 = ###.##  mh", 1, 2),
                                    part(7, 60, "Rw  = ###.##  ohms", 1, 0),
                                    part(11, 60, "L31 = ###.##  mh", 2, 1),
                                    part(12, 60, "C32 = ###.##  mfd", 2, 2),
                                    part(13, 60, "Rt  = ###.##  ohms", 2, 0),
                                    part(16, 60, "C21 = ###.##  mfd", 3, 1),
                                    part(17, 60, "L22 = ###.##  mh", 3, 2),
                                    part(18, 60, "L23 = ###.##  mh", 3, 3),
                                    part(19, 60, "C24 = ###.##  mfd", 3, 4),
                                    other(20, 60, "Ra  = ###.##  ohms", Source::kRa),
                                    other(21, 60, "Rm  = ###.##  ohms", Source::kRm),
                                    other(22, 58, "Gain  = ###.##  db", Source::kGainWhenNoRa)};
constexpr PartsLine kThreeWay3[] = {part(4, 60, "L11 = ###.##  mh", 1, 1),
                                    part(5, 60, "C12 = ###.##  mfd", 1, 2),
                                    part(6, 60, "L13 = ###.##  mh", 1, 3),
                                    part(7, 60, "Rw  = ###.##  ohms", 1, 0),
                                    part(10, 60, "C31 = ###.##  mfd", 2, 1),
                                    part(11, 60, "L32 = ###.##  mh", 2, 2),
                                    part(12, 60, "C33 = ###.##  mfd", 2, 3),
                                    part(13, 60, "Rt  = ###.##  ohms", 2, 0),
                                    part(16, 60, "C21 = ###.##  mfd", 3, 1),
                                    part(17, 60, "L22 = ###.##  mh", 3, 2),
                                    part(18, 60, "C23 = ###.##  mfd", 3, 3),
                                    part(19, 60, "L24 = ###.##  mh", 3, 4),
                                    part(20, 60, "C25 = ###.##  mfd", 3, 5),
                                    part(21, 60, "L26 = ###.##  mh", 3, 6),
                                    other(22, 60, "Ra  = ###.##  ohms", Source::kRa),
                                    other(23, 60, "Rm  = ###.##  ohms", Source::kRm),
                                    other(23, 38, "Gain  = ###.##  db", Source::kGainWhenNoRa)};
// The band-pass values fill column 60 down to row 23, so Ra, Rm and the gain move left to columns
// 37 and 13.
constexpr PartsLine kThreeWay4[] = {part(4, 60, "C11 = ###.##  mfd", 1, 1),
                                    part(5, 60, "L12 = ###.##  mh", 1, 2),
                                    part(6, 60, "C13 = ###.##  mfd", 1, 3),
                                    part(7, 60, "L14 = ###.##  mh", 1, 4),
                                    part(8, 60, "Rw  = ###.##  ohms", 1, 0),
                                    part(10, 60, "L31 = ###.##  mh", 2, 1),
                                    part(11, 60, "C32 = ###.##  mfd", 2, 2),
                                    part(12, 60, "L33 = ###.##  mh", 2, 3),
                                    part(13, 60, "C34 = ###.##  mfd", 2, 4),
                                    part(14, 60, "Rt  = ###.##  ohms", 2, 0),
                                    part(16, 60, "C21 = ###.##  mfd", 3, 1),
                                    part(17, 60, "L22 = ###.##  mh", 3, 2),
                                    part(18, 60, "C23 = ###.##  mfd", 3, 3),
                                    part(19, 60, "L24 = ###.##  mh", 3, 4),
                                    part(20, 60, "L25 = ###.##  mh", 3, 5),
                                    part(21, 60, "C26 = ###.##  mfd", 3, 6),
                                    part(22, 60, "L27 = ###.##  mh", 3, 7),
                                    part(23, 60, "C28 = ###.##  mfd", 3, 8),
                                    other(22, 37, "Ra  = ###.##  ohms", Source::kRa),
                                    other(23, 37, "Rm  = ###.##  ohms", Source::kRm),
                                    other(22, 13, "Gain  = ###.##  db", Source::kGainWhenNoRa)};

// What varies with the order on a three-way page. Both frequencies share one picture and one
// column; their rows, 9 and 15, are fixed, as they lie in the gaps between the figures.
struct ThreeWayLayout {
  Figure lowPass;
  Figure highPass;
  Figure bandPass;
  std::string_view frequencyPicture;
  int frequencyColumn;
  std::span<const PartsLine> parts;
};

// Indexed by order minus one; order n takes figures 3n+6 to 3n+8, so order 3 takes 15, 16 and 17.
// The spans point at the static parts tables and copy nothing.
const ThreeWayLayout kThreeWay[] = {
    {{9, 4, 30}, {10, 10, 30}, {11, 16, 24}, "Freq = #####  Hz", 6, kThreeWay1},
    {{12, 4, 30}, {13, 10, 30}, {14, 17, 20}, "Freq = #####  Hz", 6, kThreeWay2},
    {{15, 4, 25}, {16, 10, 25}, {17, 17, 15}, "##### Hz", 3, kThreeWay3},
    {{18, 4, 20}, {19, 10, 20}, {20, 17, 14}, "##### Hz", 3, kThreeWay4}};

const std::span<const PartsLine> kTwoWayParts[] = {kTwoWay1, kTwoWay2, kTwoWay3, kTwoWay4};

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The value in the unit its picture names: farads to microfarads in double precision, henries to
// millihenries in single; everything else as stored. The text is the number text form's.
std::string shownValue(std::string_view picture, float value) {
  // The picture's ending decides the scaling, so a changed label can change the number: 0.0000125
  // under "mfd" becomes 12.5, 0.0015 under "mh" becomes 1.5, and 8 under "ohms" stays 8.
  if (endsWith(picture, "mfd"))
    return numtext::screenNumber(static_cast<float>(static_cast<double>(value) * 1000000.0));
  if (endsWith(picture, "mh")) return numtext::screenNumber(value * 1000);
  return numtext::screenNumber(value);
}

void writeValue(screenkit::ScreenKit& kit, std::string_view picture, float value,
                int labelAttribute, int numberAttribute, int row, int column) {
  screenkit::writeNumber(kit, shownValue(picture, value), picture, labelAttribute, numberAttribute,
                         -1, row, column);
}

// Reads the drawings again if the stored set is not complete. The reference points into the
// designer and is valid until schematicFigures is next changed.
const std::vector<std::string>& figures(Designer& designer) {
  if (designer.schematicFigures.size() != static_cast<std::size_t>(kSchematicFigureLines))
    designer.schematicFigures = readSchematicFigures();
  return designer.schematicFigures;
}

void drawFigure(Designer& designer, int number, int row, int column, int width, int attribute) {
  screenkit::ScreenKit& kit = designer.kit;
  const std::vector<std::string>& lines = figures(designer);
  kit.page().cursorRow = row;
  kit.page().cursorColumn = column;
  // Figure 11 starts at index 50. The number must be 1 to 23, since subspan does not check its
  // bounds; the callers derive it from an order already limited to 1 to 4.
  kit.writeTextLines(std::span<const std::string>(lines).subspan((number - 1) * 5, 5), 5, 1, width,
                     attribute);
}

void drawParts(Designer& designer, std::span<const PartsLine> parts) {
  const DesignModel& model = designer.model;
  for (const PartsLine& line : parts) {
    float value = 0;
    switch (line.source) {
      case Source::kComponent:
        value = model.drivers[line.slot].components[line.k];
        break;
      case Source::kRa:
        value = model.attenuationResistance;
        break;
      case Source::kRm:
        value = model.midImpedance;
        break;
      case Source::kGainWhenNoRa:
        // This continue belongs to the loop, not the switch: the line is skipped whole, label
        // included. With Ra at 0 control falls through to the gain value.
        if (model.attenuationResistance != 0) continue;
        [[fallthrough]];
      case Source::kGain:
        value = model.bandpassGainDb;
        break;
    }
    writeValue(designer.kit, line.picture, value, kLabel, kPage, line.row, line.column);
  }
}

void drawTwoWay(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  const DesignModel& model = designer.model;
  const int order = model.order;
  // Odd figures are the low-pass and even ones the high-pass: order 3 takes figures 5 and 6. They
  // fill rows 4 to 8 and 12 to 16, leaving row 10 for the frequency.
  drawFigure(designer, 2 * order - 1, 4, 30, kFigureWidth, kDrawing);
  drawFigure(designer, 2 * order, 12, 30, kFigureWidth, kDrawing);
  writeValue(kit, kTwoWayFrequency[order - 1], model.crossoverFrequencyHz, kLabel, kValue, 10, 4);
  drawParts(designer, kTwoWayParts[order - 1]);
  if (order == 3) {
    // Figures 5 and 6 end their second and fourth lines in column 57.
    for (int slot = 1; slot <= 2; ++slot) {
      // These two figures carry no marks of their own, because the polarity comes from the model
      // here. Anything but "N" is drawn reversed. Slot 1 gets its marks in rows 5 and 7, slot 2 in
      // rows 13 and 15.
      const bool normal = model.drivers[slot].polarity == "N";
      const int top = slot == 1 ? 5 : 13;
      kit.writeText(normal ? "+" : "-", top, 58, kValue);
      kit.writeText(normal ? "-" : "+", top + 2, 58, kValue);
    }
  }
}

void drawThreeWay(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  const DesignModel& model = designer.model;
  const ThreeWayLayout& layout = kThreeWay[model.order - 1];
  // Figures go before the parts: at 45 columns, one that starts in column 30 reaches column 74,
  // and its padding would blank values already written from column 60.
  for (const Figure& figure : {layout.lowPass, layout.highPass, layout.bandPass})
    drawFigure(designer, figure.number, figure.row, figure.column, kFigureWidth, kDrawing);
  writeValue(kit, layout.frequencyPicture, model.lowerFrequencyHz, kLabel, kValue, 9,
             layout.frequencyColumn);
  writeValue(kit, layout.frequencyPicture, model.higherFrequencyHz, kLabel, kValue, 15,
             layout.frequencyColumn);
  drawParts(designer, layout.parts);
  if (order4PolarityNoteApplies(model)) kit.writeText(kOrder4PolarityNote, 24, 3, kPage);
}

void drawView(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  const DesignModel& model = designer.model;
  kit.clearRect(1, 1, 25, 80, kPage);
  kit.drawBox(1, 1, 25, 80, kBoxStyle, kPage);
  kit.writeText(" Schematic, APC parts list and details ", 1, 22, kPage);
  // The title starts in column 22, which puts the A of APC in column 34; this one letter turns it
  // into CPC. A change to the title has to keep that column.
  if (model.family == TopologyFamily::kCpc) kit.writeText("C", 1, 34, kPage);
  kit.writeText(" <M>enu                                                               <P>rint", 2,
                2, kKeys);
  kit.writeText(" Dont forget to use Zobels and impedance correction where needed.", 25, 7, kPage);
  // An order outside 1..4 has no drawing; the frame alone shows that nothing was computed.
  if (model.order >= 1 && model.order <= 4) {
    if (model.driverCount == 2) drawTwoWay(designer);
    if (model.driverCount == 3) drawThreeWay(designer);
  }
  // Written after the row's other hints, whose text has blanks across this place and would wipe it
  // out.
  if (model.driverCount == 3 && model.order > 1) kit.writeText("<T> Toggle T-C", 2, 33, kKeys);
}

// The order-2 band-pass section in the circuit of figure 21, with its own values; shown only.
void drawTranslation(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  const DesignModel& model = designer.model;
  drawFigure(designer, 21, 17, 18, kAlternativeFigureWidth, kPage);
  const float ka = model.order2BandpassTerms[0];
  const float b0 = model.order2BandpassTerms[1];
  const float g = model.order2BandpassTerms[2];
  const float w0 = model.order2BandpassTerms[3];
  const float rm = model.midImpedance;
  const float et = b0 - 2;
  // Ra takes up the excess gain when it is to be absorbed. With b0 = 4, g = 1 and rm = 8, et is 2
  // and rat is (2 / 1 - 1) * 8 = 8, so rtot is 16; without absorbing, rat is 0 and rtot is 8.
  const float rat = model.absorbGain ? (et / g - 1) * rm : 0.0f;
  const float rtot = rat + rm;
  // Dividing by the natural logarithm of 10 gives the base-10 one that decibels need: et / g = 2
  // is about 6.02 db. A quotient of 1 is 0 db, the case in which absorbing needs no resistor
  // either.
  const float gain = 20 * (std::log(et / g) / std::log(10.0f));
  // C21 with L22, and L23 with C24, must keep a product of 1 / (w0 * w0), so both pairs resonate
  // at w0; ka, rtot and et cancel out. A change to one formula needs the matching change in its
  // partner.
  const float c21 = 1 / (ka * rtot * w0);
  const float l22 = ka * rtot / w0;
  const float l23 = ka / (et * w0) * rtot;
  const float c24 = et / (ka * rtot * w0);
  // Same rows, columns and pictures as the band-pass lines of kThreeWay2, so these replace the
  // design's values on the page. The two colours are swapped against drawParts, which sets the
  // alternative apart.
  writeValue(kit, "C21 = ###.##  mfd", c21, kPage, kLabel, 16, 60);
  writeValue(kit, "L22 = ###.##  mh", l22, kPage, kLabel, 17, 60);
  writeValue(kit, "L23 = ###.##  mh", l23, kPage, kLabel, 18, 60);
  writeValue(kit, "C24 = ###.##  mfd", c24, kPage, kLabel, 19, 60);
  writeValue(kit, "Ra  = ###.##  ohms", rat, kPage, kLabel, 20, 60);
  writeValue(kit, "Rm  = ###.##  ohms", rm, kPage, kLabel, 21, 60);
  if (rat == 0) writeValue(kit, "Gain  = ###.##  db", gain, kPage, kLabel, 22, 58);
  kit.writeText("   Schematic Translation only; notice Excess Gain difference if not absorbed.   ",
                25, 1, kNote);
}

}  // namespace

// Takes the text from the screen rather than from the model, so the print matches what is
// displayed, translation included.
std::string printableScreenText(Designer& designer) {
  std::string text;
  std::string line(80, ' ');
  for (int row = 1; row <= 25; ++row) {
    designer.kit.readScreenText(row, 1, line);
    screenkit::toPrintableAscii(line);
    // Every row a printed line of its own, the last one ended too, so that a file port that
    // collects several jobs starts each at a line start.
    text += line + "\r\n";
  }
  return text;
}

// Sends the screen as one job. The first step that fails leaves its reason in printed and the
// later ones are skipped; the job is then dropped before the message window waits for a key.
void printViewScreen(Designer& designer) {
  platform::PrinterPort* port = designer.services.printer(1);
  if (port == nullptr) {
    showMessageWindow(designer, "There is no printer on LPT1: the view was not printed.");
    return;
  }
  // A port that is off line refuses at once; nothing waits for it.
  platform::Status printed = platform::success();
  if (port->status() != platform::printer::kReady)
    printed = platform::failure("the printer is not ready");
  else
    printed = port->send(printableScreenText(designer));
  if (printed) printed = port->endJob();
  // A failed job is dropped whole, so no part of it is printed later.
  if (!printed) port->cancelJob();
  if (!printed) showMessageWindow(designer, "The view was not printed on LPT1: " + printed.error());
}

void showSchematicView(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  const DesignModel& model = designer.model;
  // Is 1 from one T to the next; it decides whether T adds the translation or redraws the page.
  int translationShown = 0;
  drawView(designer);
  for (;;) {
    kit.capsLockOn();
    const char key = static_cast<char>(kit.screen().readKey().ascii);
    // This test must come before the next one: with three drivers both match, and T would
    // otherwise never take the translation away.
    if (key == 'T' && translationShown == 1) {
      drawView(designer);
      translationShown = 0;
    } else if (key == 'T' && model.driverCount == 3) {
      translationShown = 1;
      if (model.order == 2) drawTranslation(designer);
    } else if (key == 'P') {
      printViewScreen(designer);
    } else if (key == 'M') {
      return;
    }
  }
}

}  // namespace designer
