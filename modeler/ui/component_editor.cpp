#include "modeler/ui/component_editor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "network/ladder_elements.h"
#include "network/network_polynomial.h"
#include "numtext/number_text.h"
#include "platform/core/cp437.h"
#include "screenkit/screenkit.h"

namespace modeler {
namespace {

using network::ElementKind;

// Screen colours of the editor.
constexpr int kFrameAttribute = 0x07;
constexpr int kDrawingAttribute = 0x4E;
constexpr int kTitleAttribute = 0x4F;
constexpr int kEntryAreaAttribute = 0x33;
constexpr int kPromptAttribute = 0x30;
constexpr int kDriverNumberAttribute = 0x0E;
constexpr int kValueColumnAttribute = 0x71;
constexpr int kComponentNameAttribute = 0x1E;
// Blue on background colour 15: background x 16 + foreground, so bit 7 (blinking) is set.
constexpr int kValueAttribute = (15 * 16 + 1) & 0xFF;
constexpr int kFieldAttribute = 0x30;
constexpr int kFieldEditAttribute = 0x0E;

constexpr int kFirstValueRow = 14;
constexpr int kNameColumn = 28;
constexpr int kValueColumn = 35;
constexpr int kFieldColumn = 51;
constexpr int kFieldWidth = 11;

// A network's drawing: title, the column every row starts at, rows from `firstRow` down.
struct Schematic {
  std::string_view title;
  int column;
  int firstRow;
  std::array<std::string_view, 6> rows;
};

// Written as the screen shows them (UTF-8 here, code page 437 on the screen); blanks count.
constexpr std::array<Schematic, 14> kSchematics = {{
    {},
    {"  1st Order NOTCH ",
     29,
     3,
     {"  ┌── R(k1) ──┐  ", "  │           │  ", "──┼── C(k2) ──┼────────┐",
      "  │           │        │", "  └── L(k3) ──┘        k0 (LOAD)", "───────────────────────┘"}},
    {"  1st Order LOWPASS ",
     30,
     4,
     {"─── L(k1) ─────────┐", "                   k0 (LOAD)", "                   │",
      "───────────────────┘"}},
    {"  1st Order HIGHPASS ",
     30,
     4,
     {"─── C(k1) ─────────┐", "                   k0 (LOAD)", "                   │",
      "───────────────────┘"}},
    {"  1st Order BANDPASS ",
     24,
     4,
     {"─── L(k2) ──── C(k1) ─────────┐", "                              k0 (LOAD) ",
      "                              │", "──────────────────────────────┘"}},
    {"  2nd Order LOWPASS ",
     28,
     4,
     {"─── L(k2) ───┬───────┐", "             │       │", "           C(k1)     k0 (LOAD)",
      "             │       │", "─────────────┴───────┘"}},
    {"  2nd Order HIGHPASS ",
     28,
     4,
     {"─── C(k2) ───┬───────┐ ", "             │       │", "           L(k1)     k0 (LOAD)",
      "             │       │", "─────────────┴───────┘"}},
    {"  2nd Order BANDPASS ",
     20,
     4,
     {"─── C(k4) ───┬─── L(k2) ────┬───────┐ ", "             │              │       │",
      "           L(k3)          C(k1)     k0 (LOAD)", "             │              │       │",
      "─────────────┴──────────────┴───────┘"}},
    {"  3rd Order LOWPASS ",
     25,
     4,
     {"── L(k3) ─┬─ L(k1) ────────┐", "          │                │",
      "        C(k2)              k0 (LOAD)", "          │                │",
      "──────────┴────────────────┘"}},
    {"  3rd Order HIGHPASS ",
     25,
     4,
     {"── C(k3) ─┬─ C(k1) ────────┐", "          │                │",
      "        L(k2)              k0 (LOAD)", "          │                │",
      "──────────┴────────────────┘"}},
    {"  3rd Order BANDPASS ",
     15,
     4,
     {"── L(k6) ─┬─ L(k4) ── C(k3) ─┬─ C(k1) ───────┐",
      "          │                  │               │",
      "        C(k5)              L(k2)             k0 (LOAD)",
      "          │                  │               │",
      "──────────┴──────────────────┴───────────────┘"}},
    {"  4th Order LOWPASS ",
     23,
     4,
     {"── L(k4) ─┬─ L(k2) ──┬───────┐  ", "          │          │       │",
      "        C(k3)      C(k1)     k0 (LOAD)", "          │          │       │",
      "──────────┴──────────┴───────┘"}},
    {"  4th Order HIGHPASS ",
     23,
     4,
     {"── C(k4) ─┬─ C(k2) ──┬───────┐ ", "          │          │       │",
      "        L(k3)      L(k1)     k0 (LOAD)", "          │          │       │",
      "──────────┴──────────┴───────┘"}},
    {"  4th Order BANDPASS ",
     14,
     4,
     {"── C(k8) ─┬─ C(k6) ─┬─ L(k4) ─┬─ L(k2) ─┬───────┐ ",
      "          │         │         │         │       │",
      "        L(k7)     L(k5)     C(k3)     C(k1)     k0 (LOAD)",
      "          │         │         │         │       │",
      "──────────┴─────────┴─────────┴─────────┴───────┘"}},
}};

// The source texts above are UTF-8; every character of them has a code page 437 glyph.
std::string cp437(std::string_view utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const platform::Utf8Character c = platform::decodeUtf8(utf8, at);
    if (c.length == 0) {
      out.push_back('?');
      ++at;
      continue;
    }
    out.push_back(static_cast<char>(platform::unicodeToCp437(c.codepoint)));
    at += c.length;
  }
  return out;
}

// Between the stored SI value and the value shown and typed.
struct ComponentScale {
  std::string_view unitText;  // UTF-8
  float factor;
};

ComponentScale scaleOf(int choice, int k) {
  switch (network::elementOf(choice, k).kind) {
    case ElementKind::kInductor:
      return {" mh ", 1000.0f};
    case ElementKind::kCapacitor:
      return {" µfd", 1000000.0f};
    default:  // the load k0 and the notch's resistor
      return {" Ω  ", 1.0f};
  }
}

// Slots that the polynomial divides by: the load of every network and the notch's resistor.
bool dividedBy(int choice, int k) {
  return k == 0 || (choice == crossover::kNotch && k == 1);
}

void writeAtCursor(screenkit::ScreenKit& kit, std::string_view text, int row, int column,
                   int attribute) {
  kit.page().cursorRow = row;
  kit.page().cursorColumn = column;
  kit.writeTextAtCursor(text, attribute);
}

void drawScreen(Modeler& modeler, int driverSlot) {
  screenkit::ScreenKit& kit = modeler.kit;
  const DriverParams& driver = modeler.model.drivers[static_cast<std::size_t>(driverSlot)];
  kit.drawBox(1, 1, 25, 80, 1, kFrameAttribute);
  kit.clearRect(2, 2, 11, 79, kDrawingAttribute);
  const std::string& path = modeler.model.filePath;
  if (!path.empty()) {
    // The file name after "XFILES\".
    const std::string name = path.size() > 7 ? path.substr(7, 12) : std::string();
    kit.writeText(" " + name + " ", 2, 66, kTitleAttribute);
  }
  kit.clearRect(12, 2, 24, 79, kEntryAreaAttribute);
  kit.writeText(" Enter new value for component k then <ENTER> or <ENTER> for value displayed. ",
                24, 2, kPromptAttribute);
  writeAtCursor(kit,
                cp437(" DRIVER #     Crossover components                 Enter values in Ω, "
                      "µfd, mh "),
                12, 2, kFrameAttribute);
  writeAtCursor(kit, numtext::screenNumber(static_cast<float>(driverSlot)), 12, 11,
                kDriverNumberAttribute);
  kit.clearRect(14, kValueColumn, 22, kValueColumn + 13, kValueColumnAttribute);

  const Schematic& schematic = kSchematics[static_cast<std::size_t>(driver.crossoverChoice)];
  kit.writeText(cp437(schematic.title), 2, 2, kTitleAttribute);
  for (std::size_t i = 0; i < schematic.rows.size(); ++i) {
    if (schematic.rows[i].empty()) break;
    kit.writeText(cp437(schematic.rows[i]), schematic.firstRow + static_cast<int>(i),
                  schematic.column, kDrawingAttribute);
  }
  writeAtCursor(kit, "Load description:", 10, 3, kDrawingAttribute);
  kit.writeText(driver.description, 10, 21, kTitleAttribute);
}

// The largest value the column shows: four digits before the point take the blank after the
// bracket, as 1000.000 does; one more would run over the bracket.
constexpr double kColumnReach = 9999.9995;

// Whether the value column can show `value` (in display units) as it is.
bool columnShows(float value) {
  if (!std::isfinite(value) || value < 0) return false;
  return numtext::leadingNumber(numtext::screenNumber(value)) < kColumnReach;
}

// One component's row: its name, the value shown, then the field until it is left blank or
// holds a value the component can take. A blank field keeps the value shown: the stored value
// where the column shows it, else the 0 shown in its place, so no hidden value and no old end
// of the list survives a blank.
void editComponent(Modeler& modeler, DriverParams& driver, int k) {
  screenkit::ScreenKit& kit = modeler.kit;
  const int choice = driver.crossoverChoice;
  const int row = kFirstValueRow + k;
  float& stored = driver.components[static_cast<std::size_t>(k)];

  writeAtCursor(kit, " k" + numtext::screenNumber(static_cast<float>(k)) + " ", row, kNameColumn,
                kComponentNameAttribute);
  const ComponentScale scale = scaleOf(choice, k);
  const bool shownAsStored = columnShows(stored * scale.factor);
  const float shown = shownAsStored ? stored * scale.factor : 0;
  screenkit::writeNumber(kit, numtext::screenNumber(shown),
                         cp437("[ ###.###" + std::string(scale.unitText) + "]"), kValueAttribute,
                         kValueAttribute, -1, row, kValueColumn);

  const screenkit::FieldLayout layout{.row = row,
                                      .column = kFieldColumn,
                                      .editAttribute = kFieldEditAttribute,
                                      .exitAttribute = kFieldAttribute,
                                      .numericOnly = true,
                                      .upperCase = false};
  for (;;) {
    kit.flushKeyboard();
    std::string text(kFieldWidth, ' ');
    screenkit::editField(kit, text, layout);  // whatever key ended it, the field is taken
    if (text.find_first_not_of(' ') == std::string::npos) {
      if (!shownAsStored) {
        if (stored != 0) modeler.model.modified = true;
        stored = 0;
      }
      break;
    }

    const double typed = numtext::leadingNumber(text);
    // Refused, the field opening again: a value the column could not show again (a negative
    // one would also end the list short of the network's parts), or a zero the network would
    // divide by.
    if (!(typed >= 0 && typed < kColumnReach)) continue;
    const auto number = static_cast<float>(typed);
    if (!columnShows(number)) continue;
    if (number == 0 && dividedBy(choice, k)) continue;

    const float before = stored;
    stored = k == 0 ? number : number / scale.factor;
    // Typing the value shown changes nothing; a value hidden behind the 0 shown is a change.
    if (number != shown || stored != before) modeler.model.modified = true;
    break;
  }
}

}  // namespace

void runComponentEditor(Modeler& modeler, int driverSlot, CrossoverChoice listChoice) {
  if (driverSlot < 1 || driverSlot > kMaxDrivers) return;
  DriverParams& driver = modeler.model.drivers[static_cast<std::size_t>(driverSlot)];
  const int count = network::componentCountOf(driver.crossoverChoice);
  if (count == 0) {  // no network to edit
    prepareNetwork(driver);
    return;
  }
  // The values of another network mean nothing in this one; only the load, k0 of every
  // network, stays.
  if (listChoice != driver.crossoverChoice)
    std::fill(driver.components.begin() + 1, driver.components.end(), 0.0f);

  // The end of the list first, so that the list is whole at every step of the entry.
  driver.components[static_cast<std::size_t>(count)] = -1;
  drawScreen(modeler, driverSlot);
  for (int k = 0; k < count; ++k) editComponent(modeler, driver, k);
  prepareNetwork(driver);
}

}  // namespace modeler
