#include "modeler/plot/response_plot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "modeler/engine/response_curve.h"
#include "modeler/ui/main_menu.h"
#include "modeler/ui/plot_screen.h"
#include "platform/display/headless_backend.h"
#include "platform/display/key_script.h"
#include "platform/graphics/bitmap_font.h"
#include "tests/support/host_files.h"

namespace modeler {
namespace {

using platform::GraphicsMode;

SpeakerModel flatModel(float sensitivityDb, const std::string& polarity = "Y") {
  SpeakerModel model;
  clearModel(model);
  model.driverCount = 1;
  model.drivers[1].sensitivityDb = sensitivityDb;
  model.drivers[1].polarity = polarity;
  model.filePath = "XFILES\\FLAT90.MOD";
  recomputeReferenceLevel(model);
  return model;
}

// One plot drawn on its own screen, as the plot command draws it.
struct Plot {
  explicit Plot(SpeakerModel model, platform::AdapterClass adapterClass = 7,
                ModelerSettings settings = {}, const PlotCurve* saved = nullptr)
      : model(std::move(model)), drawing(screen) {
    count = drawResponsePlot(drawing, this->model, settings,
                             {.adapterClass = adapterClass,
                              .date = "01-02-1990",
                              .savedCurve = saved,
                              .overlaySaved = static_cast<int16_t>(saved ? 1 : 0)},
                             curve);
  }
  int at(int x, int y) const { return screen.pixel(x, y); }

  SpeakerModel model;
  platform::GraphicsScreen screen;
  platform::Drawing drawing;
  PlotCurve curve;
  int count = 0;
};

// Where a text differs from the font's glyphs in `foreground` on `background`, cell by cell; empty
// when every pixel of every cell agrees. The ninth column of a 9-pixel cell is the background.
std::string textMismatch(const platform::GraphicsScreen& screen, int row, int column,
                         const std::string& text, int foreground, int background) {
  const int height = screen.mode() == GraphicsMode::kCga ? 8 : 14;
  const int width = screen.mode() == GraphicsMode::kHercules ? 9 : 8;
  auto font = platform::loadCp437Font(height);
  if (!font) return font.error();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int left = (column - 1 + static_cast<int>(i)) * width, top = (row - 1) * height;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const bool lit =
            x < 8 && (font.value().row(static_cast<uint8_t>(text[i]), y) >> (7 - x) & 1);
        if (screen.pixel(left + x, top + y) != (lit ? foreground : background))
          return "cell " + std::to_string(i + 1) + " of \"" + text + "\" at (" +
                 std::to_string(left + x) + "," + std::to_string(top + y) + ")";
      }
  }
  return "";
}

// A flat driver draws a straight row of level pixels from the first grid point to the last one
// the clip lets through, beside the colour-10 line; R is the truncated sensitivity.
TEST(ResponsePlot, FlatDriverInEachMode) {
  struct Case {
    const char* name;
    platform::AdapterClass adapterClass;
    float sensitivityDb;
    int referenceLevel;
    int levelY;    // the row of the level curve
    int firstX;    // slot 1's x
    int lastLitX;  // the last pixel of the row: the dot's arc, or the clip
    int levelColour;
    int referenceY;                                 // the colour-10 grid line
    std::vector<std::pair<int, int>> referenceRow;  // (x, colour) on that line
  } cases[] = {
      {"EGA", 7, 90, 90, 119, 29, 507, 15, 118, {{46, 10}, {47, 10}, {48, 12}, {200, 12}}},
      {"EGA at 89.7 dB", 7, 89.7f, 89, 115, 29, 507, 15, 118, {{46, 10}, {47, 10}}},
      {"CGA", 3, 90, 90, 68, 29, 506, 1, 67, {{50, 0}, {51, 0}, {52, 1}, {200, 1}}},
      {"Hercules", 2, 90, 90, 119, 33, 551, 1, 118, {{50, 1}, {51, 1}, {600, 1}}},
  };
  for (const Case& c : cases) {
    Plot plot(flatModel(c.sensitivityDb), c.adapterClass);
    EXPECT_EQ(plot.model.referenceLevel, static_cast<float>(c.referenceLevel)) << c.name;
    EXPECT_EQ(plot.count, 24) << c.name;
    EXPECT_EQ(plot.curve.x[1], c.firstX) << c.name;
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(static_cast<int>(plot.curve.y[k] + 0.5f), c.levelY);
    for (int x = c.firstX; x <= c.lastLitX; ++x)
      EXPECT_EQ(plot.at(x, c.levelY), c.levelColour) << c.name << " x " << x;
    EXPECT_NE(plot.at(c.firstX - 1, c.levelY), c.levelColour) << c.name;
    EXPECT_NE(plot.at(c.lastLitX + 1, c.levelY), c.levelColour) << c.name;
    for (auto [x, colour] : c.referenceRow)
      EXPECT_EQ(plot.at(x, c.referenceY), colour) << c.name << " x " << x;
  }
  // The start-up grid ends at 47186 Hz, x 506, stored scaled in every mode.
  EXPECT_EQ(Plot(flatModel(90), 7).curve.x[24], 506);
  EXPECT_EQ(Plot(flatModel(90), 3).curve.x[24], 506);
  EXPECT_EQ(Plot(flatModel(90), 2).curve.x[24], 569);
  EXPECT_EQ(Plot(flatModel(90), 2).curve.y[24], 119);
  EXPECT_EQ(Plot(flatModel(90), 3).curve.y[24], 119 * 0.57f);
}

// Phase markers: a plus in colour 14 at 180 degrees (y 62) for an inverted driver, at 0 degrees
// (y 118) for a normal one; the level pixel of the same x is drawn after it.
TEST(ResponsePlot, PhaseMarkers) {
  const Plot inverted(flatModel(90, "Y"));
  const int x = inverted.curve.x[5];
  for (auto [dx, dy] : std::vector<std::pair<int, int>>{{0, 0}, {0, -2}, {0, 2}, {-2, 0}, {2, 0}})
    EXPECT_EQ(inverted.at(x + dx, 62 + dy), 14) << dx << "," << dy;
  EXPECT_EQ(inverted.at(x, 59), 0);
  EXPECT_EQ(inverted.at(x + 1, 61), 0);
  const Plot normal(flatModel(90, "N"));
  EXPECT_EQ(normal.at(x, 116), 14);
  EXPECT_EQ(normal.at(x, 118), 14);
  EXPECT_EQ(normal.at(x, 119), 15);
  EXPECT_EQ(normal.at(x, 120), 14);
}

struct Probe {
  int x, y, colour;
};

// The grid's lines, their colours and styles, the dotted lines and the frame in colour 12.
TEST(ResponsePlot, GridAndFrame) {
  struct Case {
    const char* name;
    platform::AdapterClass adapterClass;
    std::vector<Probe> probes;
  } cases[] = {
      {"EGA",
       7,
       {
           {42, 200, 8},   {138, 200, 8}, {552 - 0, 200, 12}, {0, 200, 12},  {300, 6, 12},
           {300, 285, 12}, {10, 34, 8},   {5, 62, 6},         {10, 62, 8},   {16, 62, 6},
           {10, 230, 8},   {12, 100, 2},  {10, 100, 0},       {12, 136, 2},  {41, 200, 0},
           {430, 258, 8},  {430, 286, 0}, {553, 200, 0},      {432, 146, 6}, {433, 174, 6},
           {424, 90, 6},   {425, 90, 8},
       }},
      {"CGA",
       3,
       {{42, 100, 1},
        {300, 162, 1},
        {300, 3, 1},
        {552, 100, 1},
        {12, 19, 1},
        {13, 19, 0},
        {12, 163, 0},
        {553, 100, 0}}},
      {"Hercules",
       2,
       {{47, 200, 1},
        {46, 200, 0},
        {621, 200, 1},
        {622, 200, 0},
        {300, 285, 1},
        {601, 34, 1},
        {601, 6, 1}}},
  };
  for (const Case& c : cases) {
    const Plot plot(flatModel(90), c.adapterClass);
    for (const Probe& p : c.probes)
      EXPECT_EQ(plot.at(p.x, p.y), p.colour) << c.name << " (" << p.x << "," << p.y << ")";
  }
}

// The labels in the mode's font: levels R + 20 down to R - 30 in colour 2, phases in colour 6,
// the frequencies, the file name, the date and the key line in colour 3 with the indicator.
TEST(ResponsePlot, Labels) {
  struct Text {
    int row, column;
    std::string text;
    int colour;
  };
  const std::vector<Text> ega = {
      {1, 71, "110", 2},
      {3, 71, "105", 2},
      {9, 71, " 90", 2},
      {21, 71, " 60", 2},
      {5, 76, " 180", 6},
      {9, 76, "   0", 6},
      {13, 76, "-180", 6},
      {2, 2, "FLAT90.MOD", 2},
      {2, 59, "01-02-1990", 2},
      {22, 17, "100               1K              10K", 2},
      {24, 2, "<S>ave   ", 3},
      {24, 11, "         <P>rint           <M>enu         Resolution LOW ", 3},
  };
  for (const Text& t : ega) {
    const Plot plot(flatModel(90), 7);
    EXPECT_EQ(textMismatch(plot.screen, t.row, t.column, t.text, t.colour, 0), "") << t.text;
  }
  for (platform::AdapterClass adapterClass : {3, 2}) {
    const Plot plot(flatModel(90), adapterClass);
    for (const Text& t : ega)
      EXPECT_EQ(textMismatch(plot.screen, t.row, t.column, t.text, 1, 0), "")
          << adapterClass << " " << t.text;
  }
  ModelerSettings high;
  high.resolution = Resolution::kHigh;
  const Plot noFile = [&] {
    SpeakerModel model = flatModel(87.5f);
    model.filePath.clear();
    return Plot(model, 7, high);
  }();
  EXPECT_EQ(noFile.at(42, 20), 8);  // no name, no text cells over the grid
  EXPECT_EQ(Plot(flatModel(90)).at(42, 20), 0);
  EXPECT_EQ(textMismatch(noFile.screen, 1, 71, "107", 2, 0), "");
  EXPECT_EQ(textMismatch(noFile.screen, 21, 71, " 57", 2, 0), "");
  EXPECT_EQ(textMismatch(noFile.screen, 24, 53, "Resolution HIGH", 3, 0), "");
}

// INTERP joins the 16-colour curve by three dots (midpoint first, then the two halves, each
// rounded half to even); the other modes always draw lines.
TEST(ResponsePlot, InterpolatedDots) {
  ModelerSettings settings;
  settings.interpolate = 1;
  const Plot ega(flatModel(90), 7, settings);
  ASSERT_EQ(ega.curve.x[1], 29);
  ASSERT_EQ(ega.curve.x[2], 50);
  // Points 29 and 50, midpoint 40 (39.5 to even), then 34 (34.5) and 45; each dot with its arc.
  for (int x : {29, 30, 34, 35, 40, 41, 45, 46, 50, 51}) EXPECT_EQ(ega.at(x, 119), 15) << x;
  for (int x : {31, 32, 33, 36, 39, 43, 47, 49}) EXPECT_EQ(ega.at(x, 119), 0) << x;
  const Plot cga(flatModel(90), 3, settings);
  for (int x = 29; x <= 50; ++x) EXPECT_EQ(cga.at(x, 68), 1) << x;
}

// Kept crosses in colour 13 at the saved slots of the curve's points; slots never written (0, 0)
// and slots past the curve's end draw nothing, and nothing escapes the clip.
TEST(ResponsePlot, KeptCrossesAndTheClip) {
  PlotCurve saved;
  saved.x[1] = 100, saved.y[1] = 200.4f;
  saved.x[24] = 300, saved.y[24] = 250.6f;
  saved.x[25] = 400, saved.y[25] = 200;  // past the 24 points of the plot
  saved.x[3] = 551, saved.y[3] = 7;      // on the clip's corner
  const Plot plot(flatModel(90), 7, {}, &saved);
  for (auto [dx, dy] :
       std::vector<std::pair<int, int>>{{0, 0}, {-2, -2}, {2, 2}, {2, -2}, {-2, 2}, {1, 1}}) {
    EXPECT_EQ(plot.at(100 + dx, 200 + dy), 13) << dx << "," << dy;
    EXPECT_EQ(plot.at(300 + dx, 251 + dy), 13) << dx << "," << dy;
  }
  EXPECT_EQ(plot.at(400, 200), 0);
  EXPECT_EQ(plot.at(551, 7), 13);
  EXPECT_EQ(plot.at(552, 6), 12);  // the frame, not a cross arm
  EXPECT_EQ(plot.at(550, 8), 13);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(plot.at(x, y), 0) << x << "," << y;
  const Plot without(flatModel(90));
  EXPECT_EQ(without.at(100, 200), 0);

  // Two cancelling drivers: no curve or marker pixel appears outside the clip rectangle.
  SpeakerModel cancel = flatModel(90, "Y");
  cancel.driverCount = 2;
  cancel.drivers[2] = cancel.drivers[1];
  cancel.drivers[2].polarity = "N";
  const Plot silent(cancel, 7, {}, &saved);
  for (int y = 0; y < silent.screen.height(); ++y) {
    for (int x = 0; x < silent.screen.width(); ++x) {
      const int colour = silent.at(x, y);
      if (colour == 15 || colour == 14 || colour == 13) {
        EXPECT_TRUE(x <= 551 && y >= 7 && y <= 284) << x << "," << y;
      }
    }
  }
}

// Drivers that cancel completely leave a point without a level: it is drawn on the bottom line
// of the field (y 284 before scaling, the clip's last line), joined to its neighbours like any
// other, and kept there in the plot curve.
TEST(ResponsePlot, CompleteCancellationSitsOnTheBottomLine) {
  SpeakerModel cancel = flatModel(90, "Y");
  cancel.driverCount = 2;
  cancel.drivers[2] = cancel.drivers[1];
  cancel.drivers[2].polarity = "N";
  struct Case {
    const char* name;
    platform::AdapterClass adapterClass;
    float scaleY;
    int bottom;  // the field's last line on the screen
  } cases[] = {{"EGA", 7, 1, 284}, {"CGA", 3, 0.57f, 162}, {"Hercules", 2, 1, 284}};
  for (const Case& c : cases) {
    const Plot plot(cancel, c.adapterClass);
    ASSERT_EQ(plot.count, 24) << c.name;
    for (int k = 1; k <= 24; ++k) {
      EXPECT_EQ(plot.curve.y[k], 284 * c.scaleY) << c.name << " point " << k;
      if (plot.curve.x[k] <= 551) {  // the clip's right edge, in every mode
        EXPECT_NE(plot.at(plot.curve.x[k], c.bottom), 0) << c.name << " point " << k;
      }
    }
  }
  // On the 16-colour screen the bottom line is white from the first point to the last.
  const Plot ega(cancel, 7);
  for (int x = ega.curve.x[1]; x <= ega.curve.x[24]; ++x)
    EXPECT_EQ(ega.at(x, 284), 15) << "x " << x;

  // Points handed to the drawing one by one: silent ones (the engine's floor, or 0 itself) go to
  // the bottom between points of a level, and the lines join them.
  platform::GraphicsScreen screen;
  platform::Drawing drawing(screen);
  drawing.setMode(GraphicsMode::kEga);
  PlotCurve curve;
  PlotPoints points{.drawing = drawing,
                    .geometry = platform::plotLayout(7),
                    .referenceLevel = 90,
                    .plotCurve = curve};
  const float level90 = std::pow(10.0f, 90 / 20.0f);
  const std::vector<std::pair<float, float>> sequence = {
      {100, level90}, {200, kSilentMagnitude}, {400, 0}, {800, level90}};
  for (std::size_t i = 0; i < sequence.size(); ++i)
    drawPlotPoint(points, static_cast<int>(i + 1), sequence[i].first, sequence[i].second, 0);
  EXPECT_LT(curve.y[1], 130);
  EXPECT_EQ(curve.y[2], 284);
  EXPECT_EQ(curve.y[3], 284);
  EXPECT_EQ(curve.y[4], curve.y[1]);
  for (int k = 2; k <= 3; ++k) EXPECT_EQ(screen.pixel(curve.x[k], 284), 15) << "point " << k;
  // The line from point 1 down to point 2 crosses every row in between.
  for (int y = static_cast<int>(curve.y[1]) + 3; y < 284; ++y) {
    bool crossed = false;
    for (int x = curve.x[1]; x <= curve.x[2]; ++x) crossed |= screen.pixel(x, y) == 15;
    EXPECT_TRUE(crossed) << "the line down to point 2 at y " << y;
  }
}

// A modeler on a headless screen with a virtual clock, its model plottable.
struct PlotSession {
  PlotSession()
      : screen(
            backend, [this] { return now; }, [this](auto d) { now += d; }) {
    services.today = [] { return platform::CivilDate{1990, 1, 2}; };
    modeler.model = flatModel(90);
    modeler.adapterClass = 7;
  }
  // Runs the plot until M returns (true) or the keys run out (false).
  bool run(const std::string& keys) {
    auto parsed = platform::parseKeyScript(keys);
    EXPECT_TRUE(parsed) << keys;
    if (parsed) backend.addKeys(parsed.value());
    try {
      showResponsePlot(modeler);
      return true;
    } catch (const platform::KeysExhausted&) {
      return false;
    }
  }
  std::chrono::nanoseconds now{};
  platform::HeadlessBackend backend;
  platform::Screen screen;
  platform::Services services = test_support::servicesWithHostFiles();
  Modeler modeler{screen, services};
};

// The key loop's keys: S keeps all 100 slots and says so, X toggles the indicator and the flag,
// M returns to the text mode after 10 ticks, anything else (lower case, extended keys, P without
// a printer) changes nothing. Scripts type with Caps Lock on, so "s" arrives as "S".
TEST(ResponsePlot, KeyLoop) {
  struct Case {
    const char* keys;
    bool returns;
    int16_t overlay;
    bool saved;
    const char* keyLine;  // row 24 from column 2, while the plot is still shown
  } cases[] = {
      {"", false, 0, false, "<S>ave   "},
      {"s", false, 0, true, "<S>aved  "},
      {"x", false, 1, false, "<S>ave  x"},
      {"xx", false, 0, false, "<S>ave   "},
      {"xxx", false, 1, false, "<S>ave  x"},
      {"sx", false, 1, true, "<S>aved x"},
      {"SXp{Left}{F1}q{Enter}", false, 0, false, "<S>ave   "},
      {"m", true, 0, false, ""},
      {"xm", true, 1, false, ""},
      {"smq", true, 0, true, ""},
  };
  for (const Case& c : cases) {
    PlotSession session;
    session.modeler.savedCurve.x[50] = 123;  // a slot the plot never writes
    session.modeler.plotCurve.x[60] = 77;
    EXPECT_EQ(session.run(c.keys), c.returns) << c.keys;
    EXPECT_EQ(session.modeler.overlaySaved, c.overlay) << c.keys;
    const PlotCurve& saved = session.modeler.savedCurve;
    EXPECT_EQ(saved.x[1], c.saved ? 29 : 0) << c.keys;
    EXPECT_EQ(saved.x[50], c.saved ? 0 : 123) << c.keys;
    EXPECT_EQ(saved.x[60], c.saved ? 77 : 0) << c.keys;
    if (c.returns) {
      EXPECT_FALSE(session.screen.graphics().active()) << c.keys;
      EXPECT_GE(session.screen.ticks(), 10u) << c.keys;
    } else {
      EXPECT_EQ(textMismatch(session.screen.graphics(), 24, 2, c.keyLine, 3, 0), "") << c.keys;
    }
  }
}

// The plot curve is overwritten from slot 1; slots past a shorter curve keep the longer one's.
TEST(ResponsePlot, CurveSlotsOutliveShorterCurves) {
  PlotSession session;
  session.modeler.settings.resolution = Resolution::kHigh;
  EXPECT_TRUE(session.run("m"));
  const PlotCurve high = session.modeler.plotCurve;
  EXPECT_NE(high.x[95], 0);
  session.modeler.settings.resolution = Resolution::kLow;
  EXPECT_TRUE(session.run("m"));
  EXPECT_EQ(session.modeler.plotCurve.x[24], 506);
  EXPECT_EQ(session.modeler.plotCurve.x[25], high.x[25]);
  EXPECT_EQ(session.modeler.plotCurve.x[95], high.x[95]);
  EXPECT_EQ(session.modeler.plotCurve.x[96], 0);
}

// "R" at the menu: ignored for a model that is not plottable; else the plot (its curve is
// written), and M comes back to the menu in text mode.
TEST(ResponsePlot, MenuKey) {
  struct Case {
    const char* name;
    const char* polarity;
    const char* keys;
    bool plotted;
    bool graphics;
  } cases[] = {
      {"plottable, still shown", "Y", "r", true, true},
      {"plottable, back at the menu", "Y", "rm", true, false},
      {"no polarity", "", "r", false, false},
  };
  for (const Case& c : cases) {
    PlotSession session;
    startModeler(session.modeler);
    session.modeler.model = flatModel(90, c.polarity);
    session.backend.addKeys(platform::parseKeyScript(c.keys).value());
    try {
      runMainMenu(session.modeler);
    } catch (const platform::KeysExhausted&) {
    }
    EXPECT_EQ(session.modeler.plotCurve.x[1], c.plotted ? 29 : 0) << c.name;
    EXPECT_EQ(session.screen.graphics().active(), c.graphics) << c.name;
    if (!c.graphics) {
      EXPECT_EQ(session.screen.page().rowText(25).substr(1, 26), "ZENTRA loudspeaker modeler")
          << c.name;
    }
  }
}

}  // namespace
}  // namespace modeler
