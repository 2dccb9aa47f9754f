#include "modeler/parameter_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modeler/main_menu.h"
#include "modeler/model_file.h"
#include "platform/headless_backend.h"
#include "platform/key_script.h"
#include "tests/support/screen_match.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

// The editor on scripted keys in its own directory, with Caps Lock on as the menu leaves it.
struct EditorSession {
  EditorSession() : in_(dir_.path()), screen_(backend_) {
    services_.files = std::shared_ptr<platform::FileLayer>(std::shared_ptr<platform::FileLayer>(),
                                                           &platform::hostFiles());
    std::filesystem::create_directory(dir_.path() / "XFILES");
  }

  // Loads a model file written into XFILES.
  void load(const std::string& name, const std::string& text) {
    dir_.write("XFILES/" + name, text);
    const platform::Status loaded = loadModel(modeler.model, "XFILES\\" + name);
    ASSERT_TRUE(loaded) << loaded.error();
  }

  // True when the editor returned to the menu, false when the script ran out inside it.
  bool run(const std::string& keys) {
    auto parsed = platform::parseKeyScript(keys);
    EXPECT_TRUE(parsed) << keys;
    if (parsed) backend_.addKeys(parsed.value());
    modeler.kit.capsLockOn();
    try {
      runParameterEditor(modeler);
      return true;
    } catch (const platform::KeysExhausted&) {
      return false;
    }
  }

  // The field being edited when the script ran out: the one whose first cell has the editing
  // attribute (yellow on black); "menu" when the editor had returned.
  std::string editedField(bool returned) const {
    if (returned) return "menu";
    struct Place {
      const char* name;
      int row, column;
    };
    constexpr Place kPlaces[] = {
        {"count", 2, 75},      {"description", 4, 25},    {"lowCorner", 6, 32},
        {"lowDamping", 6, 74}, {"highCorner", 8, 32},     {"highDamping", 8, 74},
        {"rolloff", 10, 38},   {"polarity", 12, 37},      {"sensitivity", 10, 74},
        {"depth", 14, 34},     {"stepFrequency", 12, 72}, {"stepHeight", 14, 75},
        {"choice", 18, 33},
    };
    std::string found;
    for (const Place& place : kPlaces)
      if (page().cell(place.row, place.column).attribute == 14) found += place.name;
    return found.empty() ? "none" : found;
  }

  const platform::CellPage& page() const { return screen_.page(); }
  SpeakerModel& model() { return modeler.model; }

  test_support::TempDir dir_;
  test_support::InDirectory in_;
  platform::HeadlessBackend backend_;
  platform::Screen screen_;
  platform::Services services_;
  Modeler modeler{screen_, services_};
};

std::string repeated(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}

// One driver with every field set: both corners, a step, no network.
constexpr const char* kWoofer =
    " 1 \r\n 40 \r\n .5 \r\n 2000 \r\n .7            4 \r\n N\r\n"
    " 89            1.5           500 \r\n 3 \r\n 0 \r\nWoofer 8 inch\r\nTest model\r\n";

// Screen legend: cyan on cyan (' '), the rule and headings cyan on black (r), labels light grey
// on red (l), values and the label being edited white on red (v), mode marks and edited fields
// yellow on red (m), the field being edited yellow on black (e), the count white on black (w),
// the choice area cyan on blue (b) with its value white on blue (c), the hint black on cyan (h),
// the frequency window blue on light grey (g) with black (k) and red (n) text, its shadow (s),
// the choice label while the choice is edited light cyan on blue (C).
const std::map<char, int> kLegend = {{' ', 0x33}, {'r', 0x03}, {'l', 0x47}, {'v', 0x4F},
                                     {'m', 0x4E}, {'e', 0x0E}, {'w', 0x0F}, {'b', 0x13},
                                     {'c', 0x1F}, {'h', 0x30}, {'g', 0x71}, {'k', 0x70},
                                     {'n', 0x74}, {'s', 0x08}, {'C', 0x1B}};

// DR mode, the count accepted, the description being edited: the stored values shown, DR marked
// in both damping labels, the loaded file on the rule.
const test_support::ScreenGolden kWooferInDrMode = {.text = R"(

 │ Driver #  1   parameter entry       │    │ Number of drivers in model  1   │

 │ Driver description   Woofer 8 inch                                         │
   You may <TAB> to next driver
 │ Low frequency corner (hz)   40      │    │ Low frequency DR/Q         0.500│

 │ High frequency corner (hz)  2000    │    │ High frequency DR/Q        0.700│

 │ High freq rolloff order (2 or 4)  4 │    │ Sensitivity (db)           89   │

 │ Polarity inversion (Y/N)         N  │    │ Response step freq (hz)   500   │

 │ Depth displacement (inches)    1.5  │    │ Response step height (db)    3  │

────────────────────────────┤Model loaded WOOFER.MOD  ├─────────────────────────
                                            │ 0.  None            7.  2nd  BP │
 │ Crossover choice (0 to 13)   0      │    │ 1.  Notch           8.  3rd  LP │
                                            │ 2.  1st  LP         9.  3rd  HP │
                                            │ 3.  1st  HP        10.  3rd  BP │
                                            │ 4.  1st  BP        11.  4th  LP │
                                            │ 5.  2nd  LP        12.  4th  HP │
                                            │ 6.  2nd  HP        13.  4th  BP │
                                            │                                 │

)",
                                                    .attributes = R"(

 rrrrrrrrrrrwwrrrrrrrrrrrrrrrrrrrrrrrrrr    wwwwwwwwwwwwwwwwwwwwwwwwwwwwrrwrrrr

 vvvvvvvvvvvvvvvvvvvvvlleeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeelll
   hhhhhhhhhhhhhhhhhhhhhhhhhhhh
 lllllllllllllllllllllllllllllvvvlllllll    llllllllllllllllmmlllllllllllvvvvvl

 lllllllllllllllllllllllllllllvvvvvlllll    lllllllllllllllllmmllllllllllvvvvvl

 lllllllllllllllllllllllllllllllllllvvll    llllllllllllllllllllllllllllvvvllll

 lllllllllllllllllllllllllllllllllllvlll    lllllllllllllllllllllllllllvvvvllll

 llllllllllllllllllllllllllllllllvvvvlll    llllllllllllllllllllllllllllllvvlll

rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbccbbbbbbb    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb

)",
                                                    .legend = kLegend};

// Q mode, description and low corner accepted, the low damping being edited: its label lit, Q
// marked, both dampings shown as Q (1 / (2 DR)), the hint blanked.
const test_support::ScreenGolden kWooferInQMode = {.text = R"(

 │ Driver #  1   parameter entry       │    │ Number of drivers in model  1   │

 │ Driver description   Woofer 8 inch                                         │

 │ Low frequency corner (hz)   40      │    │ Low frequency DR/Q         1    │

 │ High frequency corner (hz)  2000    │    │ High frequency DR/Q        0.714│

 │ High freq rolloff order (2 or 4)  4 │    │ Sensitivity (db)           89   │

 │ Polarity inversion (Y/N)         N  │    │ Response step freq (hz)   500   │

 │ Depth displacement (inches)    1.5  │    │ Response step height (db)    3  │

────────────────────────────┤Model loaded WOOFER.MOD  ├─────────────────────────
                                            │ 0.  None            7.  2nd  BP │
 │ Crossover choice (0 to 13)   0      │    │ 1.  Notch           8.  3rd  LP │
                                            │ 2.  1st  LP         9.  3rd  HP │
                                            │ 3.  1st  HP        10.  3rd  BP │
                                            │ 4.  1st  BP        11.  4th  LP │
                                            │ 5.  2nd  LP        12.  4th  HP │
                                            │ 6.  2nd  HP        13.  4th  BP │
                                            │                                 │

)",
                                                   .attributes = R"(

 rrrrrrrrrrrwwrrrrrrrrrrrrrrrrrrrrrrrrrr    wwwwwwwwwwwwwwwwwwwwwwwwwwwwrrwrrrr

 lllllllllllllllllllllllmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmlll
   hhhhhhhhhhhhhhhhhhhhhhhhhhhh
 lllllllllllllllllllllllllllllvmmmmmmlll    vvvvvvvvvvvvvvvvlllmllllllllleeeeel

 lllllllllllllllllllllllllllllvvvvvlllll    llllllllllllllllllllmllllllllvvvvvl

 lllllllllllllllllllllllllllllllllllvvll    llllllllllllllllllllllllllllvvvllll

 lllllllllllllllllllllllllllllllllllvlll    lllllllllllllllllllllllllllvvvvllll

 llllllllllllllllllllllllllllllllvvvvlll    llllllllllllllllllllllllllllllvvlll

rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbccbbbbbbb    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb

)",
                                                   .legend = kLegend};

// An empty model, 40000 typed as the low corner: the frequency window over the lower left while
// the corner is edited again.
const test_support::ScreenGolden kFrequencyLimit = {.text = R"(

 │ Driver #  1   parameter entry       │    │ Number of drivers in model  1   │

 │ Driver description                                                         │

 │ Low frequency corner (hz)   40000   │    │ Low frequency DR/Q         0.000│

 │ High frequency corner (hz)  0       │    │ High frequency DR/Q        0.000│

 │ High freq rolloff order (2 or 4)  0 │    │ Sensitivity (db)           0    │

 │ Polarity inversion (Y/N)         N  │    │ Response step freq (hz)   0     │

 │ Depth displacement (inches)    0    │    │ Response step height (db)    0  │

────────────────────────────────────────────────────────────────────────────────
                                            │ 0.  None            7.  2nd  BP │
 │ Crossover choice (0 to 13)   0      │    │ 1.  Notch           8.  3rd  LP │
                                            │ 2.  1st  LP         9.  3rd  HP │
   ╔═══════════════════════════════╗        │ 3.  1st  HP        10.  3rd  BP │
   ║  Expecting frequency of less  ║        │ 4.  1st  BP        11.  4th  LP │
   ║  than  32,000  Hz             ║        │ 5.  2nd  LP        12.  4th  HP │
   ╚═══════════════════════════════╝        │ 6.  2nd  HP        13.  4th  BP │
                                            │                                 │

)",
                                                    .attributes = R"(

 rrrrrrrrrrrwwrrrrrrrrrrrrrrrrrrrrrrrrrr    wwwwwwwwwwwwwwwwwwwwwwwwwwwwrrwrrrr

 lllllllllllllllllllllllmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmlll
   hhhhhhhhhhhhhhhhhhhhhhhhhhhh
 vvvvvvvvvvvvvvvvvvvvvvvvvvvllveeeeeelll    llllllllllllllllmmlllllllllllvvvvvl

 lllllllllllllllllllllllllllllvvllllllll    lllllllllllllllllmmllllllllllvvvvvl

 lllllllllllllllllllllllllllllllllllvvll    llllllllllllllllllllllllllllvvlllll

 lllllllllllllllllllllllllllllllllllvlll    lllllllllllllllllllllllllllvvllllll

 llllllllllllllllllllllllllllllllvvlllll    llllllllllllllllllllllllllllllvvlll

rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbccbbbbbbb    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                                            bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
   ggggggggggggggggggggggggggggggggg        bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
   gggkkkkkkkkkkkkkkkkkkkkkkkkkkkgggs       bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
   gggkkkkkknnnnnnnkkkggggggggggggggs       bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
   gggggggggggggggggggggggggggggggggs       bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
    sssssssssssssssssssssssssssssssss       bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb

)",
                                                    .legend = kLegend};

// Every field of the driver taken as it was, the crossover choice being edited: the fields
// yellow on red with the texts they were edited with, the choice label light cyan on blue (C)
// and the list light grey on red.
const test_support::ScreenGolden kWooferAtTheChoice = {.text = R"(

 │ Driver #  1   parameter entry       │    │ Number of drivers in model  1   │

 │ Driver description   Woofer 8 inch                                         │

 │ Low frequency corner (hz)   40      │    │ Low frequency DR/Q         .5   │

 │ High frequency corner (hz)  2000    │    │ High frequency DR/Q        .7   │

 │ High freq rolloff order (2 or 4)  4 │    │ Sensitivity (db)           89   │

 │ Polarity inversion (Y/N)         N  │    │ Response step freq (hz)  500    │

 │ Depth displacement (inches)   1.5   │    │ Response step height (db)   3   │

────────────────────────────┤Model loaded WOOFER.MOD  ├─────────────────────────
                                            │ 0.  None            7.  2nd  BP │
 │ Crossover choice (0 to 13)   0      │    │ 1.  Notch           8.  3rd  LP │
                                            │ 2.  1st  LP         9.  3rd  HP │
                                            │ 3.  1st  HP        10.  3rd  BP │
                                            │ 4.  1st  BP        11.  4th  LP │
                                            │ 5.  2nd  LP        12.  4th  HP │
                                            │ 6.  2nd  HP        13.  4th  BP │
                                            │                                 │

)",
                                                       .attributes = R"(

 rrrrrrrrrrrwwrrrrrrrrrrrrrrrrrrrrrrrrrr    wwwwwwwwwwwwwwwwwwwwwwwwwwwwrrwrrrr

 lllllllllllllllllllllllmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmlll
   hhhhhhhhhhhhhhhhhhhhhhhhhhhh
 lllllllllllllllllllllllllllllvmmmmmmlll    llllllllllllllllmmlllllllllllmmmmml

 lllllllllllllllllllllllllllllvmmmmmmlll    lllllllllllllllllmmllllllllllmmmmml

 lllllllllllllllllllllllllllllllllllvmml    llllllllllllllllllllllllllllvmmmmml

 lllllllllllllllllllllllllllllllllllmlll    lllllllllllllllllllllllllllmmmmmmll

 llllllllllllllllllllllllllllllllmmmmmll    llllllllllllllllllllllllllllllmmmll

rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
                                            lllllllllllllllllllllllllllllllllll
 CCCCCCCCCCCCCCCCCCCCCCCCCCCCbbceeebbbbb    lllllllllllllllllllllllllllllllllll
                                            lllllllllllllllllllllllllllllllllll
                                            lllllllllllllllllllllllllllllllllll
                                            lllllllllllllllllllllllllllllllllll
                                            lllllllllllllllllllllllllllllllllll
                                            lllllllllllllllllllllllllllllllllll
                                            lllllllllllllllllllllllllllllllllll

)",
                                                       .legend = kLegend};

TEST(ParameterEditor, ShowsADriverInDrMode) {
  EditorSession session;
  session.load("WOOFER.MOD", kWoofer);
  EXPECT_FALSE(session.run("{Enter}"));
  EXPECT_TRUE(test_support::screenMatches(session.page(), kWooferInDrMode));
}

TEST(ParameterEditor, ShowsADriverInQMode) {
  EditorSession session;
  session.load("WOOFER.MOD", kWoofer);
  session.modeler.settings.qMode = 1;
  EXPECT_FALSE(session.run("{Enter}{Enter}{Enter}"));
  EXPECT_TRUE(test_support::screenMatches(session.page(), kWooferInQMode));
}

TEST(ParameterEditor, ShowsTheChoiceOnceEveryFieldIsTaken) {
  EditorSession session;
  session.load("WOOFER.MOD", kWoofer);
  EXPECT_FALSE(session.run(repeated("{Enter}", 12)));
  EXPECT_TRUE(test_support::screenMatches(session.page(), kWooferAtTheChoice));
}

TEST(ParameterEditor, AFrequencyAbove32000ShowsTheLimitWindow) {
  EditorSession session;
  EXPECT_FALSE(session.run("1{Enter}40000{Enter}"));
  EXPECT_TRUE(test_support::screenMatches(session.page(), kFrequencyLimit));
  EXPECT_EQ(session.model().drivers[1].lowCornerHz, 0);
}

// A scripted case: what the model holds first, the keys, the field being edited when the
// keys ran out ("menu" once the editor returned), and what the model holds then.
struct ScriptCase {
  const char* name;
  std::function<void(EditorSession&)> setup;
  std::string keys;
  std::string field;
  std::function<void(EditorSession&)> check;
};

void runCases(const std::vector<ScriptCase>& cases) {
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession session;
    if (c.setup) c.setup(session);
    const bool returned = session.run(c.keys);
    EXPECT_EQ(session.editedField(returned), c.field) << c.keys;
    if (c.check) c.check(session);
  }
}

// Keys from an empty model to the given field of driver 1: the count, then Enter on each field
// before it (empty corners and no step, so no optional field comes up).
const std::string kToLowCorner = "1{Enter}";
const std::string kToStepFrequency = "1{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
const std::string kToChoice = kToStepFrequency + "{Enter}";

std::string pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(ParameterEditor, TakesOneOrTwoDrivers) {
  auto count = [](int expected) {
    return [expected](EditorSession& s) { EXPECT_EQ(s.model().driverCount, expected); };
  };
  auto threeDrivers = [](EditorSession& s) { s.model().driverCount = 3; };
  runCases({
      {"0 refused", {}, "0", "count", count(0)},
      {"3 refused", {}, "3", "count", count(0)},
      {"9 refused", {}, "9", "count", count(0)},
      {"empty refused", {}, "{Enter}", "count", count(0)},
      {"0 then 1", {}, "01", "description", count(1)},
      {"1", {}, "1", "description", count(1)},
      {"2", {}, "2", "description", count(2)},
      {"whatever key ends it", {}, "{BS}{Del}2{Tab}", "description", count(2)},
      {"a loaded 3 must change", threeDrivers, "{Enter}{Tab}", "count", count(3)},
      {"a loaded 3 changed to 2", threeDrivers, "2", "description", count(2)},
  });
}

// A second driver dropped by the count stays in its slot and in the reference level.
TEST(ParameterEditor, ReducingTheCountKeepsTheDroppedSlot) {
  EditorSession session;
  session.model().driverCount = 2;
  session.model().drivers[2].sensitivityDb = 95;
  session.model().drivers[2].stepFrequencyHz = 1000;
  session.model().drivers[2].stepHeightDb = 4;
  EXPECT_TRUE(session.run("1" + kToChoice.substr(1) + "{Enter}"));
  EXPECT_EQ(session.model().driverCount, 1);
  EXPECT_EQ(session.model().drivers[2].sensitivityDb, 95);
  EXPECT_EQ(session.model().referenceLevel, 95 + 2);
}

TEST(ParameterEditor, DampingLimitsApplyToTheTypedValue) {
  struct Case {
    int qMode;
    std::string typed;
    bool accepted;
    float storedDr;
  };
  const Case cases[] = {
      {0, "0.1", true, 0.1f},   {0, "5", true, 5},     {0, "0.09", false, 0},
      {0, "5.01", false, 0},    {0, ".5", true, 0.5f}, {1, "0.1", true, 5},
      {1, "5", true, 0.5f / 5}, {1, "0.09", false, 0}, {1, "5.01", false, 0},
      {1, "2", true, 0.25f},    {0, "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.qMode ? "Q " : "DR ") + c.typed);
    EditorSession session;
    session.modeler.settings.qMode = static_cast<int16_t>(c.qMode);
    const bool returned = session.run(kToLowCorner + "100{Enter}" + c.typed + "{Enter}");
    EXPECT_EQ(session.editedField(returned), c.accepted ? "highCorner" : "lowDamping");
    EXPECT_EQ(session.model().drivers[1].lowDamping, c.storedDr);
  }
}

// Q 2 typed is DR 0.25 stored, which DR mode then shows with three decimals.
TEST(ParameterEditor, DampingTypedAsQIsShownAsDrLater) {
  EditorSession session;
  session.modeler.settings.qMode = 1;
  session.run(kToLowCorner + "100{Enter}2{Enter}");
  session.modeler.settings.qMode = 0;
  session.run("{Enter}");
  std::string shown(5, ' ');
  session.modeler.kit.readScreenText(6, 74, shown);
  EXPECT_EQ(shown, "0.250");
  EXPECT_EQ(session.model().drivers[1].lowDamping, 0.25f);
}

// Frequencies above 32000 show the limit window; values a 16-bit field cannot hold are refused
// like any other bad value, never wrapped.
TEST(ParameterEditor, FrequencyFieldsRefuseWhatTheyCannotHold) {
  auto noticed = [](bool window, int16_t low, int16_t step) {
    return [=](EditorSession& s) {
      EXPECT_EQ(s.page().cell(21, 7).character == 'E', window);
      EXPECT_EQ(s.model().drivers[1].lowCornerHz, low);
      EXPECT_EQ(s.model().drivers[1].stepFrequencyHz, step);
    };
  };
  runCases({
      {"32000 accepted", {}, kToLowCorner + "32000{Enter}", "lowDamping", noticed(false, 32000, 0)},
      {"3.2E4 is 32000", {}, kToLowCorner + "3.2E4{Enter}", "lowDamping", noticed(false, 32000, 0)},
      {"halves to even", {}, kToLowCorner + "2.5{Enter}", "lowDamping", noticed(false, 2, 0)},
      {"40000 refused", {}, kToLowCorner + "40000{Enter}", "lowCorner", noticed(true, 0, 0)},
      {"32001 refused", {}, kToLowCorner + "32001{Enter}", "lowCorner", noticed(true, 0, 0)},
      {"1E9 refused", {}, kToLowCorner + "1E9{Enter}", "lowCorner", noticed(true, 0, 0)},
      {"-40000 refused", {}, kToLowCorner + "-40000{Enter}", "lowCorner", noticed(false, 0, 0)},
      {"refused, then mended",
       {},
       kToLowCorner + "40000{Enter}{A-c}300{Enter}",
       "lowDamping",
       noticed(true, 300, 0)},
      {"step -99999 refused",
       {},
       kToStepFrequency + "-99999{Enter}",
       "stepFrequency",
       noticed(false, 0, 0)},
      {"step -32768 held",
       {},
       kToStepFrequency + "-32768{Enter}",
       "stepHeight",
       noticed(false, 0, -32768)},
      {"step 40000 refused",
       {},
       kToStepFrequency + "40000{Enter}",
       "stepFrequency",
       noticed(true, 0, 0)},
  });
}

// The field order and the skips come from the model file's walk.
TEST(ParameterEditor, SkipsTheFieldsThatAZeroLeavesOut) {
  auto rolloff = [](int16_t order) {
    return [order](EditorSession& s) { EXPECT_EQ(s.model().drivers[1].highRolloffOrder, order); };
  };
  const std::string toRolloff = kToLowCorner + "{Enter}1000{Enter}.7{Enter}";
  runCases({
      {"low corner 0 skips its damping", {}, kToLowCorner + "{Enter}", "highCorner", {}},
      {"a low corner asks for its damping", {}, kToLowCorner + "100{Enter}", "lowDamping", {}},
      {"high corner 0 skips damping and roll-off",
       {},
       kToLowCorner + "{Enter}{Enter}",
       "polarity",
       {}},
      {"a high corner asks for its damping",
       {},
       kToLowCorner + "{Enter}1000{Enter}",
       "highDamping",
       {}},
      {"then for the roll-off", {}, toRolloff, "rolloff", rolloff(0)},
      {"roll-off 4", {}, toRolloff + "4{Enter}", "polarity", rolloff(4)},
      {"roll-off 2", {}, toRolloff + "2{Enter}", "polarity", rolloff(2)},
      {"roll-off 3 refused", {}, toRolloff + "3{Enter}", "rolloff", rolloff(0)},
      {"roll-off 99 refused", {}, toRolloff + "99{Enter}", "rolloff", rolloff(0)},
      {"step 0 skips the height", {}, kToStepFrequency + "{Enter}", "choice", {}},
      {"a step asks for its height", {}, kToStepFrequency + "500{Enter}", "stepHeight", {}},
  });
}

TEST(ParameterEditor, PolarityIsYOrN) {
  auto polarity = [](const char* expected) {
    return [expected](EditorSession& s) { EXPECT_EQ(s.model().drivers[1].polarity, expected); };
  };
  const std::string toPolarity = kToLowCorner + "{Enter}{Enter}";
  runCases({
      {"N offered for a new slot", {}, toPolarity + "{Enter}", "sensitivity", polarity("N")},
      {"y taken as Y", {}, toPolarity + "y{Enter}", "sensitivity", polarity("Y")},
      {"X refused", {}, toPolarity + "x{Enter}", "polarity", polarity("")},
  });
}

// A step frequency of 0 clears the step height, and the reference level follows the new values.
TEST(ParameterEditor, StepFrequency0SetsTheHeightTo0) {
  EditorSession session;
  session.load("WOOFER.MOD", kWoofer);
  ASSERT_EQ(session.model().referenceLevel, 89 + 1.5f);
  // The count and the fields up to the step frequency taken as they are.
  const bool returned = session.run(repeated("{Enter}", 10) + "{A-c}0{Enter}");
  EXPECT_EQ(session.editedField(returned), "choice");
  EXPECT_EQ(session.model().drivers[1].stepFrequencyHz, 0);
  EXPECT_EQ(session.model().drivers[1].stepHeightDb, 0);
  EXPECT_EQ(session.model().referenceLevel, 89);
}

TEST(ParameterEditor, TheDescriptionTakesNoComma) {
  auto description = [](const std::string& expected) {
    return [expected](EditorSession& s) {
      EXPECT_EQ(s.model().drivers[1].description, expected);
      // Off while the description is edited, on again once it is taken.
      EXPECT_EQ(s.screen_.capsLock(), !expected.empty());
    };
  };
  runCases({
      {"a comma refused", {}, "1a,b{Enter}", "description", description("")},
      {"kept as typed, padded",
       {},
       "1Tweeter; 1 inch{Enter}",
       "lowCorner",
       description(pad("Tweeter; 1 inch", 52))},
  });
}

// Tab ends the driver at once: the field's text is dropped, the rest of the driver skipped.
TEST(ParameterEditor, TabGoesOnToTheNextDriver) {
  auto twoDrivers = [](EditorSession& s) { s.load("WOOFER.MOD", kWoofer); };
  runCases({
      {"in the description",
       {},
       "2abc{Tab}",
       "description",
       [](EditorSession& s) {
         EXPECT_EQ(s.model().drivers[1].description, "");
         EXPECT_EQ(s.model().drivers[1].polarity, "");  // never entered: not plottable
         EXPECT_FALSE(isPlottable(s.model()));
         EXPECT_EQ(s.page().cell(2, 14).character, '2');
         EXPECT_EQ(s.page().cell(2, 75).character, '2');
       }},
      {"in a number", twoDrivers, "2{Enter}{A-c}123{Tab}", "description",
       [](EditorSession& s) {
         EXPECT_EQ(s.model().drivers[1].lowCornerHz, 40);
         EXPECT_EQ(s.page().cell(2, 14).character, '2');
       }},
      {"after the last driver",
       {},
       "1{Tab}",
       "menu",
       [](EditorSession& s) { EXPECT_TRUE(s.model().editedSinceClear); }},
      {"not in the choice",
       {},
       kToChoice + "{Tab}",
       "menu",
       [](EditorSession& s) { EXPECT_EQ(s.model().drivers[1].polarity, "N"); }},
  });
}

TEST(ParameterEditor, TheCrossoverChoiceIs0To13) {
  auto choice = [](int16_t expected) {
    return
        [expected](EditorSession& s) { EXPECT_EQ(s.model().drivers[1].crossoverChoice, expected); };
  };
  runCases({
      {"0", {}, kToChoice + "{Enter}", "menu", choice(0)},
      // The component editor then takes the nine values, each kept by Enter.
      {"13", {}, kToChoice + "{A-c}13{Enter}" + repeated("{Enter}", 9), "menu", choice(13)},
      {"14 refused", {}, kToChoice + "{A-c}14{Enter}", "choice", choice(0)},
      {"-1 refused", {}, kToChoice + "{A-c}-1{Enter}", "choice", choice(0)},
      {"1E9 refused", {}, kToChoice + "{A-c}1E9", "choice", choice(0)},
  });
}

// Choice 0 leaves the driver without a network; any other choice has it prepared after the
// component editor.
TEST(ParameterEditor, TheChoicePreparesTheNetwork) {
  struct Case {
    const char* name;
    CrossoverChoice before;
    std::string keys;  // the choice, then the component editor's
    CrossoverChoice after;
  };
  const Case cases[] = {
      {"a first-order low-pass, both values kept", crossover::kNone, "2{Enter}{Enter}{Enter}",
       crossover::kFirstLowpass},
      {"back to none", crossover::kFirstLowpass, "0{Enter}", crossover::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession session;
    DriverParams& driver = session.model().drivers[1];
    driver.components = {8, 0.001f, 5};
    driver.crossoverChoice = c.before;
    prepareNetwork(driver);
    EXPECT_TRUE(session.run(kToChoice + "{A-c}" + c.keys));
    EXPECT_EQ(driver.crossoverChoice, c.after);
    // The component editor ended the list after the choice's two values.
    EXPECT_EQ(driver.components[2], c.after == crossover::kNone ? 5 : -1);
    DriverParams expected = driver;
    prepareNetwork(expected);
    EXPECT_EQ(driver.polynomial.gain, expected.polynomial.gain);
    EXPECT_EQ(driver.polynomial.denominatorDegree, expected.polynomial.denominatorDegree);
    EXPECT_EQ(driver.polynomial.denominatorCoeffs, expected.polynomial.denominatorCoeffs);
    EXPECT_EQ(driver.polynomial.denominatorDegree, c.after == crossover::kNone ? 0 : 1);
  }
}

// modified follows the texts: passing over fields, or typing what they held, changes nothing,
// and a value a field cannot show in full stays as it was.
TEST(ParameterEditor, ModifiedOnlyWhenATextChanged) {
  auto load = [](int16_t qMode) {
    return [qMode](EditorSession& s) {
      s.load("WOOFER.MOD", kWoofer);
      s.modeler.settings.qMode = qMode;
      s.model().drivers[1].sensitivityDb = 89.123456f;  // wider than its field
    };
  };
  auto unchanged = [](EditorSession& s) {
    const DriverParams& d = s.model().drivers[1];
    EXPECT_FALSE(s.model().modified);
    EXPECT_EQ(d.lowDamping, 0.5f);
    EXPECT_EQ(d.highDamping, 0.7f);
    EXPECT_EQ(d.sensitivityDb, 89.123456f);
    EXPECT_EQ(d.depthInches, 1.5f);
    EXPECT_EQ(d.stepHeightDb, 3);
    EXPECT_EQ(d.description, pad("Woofer 8 inch", 52));
  };
  auto modified = [](bool expected) {
    return [expected](EditorSession& s) { EXPECT_EQ(s.model().modified, expected); };
  };
  const std::string allFields = repeated("{Enter}", 13);
  runCases({
      {"all passed over, DR", load(0), allFields, "menu", unchanged},
      {"all passed over, Q", load(1), allFields, "menu", unchanged},
      {"the same corner typed again", load(0), "{Enter}{Enter}{A-c}40{Enter}", "lowDamping",
       modified(false)},
      {"another corner", load(0), "{Enter}{Enter}{A-c}41{Enter}", "lowDamping", modified(true)},
      {"another count", load(0), "2", "description", modified(true)},
      {"the same choice written otherwise", load(0), repeated("{Enter}", 12) + "{A-c}00{Enter}",
       "menu", modified(false)},
      {"a description dropped by Tab", load(0), "{Enter}changed{Tab}", "menu", modified(false)},
  });
}

// "M" in the main menu runs the editor, which returns to the menu with the response row shown.
TEST(ParameterEditor, RunsFromTheMainMenu) {
  EditorSession session;
  auto keys = platform::parseKeyScript("m1{Tab}");
  ASSERT_TRUE(keys);
  session.backend_.addKeys(keys.value());
  startModeler(session.modeler);
  EXPECT_THROW(runMainMenu(session.modeler), platform::KeysExhausted);
  EXPECT_EQ(session.modeler.lastCommand, 'M');
  EXPECT_TRUE(session.model().editedSinceClear);
  EXPECT_EQ(session.page().cell(21, 16).character, 'R');
  EXPECT_EQ(session.page().cell(15, 16).character, 'M');
}

}  // namespace
}  // namespace modeler
