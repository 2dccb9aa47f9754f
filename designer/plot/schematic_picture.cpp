/*
 * Draws a design's crossover as a schematic page, with each section's ladder on the left and a
 * table of its parts on the right. The heading, sections and notes come from the parts list
 * functions, so the drawing and the table show the same names and values. The page is measured
 * first, because the canvas takes its size when it is created; the sections are then drawn at the
 * positions found. Inside a section a running x moves one cell per part, from the input terminals
 * to the driver. The y coordinate grows downwards, so the return line lies below the signal line.
 */
#include "designer/plot/schematic_picture.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <numbers>
#include <string_view>
#include <vector>

#include "designer/model/parts_list.h"
#include "platform/core/cp437.h"

namespace designer {
namespace {

using platform::Colour;
using platform::PagePoint;
using platform::ReportCanvas;
using platform::Stroke;
using platform::TextAnchor;

// Points (1/72 inch). The symbols follow IEC 60617: a resistor is a box, an inductor a row of
// humps, a capacitor two plates.
constexpr double kMargin = 36;
constexpr double kTitleSize = 14;
constexpr double kHeadingSize = 11;
constexpr double kTextSize = 9;
constexpr double kLineStep = 14;
constexpr double kTableStep = 13;
constexpr double kCell = 72;         // the width each part of a ladder takes
constexpr double kTerminalGap = 28;  // from the input terminals to the first part
constexpr double kDriverLabels = 96;
constexpr double kLadderHeight = 84;  // signal line to return line
constexpr double kAboveLadder = 58;   // section top to the signal line: title, description, labels
constexpr double kTableGap = 28;
constexpr double kTableWidth = 230;
// Offsets of the three columns from the table's left edge.
constexpr double kTableColumns[] = {0, 44, 112};
constexpr double kSectionGap = 22;

constexpr Colour kInk{0, 0, 0};
constexpr Colour kGrey{0.35, 0.35, 0.35};
const Stroke kWire{.colour = kInk, .width = 1, .dashes = {}};
const Stroke kPlate{.colour = kInk, .width = 2, .dashes = {}};
const Stroke kRule{.colour = kGrey, .width = 0.5, .dashes = {}};

constexpr std::string_view kindName(const PartsListEntry& part) {
  // The load is tested by its placement first; by kind alone it could pass for an ordinary part.
  if (part.element.placement == network::Placement::kLoad) return "driver";
  switch (part.element.kind) {
    case network::ElementKind::kInductor:
      return "inductor";
    case network::ElementKind::kCapacitor:
      return "capacitor";
    default:
      return "resistor";
  }
}

std::string placedKind(const PartsListEntry& part) {
  if (part.element.placement == network::Placement::kLoad) return "driver";
  // A placement that is neither shunt nor series gets no prefix, just the kind.
  const std::string_view where = part.element.placement == network::Placement::kShunt    ? "shunt "
                                 : part.element.placement == network::Placement::kSeries ? "series "
                                                                                         : "";
  return std::string(where) + std::string(kindName(part));
}

// A two-terminal symbol between `from` and `to` (one axis only), centred, with its leads.
void drawSymbol(ReportCanvas& canvas, network::ElementKind kind, PagePoint from, PagePoint to) {
  // Equal y values mean a horizontal symbol. Anything else is treated as vertical, so a slanted
  // pair of points would not be drawn along its own line.
  const bool across = from.y == to.y;  // along the signal line; else down to the return line
  const PagePoint mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
  // A point `along` the axis from the centre and `aside` of it.
  auto at = [&](double along, double aside) {
    return across ? PagePoint{mid.x + along, mid.y + aside}
                  : PagePoint{mid.x + aside, mid.y + along};
  };
  // Half the length of the symbol's body along the axis. The leads at the end stop at this
  // distance from the centre, so each case must set it to match what it draws.
  double half = 0;
  switch (kind) {
    case network::ElementKind::kResistor:
      half = 15;
      canvas.rectangle(
          across ? PagePoint{mid.x - half, mid.y - 5} : PagePoint{mid.x - 5, mid.y - half},
          across ? 2 * half : 10, across ? 10 : 2 * half, kWire);
      break;
    case network::ElementKind::kInductor: {
      constexpr int kHumps = 4;
      constexpr double kRadius = 4;
      half = kHumps * kRadius;
      for (int i = 0; i < kHumps; ++i) {
        // With radius 4 and a half length of 16 the centres fall at -12, -4, 4 and 12, so
        // neighbouring humps touch and fill the body exactly.
        const PagePoint centre = at(-half + kRadius * (2 * i + 1), 0);
        // Humps away from the return line across, towards the right going down.
        if (across)
          canvas.arc(centre, kRadius, std::numbers::pi, 2 * std::numbers::pi, kWire);
        else
          canvas.arc(centre, kRadius, -std::numbers::pi / 2, std::numbers::pi / 2, kWire);
      }
      break;
    }
    case network::ElementKind::kCapacitor:
      half = 3;
      canvas.line(at(-half, -10), at(-half, 10), kPlate);
      canvas.line(at(half, -10), at(half, 10), kPlate);
      break;
    // Here the half length stays 0, so the two leads meet in the middle and form a plain wire.
    case network::ElementKind::kNone:
      break;
  }
  canvas.line(from, at(-half, 0), kWire);
  canvas.line(at(half, 0), to, kWire);
}

void junction(ReportCanvas& canvas, PagePoint at) {
  canvas.circle(at, 1.5, kPlate);
}

// The loudspeaker symbol between the signal and the return line at `x`: a box (the motor) with
// the cone beside it; + and - at the terminals as the driver is connected.
void drawDriver(ReportCanvas& canvas, double x, double top, double bottom, bool inverted) {
  const double mid = (top + bottom) / 2;
  canvas.line({x, top}, {x, mid - 12}, kWire);
  canvas.line({x, mid + 12}, {x, bottom}, kWire);
  canvas.rectangle({x - 5, mid - 12}, 10, 24, kWire);
  const PagePoint cone[] = {
      {x + 5, mid - 12}, {x + 17, mid - 24}, {x + 17, mid + 24}, {x + 5, mid + 12}};
  canvas.polyline(cone, kWire);
  // Inversion swaps only the signs beside the terminals; the symbol and its wires stay the same.
  canvas.text({x - 8, mid - 14}, inverted ? "\u2212" : "+", kTextSize, kInk, TextAnchor::kEnd);
  canvas.text({x - 8, mid + 21}, inverted ? "+" : "\u2212", kTextSize, kInk, TextAnchor::kEnd);
}

// Where a section lies on the page.
struct SectionBox {
  double top = 0;
  double height = 0;
};

// The driver is one of the parts and takes a cell too. Three parts give 28 + 3 * 72 + 96 = 340
// points.
double ladderWidth(const PartsListSection& section) {
  return kTerminalGap + kCell * static_cast<double>(section.parts.size()) + kDriverLabels;
}

double tableHeight(const PartsListSection& section) {
  // The extra row is the table's heading.
  return kTableStep * static_cast<double>(section.parts.size() + 1);
}

std::string description(const DesignModel& design, int slot) {
  std::string text = design.drivers[slot].description;
  // For a text of spaces only, the search returns npos, and npos + 1 wraps to 0, so everything is
  // erased. The result is then empty and the caller draws no description.
  text.erase(text.find_last_not_of(' ') + 1);
  return platform::cp437ToUtf8(text);
}

double sectionHeight(const PartsListSection& section) {
  // The table starts at the labels' height, beside the ladder.
  return std::max(kAboveLadder + kLadderHeight + 14, kAboveLadder - 24 + tableHeight(section));
}

// Slot 1 is the low driver, slot 2 the high one, slot 3 the mid.
constexpr std::string_view titleWord(int slot) {
  return slot == 1 ? "Low" : slot == 3 ? "Mid" : "High";
}

std::string sectionClass(const PartsListSection& section) {
  std::string role(section.role);
  std::transform(role.begin(), role.end(), role.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "section " + role;
}

void drawSection(ReportCanvas& canvas, const DesignModel& design, const PartsListSection& section,
                 double top, double tableLeft) {
  // This group stays open around the part groups and the table group, so each beginGroup below
  // needs its own endGroup before the last one closes the section.
  canvas.beginGroup(sectionClass(section));
  canvas.text({kMargin, top + 12}, titleWord(section.slot), kHeadingSize, kInk, TextAnchor::kStart,
              true);
  canvas.text({kMargin + 40, top + 12}, sectionHeading(design, section), kHeadingSize, kInk);
  if (const std::string text = description(design, section.slot); !text.empty())
    canvas.text({kMargin + 40, top + 26}, text, kTextSize, kGrey);

  const double signal = top + kAboveLadder;
  const double ground = signal + kLadderHeight;
  const double input = kMargin + 8;
  canvas.circle({input, signal}, 3, kWire);
  canvas.circle({input, ground}, 3, kWire);
  canvas.text({input - 6, (signal + ground) / 2 + 3}, "in", kTextSize, kInk, TextAnchor::kEnd);
  double x = input + kTerminalGap;
  canvas.line({input + 3, signal}, {x, signal}, kWire);
  // The return line ends at the centre of the last cell, so the driver must be the last part in
  // the list. The list must not be empty either, because size() - 1 is unsigned. With three parts
  // the driver stands 2 * 72 + 36 = 180 points right of the first cell's edge.
  const double driverX = x + kCell * static_cast<double>(section.parts.size() - 1) + kCell / 2;
  canvas.line({input + 3, ground}, {driverX, ground}, kWire);

  for (const PartsListEntry& part : section.parts) {
    canvas.beginGroup("part " + std::string(kindName(part)));
    const double centre = x + kCell / 2;
    // Each case carries the signal line through its own cell, which keeps the ladder connected
    // without a separate long wire.
    switch (part.element.placement) {
      case network::Placement::kSeries:
        // The symbol's leads reach both cell edges and so replace the signal wire here.
        drawSymbol(canvas, part.element.kind, {x, signal}, {x + kCell, signal});
        canvas.text({centre, signal - 22}, part.name, kTextSize, kInk, TextAnchor::kMiddle);
        canvas.text({centre, signal - 11}, part.value, kTextSize, kInk, TextAnchor::kMiddle);
        break;
      case network::Placement::kLoad: {
        const std::string& polarity = design.drivers[section.slot].polarity;
        // The wire stops at the centre, where the driver leads down to the return line and closes
        // the circuit.
        canvas.line({x, signal}, {centre, signal}, kWire);
        drawDriver(canvas, centre, signal, ground, polarity == "Y");
        const double middle = (signal + ground) / 2;
        canvas.text({centre + 24, middle - 8}, part.name, kTextSize, kInk);
        canvas.text({centre + 24, middle + 4}, part.value, kTextSize, kInk);
        canvas.text({centre + 24, middle + 16},
                    polarity == "Y" ? "polarity Y (inverted)" : "polarity N", kTextSize, kGrey);
        break;
      }
      default:  // shunt
        // The signal passes straight through the cell, and the part hangs from its middle. The
        // dots mark both crossings as connected.
        canvas.line({x, signal}, {x + kCell, signal}, kWire);
        junction(canvas, {centre, signal});
        junction(canvas, {centre, ground});
        drawSymbol(canvas, part.element.kind, {centre, signal}, {centre, ground});
        canvas.text({centre + 12, (signal + ground) / 2 - 3}, part.name, kTextSize, kInk);
        canvas.text({centre + 12, (signal + ground) / 2 + 9}, part.value, kTextSize, kInk);
        break;
    }
    canvas.endGroup();
    x += kCell;
  }

  // The section's parts list beside its ladder.
  canvas.beginGroup("parts-list");
  // The same offset as in sectionHeight; changing one without the other would let a long table run
  // out of its section.
  double row = top + kAboveLadder - 24;
  const char* headings[] = {"Part", "Value", "What"};
  for (int column = 0; column < 3; ++column)
    canvas.text({tableLeft + kTableColumns[column], row}, headings[column], kTextSize, kInk,
                TextAnchor::kStart, true);
  canvas.line({tableLeft, row + 3}, {tableLeft + kTableWidth, row + 3}, kRule);
  for (const PartsListEntry& part : section.parts) {
    // The step comes before the texts, so the first part lands one row below the heading.
    row += kTableStep;
    canvas.text({tableLeft + kTableColumns[0], row}, part.name, kTextSize, kInk);
    canvas.text({tableLeft + kTableColumns[1], row}, part.value, kTextSize, kInk);
    canvas.text({tableLeft + kTableColumns[2], row}, placedKind(part), kTextSize, kGrey);
  }
  canvas.endGroup();
  canvas.endGroup();
}

}  // namespace

ReportCanvas schematicPicture(const DesignModel& design, float enteredHigherFrequencyHz) {
  const std::vector<std::string> heading = partsListHeading(design, enteredHigherFrequencyHz);
  const std::vector<std::string> notes = partsListNotes(design);
  const std::vector<PartsListSection> sections = partsListSections(design);

  // The widest ladder sets the left edge of every table, so the tables line up down the page. A
  // widest ladder of 340 puts them at 36 + 340 + 28 = 404 and makes the page 670 wide.
  double ladders = 0;
  for (const PartsListSection& section : sections)
    ladders = std::max(ladders, ladderWidth(section));
  const double tableLeft = kMargin + ladders + kTableGap;
  const double width = tableLeft + kTableWidth + kMargin;

  // Filled in the order of the sections, so that the drawing loop can use one index for both.
  std::vector<SectionBox> boxes;
  double y = kMargin + kLineStep * static_cast<double>(heading.size()) + 8;
  for (const PartsListSection& section : sections) {
    boxes.push_back({y, sectionHeight(section)});
    y += boxes.back().height + kSectionGap;
  }
  // The gap added after the last section also separates it from the notes.
  const double notesTop = y;
  const double height = notesTop + kLineStep * static_cast<double>(notes.size()) + kMargin;

  ReportCanvas canvas(width, height);
  // The white background must come first, since it would cover whatever was drawn before it.
  canvas.fill({0, 0}, width, height, {1, 1, 1});
  for (std::size_t i = 0; i < heading.size(); ++i)
    canvas.text({kMargin, kMargin + kLineStep * static_cast<double>(i)}, heading[i],
                i == 0 ? kTitleSize : kHeadingSize, kInk, TextAnchor::kStart, i == 0);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (i > 0)
      canvas.line({kMargin, boxes[i].top - kSectionGap / 2},
                  {width - kMargin, boxes[i].top - kSectionGap / 2}, kRule);
    drawSection(canvas, design, sections[i], boxes[i].top, tableLeft);
  }
  for (std::size_t i = 0; i < notes.size(); ++i)
    canvas.text({kMargin, notesTop + 4 + kLineStep * static_cast<double>(i)}, notes[i],
                kHeadingSize, kInk);
  return canvas;
}

platform::Status writeSchematicPicture(const DesignModel& design, const std::string& path,
                                       platform::PictureFormat format, platform::FileLayer& files,
                                       float enteredHigherFrequencyHz) {
  // The entered frequency affects nothing but the heading lines, where partsListHeading receives
  // it.
  return schematicPicture(design, enteredHigherFrequencyHz).write(path, format, files);
}

}  // namespace designer
