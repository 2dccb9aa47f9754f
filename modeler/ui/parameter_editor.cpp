#include "modeler/ui/parameter_editor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "modeler/model/model_file.h"
#include "modeler/ui/component_editor.h"
#include "numtext/number_text.h"
#include "screenkit/message_window.h"

namespace modeler {
namespace {

constexpr int kBackground = 0x33;     // cyan on cyan
constexpr int kRuleAttribute = 3;     // cyan on black
constexpr int kLabelAttribute = 71;   // light grey on red
constexpr int kActiveLabel = 79;      // white on red, the label of the field being edited
constexpr int kValueAttribute = 79;   // white on red
constexpr int kModeMark = 78;         // yellow on red
constexpr int kEditAttribute = 14;    // yellow on black
constexpr int kFieldAttribute = 78;   // yellow on red, a field once edited
constexpr int kCountAttribute = 15;   // white on black
constexpr int kChoiceAttribute = 19;  // cyan on blue
constexpr int kChoiceLabel = 27;      // light cyan on blue
constexpr int kChoiceValue = 31;      // white on blue
constexpr int kChoiceField = 15;      // white on black, the choice once edited
constexpr int kHintAttribute = 48;    // black on cyan
constexpr int kMessageWindow = 113;   // blue on light grey
constexpr int kMessageText = 112;     // black on light grey
constexpr int kMessageNumber = 116;   // red on light grey
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kFrequencyLimit = 32000;
constexpr float kLeastDamping = 0.1f;
constexpr float kMostDamping = 5;
constexpr std::string_view kFolderPrefix = "XFILES\\";
constexpr std::string_view kHint = "You may <TAB> to next driver";

struct Label {
  int row;
  int column;
  int attribute;
  std::string_view text;
};
// "│" is B3 in code page 437.
constexpr Label kLabels[] = {
    {2, 45, kRuleAttribute, "\xB3 Number of drivers in model      \xB3"},
    {2, 2, kRuleAttribute, "\xB3 Driver #      parameter entry       \xB3"},
    {4, 2, kLabelAttribute,
     "\xB3 Driver description                                                         \xB3"},
    {6, 2, kLabelAttribute, "\xB3 Low frequency corner (hz)           \xB3"},
    {6, 45, kLabelAttribute, "\xB3 Low frequency DR/Q              \xB3"},
    {8, 2, kLabelAttribute, "\xB3 High frequency corner (hz)          \xB3"},
    {8, 45, kLabelAttribute, "\xB3 High frequency DR/Q             \xB3"},
    {10, 2, kLabelAttribute, "\xB3 High freq rolloff order (2 or 4)    \xB3"},
    {10, 45, kLabelAttribute, "\xB3 Sensitivity (db)                \xB3"},
    {12, 2, kLabelAttribute, "\xB3 Polarity inversion (Y/N)            \xB3"},
    {12, 45, kLabelAttribute, "\xB3 Response step freq (hz)         \xB3"},
    {14, 2, kLabelAttribute, "\xB3 Depth displacement (inches)         \xB3"},
    {14, 45, kLabelAttribute, "\xB3 Response step height (db)       \xB3"},
    {18, 2, kChoiceAttribute, "\xB3 Crossover choice (0 to 13)          \xB3"},
};

constexpr std::string_view kChoiceList[] = {
    "\xB3 0.  None            7.  2nd  BP \xB3", "\xB3 1.  Notch           8.  3rd  LP \xB3",
    "\xB3 2.  1st  LP         9.  3rd  HP \xB3", "\xB3 3.  1st  HP        10.  3rd  BP \xB3",
    "\xB3 4.  1st  BP        11.  4th  LP \xB3", "\xB3 5.  2nd  LP        12.  4th  HP \xB3",
    "\xB3 6.  2nd  HP        13.  4th  BP \xB3", "\xB3                                 \xB3",
};

// Where a field of the driver walk is edited and which label cells mark it.
struct FieldPlace {
  int labelRow;
  int labelFirst;
  int labelLast;
  int row;
  int column;
  int width;
};
constexpr FieldPlace kDescriptionPlace{4, 2, 22, 4, 25, 52};
constexpr FieldPlace kLowCornerPlace{6, 2, 28, 6, 32, 6};
constexpr FieldPlace kLowDampingPlace{6, 45, 60, 6, 74, 5};
constexpr FieldPlace kHighCornerPlace{8, 2, 30, 8, 32, 6};
constexpr FieldPlace kHighDampingPlace{8, 45, 60, 8, 74, 5};
constexpr FieldPlace kRolloffPlace{10, 2, 36, 10, 38, 2};
constexpr FieldPlace kPolarityPlace{12, 2, 27, 12, 37, 1};
constexpr FieldPlace kSensitivityPlace{10, 45, 62, 10, 74, 5};
constexpr FieldPlace kDepthPlace{14, 2, 31, 14, 34, 5};
constexpr FieldPlace kStepFrequencyPlace{12, 45, 70, 12, 72, 6};
constexpr FieldPlace kStepHeightPlace{14, 45, 72, 14, 75, 3};

// The number as fields show it, without the sign blank: "2000", ".7", "-3".
std::string plainNumber(float value) {
  std::string text = numtext::screenNumber(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string fitted(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// The text read as a 16-bit value, rounded halves to even; nothing when it does not fit.
std::optional<int16_t> integerValue(const std::string& text) {
  const int value = numtext::roundHalfEven(numtext::leadingNumber(text));
  if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(value);
}

// A number as a field of `width` characters shows it: its own text when that fits, else the
// value rounded to the digits that fit, plainly or in exponent form ("89.12" for 89.123456,
// "2E-7" for 1.5E-07); nothing when no text of that width keeps even its leading digit.
std::optional<std::string> fieldText(float value, int width) {
  if (!std::isfinite(value)) return std::nullopt;
  const auto fits = [&](const std::string& t) {
    return t.size() <= static_cast<std::size_t>(width);
  };
  std::string text = plainNumber(value);
  if (fits(text)) return text;
  const std::string sign = value < 0 ? "-" : "";
  const double magnitude = std::fabs(static_cast<double>(value));
  char buf[64];
  for (int decimals = 6; decimals >= 0; --decimals) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, magnitude);
    std::string digits = buf;
    if (digits.find('.') != std::string::npos) {
      while (digits.back() == '0') digits.pop_back();
      if (digits.back() == '.') digits.pop_back();
    }
    if (digits == "0") break;  // rounded away: only the exponent form can show it
    if (digits.starts_with("0.")) digits.erase(0, 1);
    if (fits(sign + digits)) return sign + digits;
  }
  for (int decimals = 6; decimals >= 0; --decimals) {
    std::snprintf(buf, sizeof buf, "%.*e", decimals, magnitude);
    std::string mantissa(buf, std::strchr(buf, 'e'));
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    const std::string candidate =
        sign + mantissa + "E" + std::to_string(std::atoi(std::strchr(buf, 'e') + 1));
    if (fits(candidate)) return candidate;
  }
  return std::nullopt;
}

// What a number field starts with. A field shows what Enter keeps: a value with no text of the
// field's width starts blank, and the blank then stands for 0 as a typed blank does.
struct StartText {
  std::string text;
  bool showsValue = true;
};
StartText numberStart(float value, int width, std::string_view zeroText = "") {
  if (value == 0) return {std::string(zeroText)};
  if (auto text = fieldText(value, width)) return {*text};
  return {"", false};
}

float singleValue(const std::string& text) {
  return static_cast<float>(numtext::leadingNumber(text));
}

float qOf(float dampingRatio) {
  return 1.0f / (2.0f * dampingRatio);
}

// The editor's screen: the labels, the choice list, the loaded file's name and, in the damping
// labels, how damping is shown and typed.
void drawEditorScreen(screenkit::ScreenKit& kit, const SpeakerModel& model, bool qMode) {
  kit.clearRect(1, 1, 25, 80, kBackground);
  kit.writeText(std::string(80, '\xC4'), 16, 1, kRuleAttribute);
  for (const Label& label : kLabels)
    kit.writeText(label.text, label.row, label.column, label.attribute);
  int row = 17;
  for (std::string_view line : kChoiceList) kit.writeText(line, row++, 45, kChoiceAttribute);
  if (!model.filePath.empty()) {
    std::string name = model.filePath.starts_with(kFolderPrefix)
                           ? model.filePath.substr(kFolderPrefix.size())
                           : model.filePath;
    kit.writeText("\xB4Model loaded " + fitted(name, 12) + "\xC3", 16, 29, kRuleAttribute);
  }
  if (!qMode) {
    kit.paintRect(6, 61, 6, 62, kModeMark);
    kit.paintRect(8, 62, 8, 63, kModeMark);
  } else {
    kit.paintRect(6, 64, 6, 64, kModeMark);
    kit.paintRect(8, 65, 8, 65, kModeMark);
  }
}

void showDamping(screenkit::ScreenKit& kit, float dampingRatio, int row, bool qMode) {
  if (!qMode) {
    screenkit::writeNumber(kit, numtext::screenNumber(dampingRatio), "#.###", kValueAttribute,
                           kValueAttribute, -1, row, 74);
  } else if (dampingRatio != 0) {
    screenkit::writeNumber(kit, numtext::screenNumber(qOf(dampingRatio)), "#.###", kValueAttribute,
                           kValueAttribute, -1, row, 74);
  }
}

// The driver's values in their fields, and its number.
void showValues(screenkit::ScreenKit& kit, const DriverParams& d, int slot, bool qMode) {
  // Each number as its field will start with it, after the sign blank: a value longer than
  // its field is rounded to the field's digits, and one the field cannot show at all is the 0
  // that Enter keeps there.
  auto number = [&](float value, int row, int column, const FieldPlace& place) {
    const StartText start = numberStart(value, place.width);
    const std::string text = start.text.empty() ? "0" : start.text;
    kit.writeText(text.starts_with('-') ? text : " " + text, row, column, kValueAttribute);
  };
  kit.writeText(d.description, 4, 25, kValueAttribute);
  number(d.lowCornerHz, 6, 31, kLowCornerPlace);
  showDamping(kit, d.lowDamping, 6, qMode);
  number(d.highCornerHz, 8, 31, kHighCornerPlace);
  showDamping(kit, d.highDamping, 8, qMode);
  kit.writeText(d.polarity == "Y" ? "Y" : "N", 12, 37, kValueAttribute);
  number(d.highRolloffOrder, 10, 37, kRolloffPlace);
  kit.writeText(d.polarity, 12, 37, kValueAttribute);
  number(d.sensitivityDb, 10, 73, kSensitivityPlace);
  number(d.depthInches, 14, 34, kDepthPlace);
  number(d.stepFrequencyHz, 12, 72, kStepFrequencyPlace);
  number(d.stepHeightDb, 14, 75, kStepHeightPlace);
  kit.writeText(numtext::screenNumber(d.crossoverChoice), 18, 32, kChoiceValue);
  kit.writeText(numtext::screenNumber(static_cast<float>(slot)), 2, 13, kCountAttribute);
}

// The edits of the walk's fields, one kind of field each. Every edit marks the model modified
// when the user changed what the field held.
class FieldEdits {
 public:
  FieldEdits(screenkit::ScreenKit& kit, SpeakerModel& model, bool qMode)
      : kit_(kit), model_(model), qMode_(qMode) {}

  // The driver's description: a comma is refused here rather than by the save, and so is any
  // text the file cannot hold as it is (one that begins with a double quote).
  Step descriptionField(std::string& value) {
    kit_.capsLockOff();
    auto text = editWalkField(kDescriptionPlace, value, Filter::kNone, [](const std::string& t) {
      return t.find(',') == std::string::npos && numtext::stringItem(t).ok();
    });
    kit_.capsLockOn();
    if (!text) return Flow::kEndDriver;
    value = *text;
    kit_.writeText(std::string(kHint.size(), ' '), 5, 4, kHintAttribute);
    return Flow::kNext;
  }

  Step polarityField(std::string& value) {
    auto text = editWalkField(kPolarityPlace, value == "Y" ? "Y" : "N", Filter::kUpperCase,
                              [](const std::string& t) { return t == "Y" || t == "N"; });
    if (!text) return Flow::kEndDriver;
    value = *text;
    return Flow::kNext;
  }

  Step integerEdit(const FieldPlace& place, int16_t& value,
                   const std::function<bool(int16_t)>& allowed) {
    const StartText start = numberStart(value, place.width);
    auto text = numberField(place, start.text, [&](const std::string& t) {
      const auto number = integerValue(t);
      return number && allowed(*number);
    });
    if (!text) return Flow::kEndDriver;
    take(*text, start, place.width, value, readInteger);
    return Flow::kNext;
  }

  Step frequencyField(const FieldPlace& place, int16_t& value) {
    const StartText start = numberStart(value, place.width);
    auto text = numberField(place, start.text, [&](const std::string& t) {
      if (numtext::roundHalfEven(numtext::leadingNumber(t)) > kFrequencyLimit) {
        frequencyLimitMessage(kit_);
        return false;
      }
      return integerValue(t).has_value();
    });
    if (!text) return Flow::kEndDriver;
    take(*text, start, place.width, value, readInteger);
    return Flow::kNext;
  }

  Step dampingField(const FieldPlace& place, float& dampingRatio) {
    const bool q = qMode_;
    const StartText start =
        numberStart(q && dampingRatio != 0 ? qOf(dampingRatio) : dampingRatio, place.width);
    auto text = numberField(place, start.text, [](const std::string& t) {
      const float value = singleValue(t);
      return value >= kLeastDamping && value <= kMostDamping;
    });
    if (!text) return Flow::kEndDriver;
    take(*text, start, place.width, dampingRatio, [q](const std::string& t) {
      const float value = singleValue(t);
      return q ? 0.5f / value : value;
    });
    return Flow::kNext;
  }

  Step singleEdit(const FieldPlace& place, const StartText& start, float& value) {
    auto text = numberField(place, start.text,
                            [](const std::string& t) { return std::isfinite(singleValue(t)); });
    if (!text) return Flow::kEndDriver;
    take(*text, start, place.width, value, singleValue);
    return Flow::kNext;
  }

  // 1 to 9 drivers, the model's slots, whatever key ended the edit.
  void editDriverCount(int16_t& count) {
    kit_.paintRect(2, 45, 2, 72, kCountAttribute);
    const std::string start = count == 0 ? " " : fitted(std::to_string(count), 1);
    std::string text = start;
    const screenkit::FieldLayout layout{.row = 2,
                                        .column = 75,
                                        .editAttribute = kEditAttribute,
                                        .exitAttribute = kCountAttribute,
                                        .numericOnly = true};
    for (;;) {
      kit_.flushKeyboard();
      screenkit::editField(kit_, text, layout);
      const auto value = integerValue(text);
      if (value && *value >= 1 && *value <= kMaxDrivers) {
        count = *value;
        break;
      }
    }
    if (text != start) model_.modified = true;
  }

  // 0..13; the key that ended the edit is not looked at, Tab included.
  void editCrossoverChoice(int16_t& choice) {
    kit_.paintRect(14, 45, 14, 72, kLabelAttribute);
    kit_.paintRect(18, 2, 18, 29, kChoiceLabel);
    kit_.paintRect(17, 45, 24, 79, kLabelAttribute);
    std::string text = std::to_string(choice) + "  ";
    const screenkit::FieldLayout layout{
        .row = 18, .column = 33, .editAttribute = kEditAttribute, .exitAttribute = kChoiceField};
    const int16_t started = choice;
    for (;;) {
      kit_.flushKeyboard();
      screenkit::editField(kit_, text, layout);
      const auto value = integerValue(text);
      if (value && *value >= crossover::kNone && *value <= crossover::kLast) {
        choice = *value;
        break;
      }
    }
    if (choice != started) model_.modified = true;
  }

 private:
  using Accept = std::function<bool(const std::string&)>;
  enum class Filter { kNone, kNumeric, kUpperCase };

  // One field of a driver: Tab ends the driver (nothing, the text dropped), Enter with an
  // accepted text gives the text, any other key edits again from what the field holds.
  std::optional<std::string> editWalkField(const FieldPlace& place, const std::string& start,
                                           Filter filter, const Accept& accept) {
    const screenkit::FieldLayout layout{.row = place.row,
                                        .column = place.column,
                                        .editAttribute = kEditAttribute,
                                        .exitAttribute = kFieldAttribute,
                                        .numericOnly = filter == Filter::kNumeric,
                                        .upperCase = filter == Filter::kUpperCase};
    const std::string startText = fitted(start, place.width);
    std::string text = startText;
    kit_.paintRect(place.labelRow, place.labelFirst, place.labelRow, place.labelLast, kActiveLabel);
    bool ended = false;
    for (;;) {
      kit_.flushKeyboard();
      const screenkit::FieldExit exit = screenkit::editField(kit_, text, layout);
      if (exit.code == kTab) {
        ended = true;
        break;
      }
      if (exit.code == kEnter && accept(text)) break;
    }
    kit_.paintRect(place.labelRow, place.labelFirst, place.labelRow, place.labelLast,
                   kLabelAttribute);
    if (ended) return std::nullopt;
    if (text != startText) model_.modified = true;
    return text;
  }

  std::optional<std::string> numberField(const FieldPlace& place, const std::string& start,
                                         const Accept& accept) {
    // The value shown before the field begins has its sign one cell to the left of some fields;
    // the field's own text carries the sign now.
    kit_.writeText(" ", place.row, place.column - 1, screenkit::kKeepAttribute);
    return editWalkField(place, start, Filter::kNumeric, accept);
  }

  // A text accepted as it started leaves the stored value alone where the text shows it, so
  // passing over a field never changes a value beyond the digits the field has room for.
  template <typename T, typename Read>
  void take(const std::string& text, const StartText& start, int width, T& value, Read read) {
    if (text == fitted(start.text, width) && start.showsValue) return;
    const T typed = read(text);
    if (typed != value) model_.modified = true;
    value = typed;
  }

  static int16_t readInteger(const std::string& text) { return *integerValue(text); }

  screenkit::ScreenKit& kit_;
  SpeakerModel& model_;
  const bool qMode_;  // damping shown and typed as Q
};

// The driver walk in edit mode: each field is edited on the editor's screen as the walk reaches
// it, and a driver with a network goes on to the component editor.
class EditVisitor : public FieldVisitor {
 public:
  explicit EditVisitor(Modeler& modeler)
      : modeler_(modeler),
        kit_(modeler.kit),
        model_(modeler.model),
        edits_(modeler.kit, modeler.model, modeler.settings.qMode) {}
  WalkMode mode() const override { return WalkMode::kEdit; }

  void beginDriver(int slot) override {
    if (slot > 1) {
      drawEditorScreen(kit_, model_, modeler_.settings.qMode);
      kit_.writeText(std::to_string(model_.driverCount), 2, 75, kCountAttribute);
    }
    model_.editedSinceClear = true;
    showValues(kit_, model_.drivers[slot], slot, modeler_.settings.qMode);
    kit_.writeText(kHint, 5, 4, kHintAttribute);
  }

  Step integerField(Field field, int slot, int16_t& value) override {
    switch (field) {
      case Field::kDriverCount:
        edits_.editDriverCount(value);
        return Flow::kNext;
      case Field::kCrossoverChoice:
        listChoice_ = value;
        edits_.editCrossoverChoice(value);
        return Flow::kNext;
      case Field::kLowCornerHz:
        return edits_.frequencyField(kLowCornerPlace, value);
      case Field::kHighCornerHz:
        return edits_.frequencyField(kHighCornerPlace, value);
      case Field::kStepFrequencyHz:
        return edits_.frequencyField(kStepFrequencyPlace, value);
      case Field::kHighRolloffOrder:
        return edits_.integerEdit(kRolloffPlace, value,
                                  [](int16_t order) { return order == 2 || order == 4; });
      default:
        return invalid(slot, "the editor has no integer field of this kind");
    }
  }

  Step singleField(Field field, int slot, float& value) override {
    switch (field) {
      case Field::kLowDamping:
        return edits_.dampingField(kLowDampingPlace, value);
      case Field::kHighDamping:
        return edits_.dampingField(kHighDampingPlace, value);
      case Field::kSensitivityDb:
        return edits_.singleEdit(kSensitivityPlace, numberStart(value, kSensitivityPlace.width),
                                 value);
      case Field::kDepthInches:
        return edits_.singleEdit(kDepthPlace, numberStart(value, kDepthPlace.width, "0"), value);
      case Field::kStepHeightDb:
        return edits_.singleEdit(kStepHeightPlace, numberStart(value, kStepHeightPlace.width),
                                 value);
      default:
        return invalid(slot, "the editor has no number field of this kind");
    }
  }

  Step stringField(Field field, int slot, std::string& value) override {
    if (field == Field::kDriverDescription) return edits_.descriptionField(value);
    if (field == Field::kPolarity) return edits_.polarityField(value);
    return invalid(slot, "the editor has no text field of this kind");
  }

  // The component editor takes the list over; the walk prepares the network afterwards.
  Step componentList(int slot, DriverParams&) override {
    runComponentEditor(modeler_, slot, listChoice_);
    return Flow::kNext;
  }

 private:
  Modeler& modeler_;
  screenkit::ScreenKit& kit_;
  SpeakerModel& model_;
  FieldEdits edits_;
  CrossoverChoice listChoice_ = crossover::kNone;  // the choice the driver's values belong to
};

}  // namespace

void frequencyLimitMessage(screenkit::ScreenKit& kit) {
  screenkit::showWindow(kit, {20, 4, 23, 36}, kMessageWindow);
  kit.writeText("Expecting frequency of less", 21, 7, kMessageText);
  kit.writeText("than  32,000  Hz", 22, 7, kMessageText);
  kit.paintRect(22, 13, 22, 19, kMessageNumber);
}

void runParameterEditor(Modeler& modeler) {
  EditVisitor editor(modeler);
  drawEditorScreen(modeler.kit, modeler.model, modeler.settings.qMode);
  const platform::Status walked = walkDrivers(modeler.model, editor);
  if (!walked) showErrorWindow(modeler, walked.error());
}

}  // namespace modeler
