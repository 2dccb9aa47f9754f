/*
 * Runs the text-mode entry screens of a design and starts its calculation. enterDrivers stores the
 * driver count, descriptions and polarities in designer.model; designNetwork then reads that count
 * to choose the two-way or three-way panel, so the drivers have to be entered first. Each field
 * starts from the stored value, is edited through edit, and is written back to the model when it
 * passes its check, so a later visit starts from the last accepted entries. The three-way path
 * calculates on a copy and goes back to the fields the calculation asks for until a design
 * succeeds.
 */
#include "designer/ui/design_inputs.h"

#include <string_view>

#include "designer/model/three_way.h"
#include "designer/model/two_way.h"
#include "numtext/number_text.h"

namespace designer {
namespace {

// Screen attributes are background * 16 + foreground: 79 is 4 * 16 + 15, white on red. Here both
// halves are 3, so text written with it cannot be seen.
constexpr int kPage = 51;           // cyan on cyan: the page, and what it hides
constexpr int kRule = 3;            // cyan on black
constexpr int kDriverLabel = 15;    // white on black
constexpr int kRedLabel = 79;       // white on red
constexpr int kHeading = 59;        // light cyan on cyan
constexpr int kHint = 58;           // light green on cyan
constexpr int kRole = 62;           // yellow on cyan
constexpr int kPanel = 68;          // red on red
constexpr int kPanelLabel = 10;     // light green on black
constexpr int kMessage = 63;        // white on cyan
constexpr int kEditAttribute = 14;  // yellow on black
constexpr int kFieldExit = 78;      // yellow on red

constexpr int kEnter = 13;
constexpr int kEsc = 27;

// Every message of row 25 is blanked to the width of the longest, so none shows through another.
constexpr std::size_t kMessageWidth = std::string_view(kOrder2RatioMessage).size();

// Where a field sits and how it behaves. Its width is not kept here: edit takes that from the
// length of the text it is given.
struct Field {
  int row;
  int column;
  bool numericOnly;
  bool upperCase = false;
  int exitAttribute = kFieldExit;
};

// Leaves the typed digit in the white on black of the label around it instead of the usual yellow
// on red.
constexpr Field kDriverCountField{2, 75, true, false, kDriverLabel};
constexpr Field kDescriptionField{4, 25, false};
constexpr Field kPolarityField{6, 37, false, true};
constexpr Field kOrderField{18, 30, false};
constexpr Field kFrequencyField{19, 30, true};
constexpr Field kLpImpedanceField{20, 30, true};
constexpr Field kHpImpedanceField{21, 30, true};
// Shares rows 20 and 21 with the two-way impedance fields; the two panels belong to separate
// branches of designNetwork, so they are not edited together.
constexpr Field kLowerFrequencyField{20, 30, true};
constexpr Field kHigherFrequencyField{21, 30, true};
constexpr Field kLowImpedanceField{22, 30, true};
constexpr Field kMidImpedanceField{23, 30, false};  // takes the "A" of absorption
constexpr Field kHighImpedanceField{24, 30, true};

constexpr int kFrequencyWidth = 6;
constexpr int kImpedanceWidth = 4;

// One edit of `text` (its length is the width), the keyboard emptied first; the exit code.
int edit(Designer& designer, std::string& text, const Field& field) {
  // Keys typed ahead would otherwise land in this field, or even finish it before the user has
  // seen it.
  designer.kit.flushKeyboard();
  const screenkit::FieldLayout layout{.row = field.row,
                                      .column = field.column,
                                      .editAttribute = kEditAttribute,
                                      .exitAttribute = field.exitAttribute,
                                      .numericOnly = field.numericOnly,
                                      .upperCase = field.upperCase};
  return screenkit::editField(designer.kit, text, layout).code;
}

bool inRange(const EntryRange& range, double value) {
  return value >= range.low && value <= range.high;
}

// Edits a number field from the stored value until Enter with a value in range; the value.
double editNumber(Designer& designer, float stored, int width, const Field& field,
                  const EntryRange& range) {
  for (;;) {
    // Rebuilt on each pass, so a refused entry is dropped and the stored value comes back. Esc
    // does not leave this loop either; callers that need a way back must run their own edit.
    std::string text = startingText(stored, width);
    const int code = edit(designer, text, field);
    const double value = numtext::leadingNumber(text);
    if (code == kEnter && inRange(range, value)) return value;
  }
}

void writeMessage(Designer& designer, std::string_view message) {
  std::string text(message);
  // Pads a shorter message with blanks to cover the rest of the one before it; a text longer than
  // kMessageWidth would be written uncut.
  if (text.size() < kMessageWidth) text.resize(kMessageWidth, ' ');
  designer.kit.writeText(text, 25, 2, kMessage);
}

void designTwoWays(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  DesignModel& model = designer.model;
  kit.paintRect(17, 2, 24, 40, kPanel);
  enterOrder(designer);
  // Esc goes back one field, from HP to LP and from LP to the frequency. The order is asked once,
  // before the loop, and cannot be reached again from here.
  enum class Step { kFrequency, kLp, kHp, kDone } step = Step::kFrequency;
  while (step != Step::kDone) {
    switch (step) {
      case Step::kFrequency:
        enterCrossoverFrequency(designer);
        step = Step::kLp;
        break;
      case Step::kLp: {
        kit.writeText(" LP Impedance      ", 20, 5, kPanelLabel);
        std::string text = startingText(model.lpImpedance, kImpedanceWidth);
        const int code = edit(designer, text, kLpImpedanceField);
        const double value = numtext::leadingNumber(text);
        // Any other key, or Enter with a value out of range, leaves step as it is, so the same
        // field is shown again from the stored value.
        if (code == kEsc) {
          step = Step::kFrequency;
        } else if (code == kEnter && inRange(kLpImpedanceRange, value)) {
          model.lpImpedance = static_cast<float>(value);
          step = Step::kHp;
        }
        break;
      }
      case Step::kHp: {
        kit.writeText(" HP Impedance      ", 21, 5, kPanelLabel);
        std::string text = startingText(model.hpImpedance, kImpedanceWidth);
        const int code = edit(designer, text, kHpImpedanceField);
        const double value = numtext::leadingNumber(text);
        if (code == kEsc) {
          step = Step::kLp;
        } else if (code == kEnter && inRange(kHpImpedanceRange, value)) {
          model.hpImpedance = static_cast<float>(value);
          step = Step::kDone;
        }
        break;
      }
      case Step::kDone:
        break;
    }
  }
  designTwoWay(model);
  // Two ways have no higher frequency, so a value left by an earlier three-way design must not
  // survive.
  designer.enteredHigherFrequencyHz = 0;
}

void designThreeWays(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  DesignModel& model = designer.model;
  kit.paintRect(17, 2, 25, 40, kPanel);
  kit.writeText(" Lower  Frequency  ", 20, 5, kPanelLabel);
  kit.writeText(" Higher Frequency  ", 21, 5, kPanelLabel);
  kit.writeText(" Low  Impedance    ", 22, 5, kPanelLabel);
  kit.writeText(" Mid  Impedance    ", 23, 5, kPanelLabel);
  kit.writeText(" High Impedance    ", 24, 5, kPanelLabel);
  enum class Step { kOrder, kFrequenciesAndImpedances, kCalculate } step = Step::kOrder;
  // True while the user has already been sent back once over the ratio limits of orders 3 and 4;
  // designThreeWay then skips that test. A fresh round of frequencies and impedances clears it.
  bool ratioReentered = false;
  for (;;) {
    if (step == Step::kOrder) {
      enterOrder(designer);
      step = Step::kFrequenciesAndImpedances;
    }
    if (step == Step::kFrequenciesAndImpedances) {
      enterBandFrequencies(designer);
      enterThreeWayImpedances(designer);
      ratioReentered = false;
    }
    // Set before the calculation so that a case which has already asked for its frequencies can
    // simply continue and calculate again; cases that need more fields set step themselves.
    step = Step::kCalculate;
    // On a copy: a design refused below leaves the entered values as the next starting texts.
    DesignModel trial = model;
    auto outcome = designThreeWay(trial, designer.files(),
                                  ThreeWayOptions{ratioReentered, designer.tableDirectory});
    if (!outcome) {
      // A missing or damaged table: said in a window; another order needs no table.
      showMessageWindow(designer, outcome.error());
      // From the order the loop runs on through frequencies and impedances, so these are all asked
      // again, starting from the values in the model.
      step = Step::kOrder;
      continue;
    }
    switch (outcome.value().next) {
      case ThreeWayNext::kDesigned:
        // The calculation may move the higher frequency to suit its table. If 1000 was typed and
        // the design uses 950, 1000 is kept here; if both agree, 0 is stored. This has to come
        // before the model is overwritten, since it compares the two.
        designer.enteredHigherFrequencyHz =
            trial.higherFrequencyHz != model.higherFrequencyHz ? model.higherFrequencyHz : 0;
        model = trial;
        return;
      case ThreeWayNext::kEnterFrequenciesAfresh:
        writeMessage(designer, outcome.value().message);
        enterBandFrequencies(designer);
        ratioReentered = false;
        continue;
      case ThreeWayNext::kEnterFrequenciesAndImpedances:
        writeMessage(designer, outcome.value().message);
        step = Step::kFrequenciesAndImpedances;
        continue;
      case ThreeWayNext::kEnterFrequenciesOnce:
        writeMessage(designer, outcome.value().message);
        enterBandFrequencies(designer);
        // Set after the re-entry, so the next calculation accepts a ratio outside the limits: at
        // order 3, 100 and 200 are sent back the first time but not for that reason the second.
        ratioReentered = true;
        continue;
      // Leaves ratioReentered alone: a user who used the one re-entry and then typed a higher
      // frequency below the lower one is not held to the ratio limits again.
      case ThreeWayNext::kEnterFrequencies:
        writeMessage(designer, outcome.value().message);
        enterBandFrequencies(designer);
        continue;
    }
  }
}

}  // namespace

std::string startingText(float value, int width) {
  // Zero stands for "nothing entered yet" and gives an empty field. The result must have exactly
  // the field's width, because edit reads the width from it: 8 in width 4 becomes "8" and three
  // blanks.
  std::string text = value == 0 ? std::string() : numtext::screenNumber(value).substr(1);
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

void drawDesignHeader(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  kit.clearRect(1, 1, 25, 80, kPage);
  // C4 and B3 are the horizontal and vertical line characters of the PC text-mode set. The blank
  // after each B3 below also ends the hex escape; a letter such as D directly behind it would be
  // read as another hex digit.
  kit.writeText(std::string(80, '\xC4'), 16, 1, kRule);
  kit.writeText("\xB3 Number of drivers (2 or 3)      \xB3", 2, 45, kDriverLabel);
  kit.writeText("\xB3 Driver #                            \xB3", 2, 2, kDriverLabel);
  // 20 characters, 57 blanks and the closing bar make 78, so the box spans columns 2 to 79.
  kit.writeText("\xB3 Driver description" + std::string(57, ' ') + "\xB3", 4, 2, kRedLabel);
  kit.writeText("\xB3 Fixed Sensitivity of (db)       \xB3", 6, 45, kRedLabel);
  kit.writeText("\xB3 Polarity inversion (Y/N)            \xB3", 6, 2, kRedLabel);
}

void enterDrivers(Designer& designer, bool fresh) {
  screenkit::ScreenKit& kit = designer.kit;
  DesignModel& model = designer.model;
  if (fresh) {
    drawDesignHeader(designer);
    kit.writeText("Input the number of drivers to use for this design.", 8, 17, kHeading);
    kit.writeText("   Input 2 if you are doing a 2 WAY design.", 10, 19, kHint);
    kit.writeText("   Input 3 if you are doing a 3 WAY design.", 12, 19, kHint);
    for (;;) {
      std::string text = " ";
      // The exit code is ignored: whichever key ends the edit, a 2 or 3 is taken and anything else
      // asks again.
      edit(designer, text, kDriverCountField);
      const int count = numtext::roundHalfEven(numtext::leadingNumber(text));
      if (count == 2 || count == 3) {
        model.driverCount = static_cast<int16_t>(count);
        break;
      }
    }
  }
  // Drawn again to wipe the questions about the driver count, or whatever screen was there when
  // that part was skipped.
  drawDesignHeader(designer);
  kit.writeText(std::string(1, static_cast<char>('0' + model.driverCount)), 2, 75, kDriverLabel);
  const bool three = model.driverCount == 3;
  // Drivers are counted from 1, matching the numbers on screen and the indices the calculation
  // uses: 1 low, 2 high, 3 mid.
  for (int i = 1; i <= model.driverCount; ++i) {
    DesignDriver& driver = model.drivers[i];
    kit.writeText(driver.description, 4, 25, kRedLabel);
    kit.writeText(driver.polarity == "Y" ? "Y" : "N", 6, 37, kRedLabel);
    // Undoes the lowering that gain absorption may have applied to driver 3 in an earlier design.
    driver.sensitivityDb = kFixedSensitivityDb;
    kit.writeText(numtext::screenNumber(static_cast<float>(i)), 2, 13, kDriverLabel);
    kit.writeText(numtext::screenNumber(driver.sensitivityDb), 6, 74, kRedLabel);

    kit.paintRect(8, 1, 15, 80, kPage);
    kit.writeText("Type in a driver description for your convenience (optional).", 8, 12, kHeading);
    const int roleAttribute = three ? kRole : kHint;
    kit.writeText(three ? "For 3 way networks:   DRIVER 1 is the LOW"
                        : "For 2 way networks:   DRIVER 1 is the LOW",
                  10, 12, roleAttribute);
    kit.writeText("                      DRIVER 2 is the HIGH", 12, 12, roleAttribute);
    if (three) kit.writeText("                      DRIVER 3 is the MID", 14, 12, roleAttribute);

    kit.capsLockOff();
    // A refused text comes back as typed, for the user to mend.
    std::string text = driver.description;
    text.resize(kDescriptionWidth, ' ');
    for (;;) {
      if (edit(designer, text, kDescriptionField) != kEnter) continue;
      // What the export cannot write so that ZENTRA reads it back is refused here.
      auto checked = checkDescription(text);
      if (!checked) {
        showMessageWindow(designer, "The description is not taken: " + checked.error() + ".");
        continue;
      }
      driver.description = checked.value();
      break;
    }
    // Capitals matter from here on: the mid impedance field does not convert its input, yet
    // enterThreeWayImpedances looks for a capital A.
    kit.capsLockOn();

    kit.clearRect(8, 1, 15, 80, kPage);
    kit.writeText("Input Y or N to determine this drivers relative polarity.", 8, 12, kHeading);
    kit.writeText("Input Y for  INVERTED  phase", 10, 25, kHint);
    kit.writeText("Input N for   NORMAL   phase", 12, 25, kRole);
    std::string letter = driver.polarity == "Y" ? "Y" : "N";
    for (;;) {
      if (edit(designer, letter, kPolarityField) == kEnter) driver.polarity = letter;
      // Tests the stored polarity, not the typed letter. Leaving with another key therefore keeps
      // an earlier Y or N, while a driver without either is asked until Enter confirms one of
      // them.
      if (driver.polarity == "Y" || driver.polarity == "N") break;
    }
  }
}

void enterOrder(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  for (;;) {
    kit.writeText("Order 1 is  6db/o", 18, 52, kHint);
    kit.writeText("Order 2 is 12db/o", 19, 52, kHint);
    kit.writeText("Order 3 is 18db/o", 20, 52, kHint);
    kit.writeText("Order 4 is 24db/o", 21, 52, kHint);
    kit.writeText(" Order (1 thru 4)  ", 18, 5, kPanelLabel);
    std::string text = startingText(designer.model.order, 3);
    if (edit(designer, text, kOrderField) != kEnter) continue;
    const double value = numtext::leadingNumber(text);
    // The range is tested before rounding. Halves go to the even neighbour, so an accepted 2.5 is
    // stored as 2 and 3.5 as 4.
    if (!inRange(kOrderRange, value)) continue;
    designer.model.order = static_cast<int16_t>(numtext::roundHalfEven(value));
    return;
  }
}

void enterCrossoverFrequency(Designer& designer) {
  for (;;) {
    designer.kit.writeText(" Frequency         ", 19, 5, kPanelLabel);
    std::string text = startingText(designer.model.crossoverFrequencyHz, kFrequencyWidth);
    if (edit(designer, text, kFrequencyField) != kEnter) continue;
    const double value = numtext::leadingNumber(text);
    if (!inRange(kFrequencyRange, value)) continue;
    // Stored as a 16-bit integer, so kFrequencyRange must not reach beyond 32767; fractions of a
    // hertz are rounded away.
    designer.model.crossoverFrequencyHz = static_cast<int16_t>(numtext::roundHalfEven(value));
    return;
  }
}

void enterBandFrequencies(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  DesignModel& model = designer.model;
  for (;;) {
    model.lowerFrequencyHz =
        static_cast<float>(editNumber(designer, model.lowerFrequencyHz, kFrequencyWidth,
                                      kLowerFrequencyField, kLowerFrequencyRange));
    // Esc leaves this inner loop and returns to the lower frequency, which is already stored by
    // then; Enter with a value in range ends both.
    for (;;) {
      // Applies to orders 3 and 4, so the order has to be entered first. Drawn inside the loop
      // because its limits follow the lower frequency just typed.
      if (model.order > 2 && model.driverCount == 3) {
        kit.paintRect(18, 52, 21, 70, kPage);
        kit.writeText("Permissible Higher Frequency Range", 18, 43, kHint);
        kit.writeText(numtext::screenNumber(3 * model.lowerFrequencyHz) + "  to " +
                          numtext::screenNumber(32 * model.lowerFrequencyHz),
                      21, 43, kHeading);
        kit.writeText("Higher Frequency will be adjusted,", 23, 43, kHint);
        kit.writeText("if necessary.", 24, 43, kHint);
      }
      std::string text = startingText(model.higherFrequencyHz, kFrequencyWidth);
      const int code = edit(designer, text, kHigherFrequencyField);
      if (code == kEsc) break;
      const double value = numtext::leadingNumber(text);
      if (code == kEnter && inRange(kHigherFrequencyRange, value)) {
        model.higherFrequencyHz = static_cast<float>(value);
        return;
      }
    }
  }
}

void enterThreeWayImpedances(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  DesignModel& model = designer.model;
  // Esc steps back from high to mid and from mid to low. The low field uses editNumber, which does
  // not return on Esc, so there is no way back to the frequencies.
  enum class Step { kLow, kMid, kHigh } step = Step::kLow;
  for (;;) {
    switch (step) {
      case Step::kLow:
        model.lowImpedance = static_cast<float>(editNumber(
            designer, model.lowImpedance, kImpedanceWidth, kLowImpedanceField, kLowImpedanceRange));
        step = Step::kMid;
        break;
      case Step::kMid: {
        kit.paintRect(18, 41, 24, 80, kPage);
        kit.writeText("Append A to absorb excess gain.", 23, 45, kRole);
        std::string text;
        if (model.midImpedance != 0) {
          // Shows the absorption choice behind the number, so 8 with absorption starts as "8A" and
          // pressing Enter keeps both.
          text =
              numtext::screenNumber(model.midImpedance).substr(1) + (model.absorbGain ? "A" : " ");
        }
        text.resize(kImpedanceWidth, ' ');
        const int code = edit(designer, text, kMidImpedanceField);
        const double value = numtext::leadingNumber(text);
        if (code == kEsc) {
          step = Step::kLow;
        } else if (code == kEnter && inRange(kMidImpedanceRange, value)) {
          model.midImpedance = static_cast<float>(value);
          // The A counts wherever it stands in the field, and deleting it turns absorption off.
          // The number is read from the start of the text, so "8A" still gives 8.
          model.absorbGain = text.find('A') != std::string::npos;
          step = Step::kHigh;
        }
        break;
      }
      case Step::kHigh: {
        std::string text = startingText(model.highImpedance, kImpedanceWidth);
        const int code = edit(designer, text, kHighImpedanceField);
        const double value = numtext::leadingNumber(text);
        if (code == kEsc) {
          step = Step::kMid;
        } else if (code == kEnter && inRange(kHighImpedanceRange, value)) {
          model.highImpedance = static_cast<float>(value);
          return;
        }
        break;
      }
    }
  }
}

void designNetwork(Designer& designer) {
  // Both flags start true for every run; a successful three-way design then leaves just the one of
  // its own family set.
  designer.model.validForApc = true;
  designer.model.validForCpc = true;
  if (designer.model.driverCount == 3)
    designThreeWays(designer);
  else
    designTwoWays(designer);
}

}  // namespace designer
