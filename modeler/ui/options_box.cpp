#include "modeler/ui/options_box.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "numtext/number_text.h"

namespace modeler {
namespace {

constexpr int kBoxAttribute = 79;    // white on red
constexpr int kItemAttribute = 23;   // light grey on blue
constexpr int kKeyAttribute = 112;   // black on light grey
constexpr int kLitAttribute = 30;    // yellow on blue
constexpr int kMarkAttribute = 31;   // white on blue
constexpr int kLabelAttribute = 78;  // yellow on red
constexpr int kFieldAttribute = 31;
constexpr int kRangeRow = 17;
constexpr int kFieldWidth = 7;

void drawItems(screenkit::ScreenKit& kit, const ModelerSettings& settings) {
  kit.writeText("     Toggle Q/DR          ", 11, 44, kItemAttribute);
  kit.writeText(" T ", 11, 45, kKeyAttribute);
  if (!settings.qMode)
    kit.writeText("DR", 11, 58, kLitAttribute);
  else
    kit.writeText("Q", 11, 56, kLitAttribute);
  kit.writeText(settings.interpolate ? "INTERP" : "      ", 11, 63, kMarkAttribute);
  kit.writeText("     Resolution           ", 13, 44, kItemAttribute);
  kit.writeText(" R ", 13, 45, kKeyAttribute);
  kit.writeText(resolutionLabel(settings.resolution), 13, 63, kLitAttribute);
  kit.writeText("     Frequency range      ", 15, 44, kItemAttribute);
  kit.writeText(" F ", 15, 45, kKeyAttribute);
}

Resolution nextResolution(Resolution resolution) {
  switch (resolution) {
    case Resolution::kLow:
      return Resolution::kMed;
    case Resolution::kMed:
      return Resolution::kHigh;
    case Resolution::kHigh:
      break;
  }
  return Resolution::kLow;
}

// A field's text as a frequency. Seven characters can spell 9E99, which no float holds; any
// such value is refused anyway, so it is only kept within what the field can show again.
float typedHz(const std::string& text) {
  return static_cast<float>(std::clamp(numtext::leadingNumber(text), -999999.0, 999999.0));
}

// The integer part with its sign blank, padded to the field's width.
std::string fieldText(float hz) {
  std::string text = numtext::screenNumber(std::trunc(hz));
  text.resize(kFieldWidth, ' ');
  return text;
}

// Edits a limit until Enter; any other key starts the field again from `hz`.
std::string editLimit(screenkit::ScreenKit& kit, float hz, int column) {
  const screenkit::FieldLayout layout{.row = kRangeRow,
                                      .column = column,
                                      .editAttribute = kFieldAttribute,
                                      .exitAttribute = kFieldAttribute,
                                      .numericOnly = false,
                                      .upperCase = true};
  for (;;) {
    std::string text = fieldText(hz);
    kit.flushKeyboard();
    if (screenkit::editField(kit, text, layout).code == 13) return text;
  }
}

void enterFrequencyRange(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  ModelerSettings& settings = modeler.settings;
  kit.writeText("LOW", kRangeRow, 45, kLabelAttribute);
  kit.writeText("HIGH", kRangeRow, 58, kLabelAttribute);
  for (;;) {
    settings.lowLimitHz = lowLimitFromTyped(typedHz(editLimit(kit, settings.lowLimitHz, 49)));
    if (!lowLimitAllowed(settings.lowLimitHz)) continue;
    if (highLimitAllowed(kHighestHighLimitHz, settings.lowLimitHz)) break;
    // No high limit could be above it, and the high field offers no way out.
    showErrorWindow(modeler, "The low limit must be below 40000 Hz, so that a high limit fits.");
  }
  for (;;) {
    settings.highLimitHz = typedHz(editLimit(kit, settings.highLimitHz, 63));
    if (highLimitAllowed(settings.highLimitHz, settings.lowLimitHz)) break;
  }
}

}  // namespace

void runOptionsBox(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  ModelerSettings& settings = modeler.settings;
  kit.writeText("          OPTIONS     <ESC> ", 19, 43, kBoxAttribute);
  kit.drawBox(10, 43, 18, 70, 1, kBoxAttribute);
  kit.clearRect(11, 44, 17, 69, kBoxAttribute);
  drawItems(kit, settings);
  for (;;) {
    const platform::KeyPress key = kit.screen().readKey();
    if (key.extended()) continue;
    const char c = static_cast<char>(key.ascii);
    if (c == 'T' || c == 't') {
      settings.qMode = !settings.qMode;
      drawItems(kit, settings);
    } else if (c == 'I' || c == 'i') {
      settings.interpolate = !settings.interpolate;
      drawItems(kit, settings);
    } else if (c == 27) {
      break;
    } else if (c == 'R' || c == 'r') {
      settings.resolution = nextResolution(settings.resolution);
      kit.writeText(resolutionLabel(settings.resolution), 13, 63, kLitAttribute);
    } else if (c == 'F' || c == 'f') {
      enterFrequencyRange(modeler);
    }
  }
}

}  // namespace modeler
