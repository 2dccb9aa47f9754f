#include "modeler/ui/parameter_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modeler/model/model_file.h"
#include "modeler/ui/main_menu.h"
#include "network/network_polynomial.h"
#include "numtext/number_text.h"
#include "platform/display/headless_backend.h"
#include "platform/display/key_script.h"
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
    const platform::Status loaded =
        loadModel(modeler.model, "XFILES\\" + name, platform::hostFiles());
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

// THREEWAY.MOD with its count kept and the first two drivers passed over: the third driver's
// screen, drawn anew with the count at the top, its description being edited.
const test_support::ScreenGolden kThreeWayThirdDriver = {.text = R"(

 │ Driver #  3   parameter entry       │    │ Number of drivers in model  3   │

 │ Driver description   1 inch aluminium dome tweeter                         │
   You may <TAB> to next driver
 │ Low frequency corner (hz)   1800    │    │ Low frequency DR/Q         0.500│

 │ High frequency corner (hz)  0       │    │ High frequency DR/Q        0.000│

 │ High freq rolloff order (2 or 4)  0 │    │ Sensitivity (db)           92   │

 │ Polarity inversion (Y/N)         N  │    │ Response step freq (hz)   0     │

 │ Depth displacement (inches)    1    │    │ Response step height (db)    0  │

────────────────────────────┤Model loaded THREEWAY.MOD├─────────────────────────
                                            │ 0.  None            7.  2nd  BP │
 │ Crossover choice (0 to 13)   9      │    │ 1.  Notch           8.  3rd  LP │
                                            │ 2.  1st  LP         9.  3rd  HP │
                                            │ 3.  1st  HP        10.  3rd  BP │
                                            │ 4.  1st  BP        11.  4th  LP │
                                            │ 5.  2nd  LP        12.  4th  HP │
                                            │ 6.  2nd  HP        13.  4th  BP │
                                            │                                 │

)",
                                                         .attributes = R"(

 rrrrrrrrrrrwwrrrrrrrrrrrrrrrrrrrrrrrrrr    rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrwrrrr

 vvvvvvvvvvvvvvvvvvvvvlleeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeelll
   hhhhhhhhhhhhhhhhhhhhhhhhhhhh
 lllllllllllllllllllllllllllllvvvvvlllll    llllllllllllllllmmlllllllllllvvvvvl

 lllllllllllllllllllllllllllllvvllllllll    lllllllllllllllllmmllllllllllvvvvvl

 lllllllllllllllllllllllllllllllllllvvll    llllllllllllllllllllllllllllvvvllll

 lllllllllllllllllllllllllllllllllllvlll    lllllllllllllllllllllllllllvvllllll

 llllllllllllllllllllllllllllllllvvlllll    llllllllllllllllllllllllllllllvvlll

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

// A driver whose values do not fit their fields as the file writes them, every field taken with
// Enter: the negative corner, sensitivity and step frequency as they are, the damping and the depth
// rounded to their widths, and the step height that no three characters can show left blank,
// which Enter takes as 0.
const test_support::ScreenGolden kOddValuesAtTheChoice = {.text = R"(

 │ Driver #  1   parameter entry       │    │ Number of drivers in model  1   │

 │ Driver description   Odd values                                            │

 │ Low frequency corner (hz)   -5      │    │ Low frequency DR/Q         .5   │

 │ High frequency corner (hz)  3000    │    │ High frequency DR/Q        2.346│

 │ High freq rolloff order (2 or 4)  4 │    │ Sensitivity (db)           -3   │

 │ Polarity inversion (Y/N)         N  │    │ Response step freq (hz)  -100   │

 │ Depth displacement (inches)   1E-7  │    │ Response step height (db)       │

────────────────────────────┤Model loaded ODD.MOD     ├─────────────────────────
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

TEST(ParameterEditor, TakesOneToNineDrivers) {
  auto count = [](int expected) {
    return [expected](EditorSession& s) { EXPECT_EQ(s.model().driverCount, expected); };
  };
  auto loaded = [](int16_t drivers) {
    return [drivers](EditorSession& s) { s.model().driverCount = drivers; };
  };
  runCases({
      {"0 refused", {}, "0", "count", count(0)},
      {"empty refused", {}, "{Enter}", "count", count(0)},
      {"0 then 1", {}, "01", "description", count(1)},
      {"1", {}, "1", "description", count(1)},
      {"2", {}, "2", "description", count(2)},
      {"3", {}, "3", "description", count(3)},
      {"9", {}, "9", "description", count(9)},
      {"whatever key ends it", {}, "{BS}{Del}2{Tab}", "description", count(2)},
      {"a loaded 3 kept", loaded(3), "{Enter}", "description", count(3)},
      {"a loaded 9 kept", loaded(9), "{Right}", "description", count(9)},
      {"a loaded 3 changed to 2", loaded(3), "2", "description", count(2)},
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
      // The file could not hold these as they are: the field refuses them as it does a comma.
      {"a leading double quote refused", {}, "1\"Dome\"{Enter}", "description", description("")},
      {"a double quote after a leading blank refused",
       {},
       "1 8\" woofer{Enter}",
       "description",
       description("")},
      {"a double quote inside kept",
       {},
       "18\" woofer{Enter}",
       "lowCorner",
       description(pad("8\" woofer", 52))},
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

// The file's lines with their trailing blanks dropped: the editor pads the descriptions it keeps,
// and a reader drops the blanks again.
std::string withoutTrailingBlanks(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
    start = end + 2;
  }
  return out;
}

std::string savedText(EditorSession& session) {
  auto text = modelFileText(session.model());
  EXPECT_TRUE(text) << text.error();
  return text ? withoutTrailingBlanks(text.value()) : "";
}

constexpr const char* kThreeWay =
    " 3 \r\n 38 \r\n .5 \r\n 1200 \r\n .6            4 \r\nN\r\n 89            0             350 "
    "\r\n"
    " 4 \r\n 8 \r\n 8 \r\n 1.59E-03 \r\n 6.63E-05 \r\n 4.775E-03 \r\n-1 \r\n"
    " 250 \r\n .6 \r\n 6000 \r\n .7            2 \r\nN\r\n 90            .5            0 \r\n"
    " 7 \r\n 8 \r\n 4.69E-06 \r\n 6E-04 \r\n 4.5E-03 \r\n 3.52E-05 \r\n-1 \r\n"
    " 1800 \r\n .5 \r\n 0 \r\nN\r\n 92            1             0 \r\n"
    " 9 \r\n 8 \r\n 1.33E-05 \r\n 3.2E-04 \r\n 4.42E-06 \r\n-1 \r\n"
    "10 inch paper cone woofer - vented 45 litre box\r\n4 inch midrange in its own enclosure\r\n"
    "1 inch aluminium dome tweeter\r\n"
    "Three-way floor standing - crossovers at 400 Hz and 3000 Hz\r\n";

TEST(ParameterEditor, ShowsTheThirdDriverOfAThreeWayModel) {
  EditorSession session;
  session.load("THREEWAY.MOD", kThreeWay);
  // The count, then driver 1's twelve fields and four values, driver 2's eleven and five.
  EXPECT_FALSE(session.run(repeated("{Enter}", 1 + 16 + 16)));
  EXPECT_TRUE(test_support::screenMatches(session.page(), kThreeWayThirdDriver));
}

// Models of more than two drivers, every field taken with Enter: the editor reaches the menu and
// the model saves as it was loaded, every driver kept.
TEST(ParameterEditor, EditsEveryDriverOfAModelOfMoreThanTwo) {
  // A three-way export: sensitivity alone on its line, no driver descriptions.
  const std::string kExport =
      " 3 \r\n 0 \r\n 0 \r\nN\r\n 90 \r\n 0             0 \r\n 11 \r\n 8 \r\n 1.2E-05 \r\n"
      " 6.6E-04 \r\n 4E-05 \r\n 1.3E-03 \r\n-1 \r\n 0 \r\n 0 \r\nY\r\n 88 \r\n 0             0 \r\n"
      " 13 \r\n 8 \r\n 1E-05 \r\n 1E-03 \r\n 2E-05 \r\n 2E-03 \r\n 1E-03 \r\n 3E-05 \r\n 4E-03 \r\n"
      " 4E-05 \r\n-1 \r\n 0 \r\n 0 \r\nN\r\n 91 \r\n 0             0 \r\n 12 \r\n 8 \r\n 3E-04 \r\n"
      " 5E-06 \r\n 2E-04 \r\n 8E-06 \r\n-1 \r\n";
  std::string nine = " 9 \r\n";
  for (int i = 1; i <= 9; ++i)
    nine +=
        " 0 \r\n 0 \r\nN\r\n " + std::to_string(80 + i) + "            0             0 \r\n 0 \r\n";
  const struct {
    const char* name;
    std::string text;
    int16_t drivers;
  } cases[] = {{"THREEWAY.MOD", kThreeWay, 3},
               {"a three-way export", kExport, 3},
               {"nine drivers", nine, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession session;
    session.load("MODEL.MOD", c.text);
    const std::string before = savedText(session);
    EXPECT_TRUE(session.run(repeated("{Enter}", 200)));
    EXPECT_EQ(session.model().driverCount, c.drivers);
    EXPECT_EQ(savedText(session), before);
  }
}

// The class of fields whose start text was not the value Enter keeps, shown on one driver.
TEST(ParameterEditor, EveryFieldShowsWhatEnterKeeps) {
  EditorSession session;
  session.load("ODD.MOD",
               " 1 \r\n-5 \r\n .5 \r\n 3000 \r\n 2.345678      4 \r\nN\r\n"
               "-3            1.2E-07       -100 \r\n 1.5E-05 \r\n 0 \r\nOdd values\r\nOdd\r\n");
  EXPECT_FALSE(session.run(repeated("{Enter}", 12)));
  EXPECT_TRUE(test_support::screenMatches(session.page(), kOddValuesAtTheChoice));
  const DriverParams& d = session.model().drivers[1];
  EXPECT_EQ(d.lowCornerHz, -5);
  EXPECT_EQ(d.highCornerHz, 3000);
  EXPECT_EQ(d.highDamping, 2.345678f);
  EXPECT_EQ(d.sensitivityDb, -3);
  EXPECT_EQ(d.depthInches, 1.2E-07f);
  EXPECT_EQ(d.stepFrequencyHz, -100);
  EXPECT_EQ(d.stepHeightDb, 0);
  EXPECT_TRUE(session.model().modified);  // the step height the field could not show
}

// Each field's start text, read from the screen once the field is taken with Enter, and the
// value then held: the stored value where the text shows it (to the digits the field has), the
// 0 of a blank where no text of the field's width can.
TEST(ParameterEditor, AFieldStartsWithTheValueItKeeps) {
  struct Case {
    const char* name;
    int16_t qMode;
    std::function<void(DriverParams&)> set;
    int row, column, width;
    std::string shown;
    std::function<bool(const DriverParams&)> kept;
    bool modified;
  };
  const Case cases[] = {
      {"a negative low corner", 0, [](DriverParams& d) { d.lowCornerHz = -5; }, 6, 32, 6, "-5",
       [](const DriverParams& d) { return d.lowCornerHz == -5; }, false},
      {"the lowest high corner", 0, [](DriverParams& d) { d.highCornerHz = -32768; }, 8, 32, 6,
       "-32768", [](const DriverParams& d) { return d.highCornerHz == -32768; }, false},
      {"a negative step frequency", 0, [](DriverParams& d) { d.stepFrequencyHz = -100; }, 12, 72, 6,
       "-100", [](const DriverParams& d) { return d.stepFrequencyHz == -100; }, false},
      {"a negative sensitivity", 0, [](DriverParams& d) { d.sensitivityDb = -3; }, 10, 74, 5, "-3",
       [](const DriverParams& d) { return d.sensitivityDb == -3; }, false},
      {"a sensitivity of more digits", 0, [](DriverParams& d) { d.sensitivityDb = 89.123456f; }, 10,
       74, 5, "89.12", [](const DriverParams& d) { return d.sensitivityDb == 89.123456f; }, false},
      {"a sensitivity of six digits", 0, [](DriverParams& d) { d.sensitivityDb = 123456; }, 10, 74,
       5, "1.2E5", [](const DriverParams& d) { return d.sensitivityDb == 123456; }, false},
      {"a depth in exponent form", 0, [](DriverParams& d) { d.depthInches = 1.2E-07f; }, 14, 34, 5,
       "1E-7", [](const DriverParams& d) { return d.depthInches == 1.2E-07f; }, false},
      {"a depth no five characters show", 0, [](DriverParams& d) { d.depthInches = -1.5E-20f; }, 14,
       34, 5, "", [](const DriverParams& d) { return d.depthInches == 0; }, true},
      {"a step height no three characters show", 0,
       [](DriverParams& d) { d.stepHeightDb = 1.5E-05f; }, 14, 75, 3, "",
       [](const DriverParams& d) { return d.stepHeightDb == 0; }, true},
      {"a damping of more digits", 0, [](DriverParams& d) { d.highDamping = 2.345678f; }, 8, 74, 5,
       "2.346", [](const DriverParams& d) { return d.highDamping == 2.345678f; }, false},
      {"a damping shown as Q", 1, [](DriverParams& d) { d.highDamping = 0.7f; }, 8, 74, 5, ".7143",
       [](const DriverParams& d) { return d.highDamping == 0.7f; }, false},
      {"a value that fits, as before", 0, [](DriverParams& d) { d.depthInches = 1.5f; }, 14, 34, 5,
       "1.5", [](const DriverParams& d) { return d.depthInches == 1.5f; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession session;
    session.load("WOOFER.MOD", kWoofer);
    session.modeler.settings.qMode = c.qMode;
    c.set(session.model().drivers[1]);
    // The count and the driver's eleven fields, up to the crossover choice.
    const bool returned = session.run(repeated("{Enter}", 12));
    EXPECT_EQ(session.editedField(returned), "choice");
    std::string shown(static_cast<std::size_t>(c.width), ' ');
    session.modeler.kit.readScreenText(c.row, c.column, shown);
    EXPECT_EQ(shown, pad(c.shown, static_cast<std::size_t>(c.width)));
    EXPECT_TRUE(c.kept(session.model().drivers[1]));
    EXPECT_EQ(session.model().modified, c.modified);
  }
}

constexpr const char* kFullRange =
    " 1 \r\n 70 \r\n .45 \r\n 15000 \r\n .8            2 \r\nN\r\n 87            0             600 "
    "\r\n"
    " 2.5 \r\n 1 \r\n 8 \r\n 10 \r\n 4.7E-05 \r\n 1.5E-03 \r\n-1 \r\n"
    "4 inch full-range driver - presence notch at 600 Hz\r\nSingle-driver desktop monitor\r\n";

// FULLRNG.MOD's notch changed to a 4th-order low-pass with Enter at every field: the load stays,
// the notch's values are gone, and the last of the five rows is being edited.
TEST(ParameterEditor, ANewChoiceStartsWithoutTheOldChoicesValues) {
  EditorSession session;
  session.load("FULLRNG.MOD", kFullRange);
  const std::string toChoice = repeated("{Enter}", 12);
  EXPECT_FALSE(session.run(toChoice + "{A-c}11{Enter}" + repeated("{Enter}", 4)));
  const std::map<char, int> legend = {{'b', 0x07}, {'r', 0x4E}, {'R', 0x4F}, {'c', 0x33},
                                      {'p', 0x30}, {'f', 0x30}, {'y', 0x0E}, {'k', 0x1E},
                                      {'v', 0x71}, {'V', 0xF1}};
  EXPECT_TRUE(test_support::screenMatches(session.page(), {.text = R"(
┌──────────────────────────────────────────────────────────────────────────────┐
│  4th Order LOWPASS                                              FULLRNG.MOD  │
│                                                                              │
│                     ── L(k4) ─┬─ L(k2) ──┬───────┐                           │
│                               │          │       │                           │
│                             C(k3)      C(k1)     k0 (LOAD)                   │
│                               │          │       │                           │
│                     ──────────┴──────────┴───────┘                           │
│                                                                              │
│ Load description: 4 inch full-range driver - presence notch at 600 Hz        │
│                                                                              │
│ DRIVER # 1   Crossover components                 Enter values in Ω, µfd, mh │
│                                                                              │
│                           k 0   [   8.000 Ω  ]                               │
│                           k 1   [   0.000 µfd]                               │
│                           k 2   [   0.000 mh ]                               │
│                           k 3   [   0.000 µfd]                               │
│                           k 4   [   0.000 mh ]                               │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│ Enter new value for component k then <ENTER> or <ENTER> for value displayed. │
└──────────────────────────────────────────────────────────────────────────────┘
)",
                                                           .attributes = R"(
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
bRRRRRRRRRRRRRRRRRRRRrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrRRRRRRRRRRRRRrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
bbbbbbbbbbyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccyyyyyyyyyyyccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccb
bppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppb
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
)",
                                                           .legend = legend}));
  // With the last Enter too: the list saved whole, the notch's values nowhere in it.
  EditorSession whole;
  whole.load("FULLRNG.MOD", kFullRange);
  EXPECT_TRUE(whole.run(toChoice + "{A-c}11{Enter}" + repeated("{Enter}", 5)));
  const std::string expected =
      " 1\n 70\n .45\n 15000\n .8            2\nN\n 87            0             600\n 2.5\n"
      " 11\n 8\n 0\n 0\n 0\n 0\n-1\n4 inch full-range driver - presence notch at 600 Hz\n"
      "Single-driver desktop monitor\n";
  EXPECT_EQ(savedText(whole), expected);
}

// Every pair of networks: a driver with the values of choice `from` given choice `to`, Enter at
// every field. The saved list is the load and then 0 for each other part, up to and including
// its end at the new choice's count; the same choice again keeps every value.
TEST(ParameterEditor, NoValueOfAnotherChoiceIsSaved) {
  for (int from = 1; from <= 13; ++from) {
    for (int to = 1; to <= 13; ++to) {
      SCOPED_TRACE("from " + std::to_string(from) + " to " + std::to_string(to));
      EditorSession session;
      session.model().driverCount = 1;
      DriverParams& d = session.model().drivers[1];
      d.polarity = "N";
      d.crossoverChoice = static_cast<CrossoverChoice>(from);
      const int had = network::componentCountOf(from);
      d.components.fill(0.25f);
      d.components[0] = 8;
      for (int k = 1; k < had; ++k) d.components[k] = 1E-04f * static_cast<float>(k);
      d.components[had] = -1;
      const int count = network::componentCountOf(to);
      // The count, the seven fields of a driver without corners or step, the choice, the values.
      EXPECT_TRUE(session.run(repeated("{Enter}", 8) + "{A-c}" + std::to_string(to) + "{Enter}" +
                              repeated("{Enter}", count)));
      std::string list = " 8\n";
      for (int k = 1; k < count; ++k)
        list += from == to ? numtext::screenNumber(1E-04f * static_cast<float>(k)) + "\n" : " 0\n";
      list += "-1\n";
      const std::string expected = " 1\n 0\n 0\nN\n 0             0             0\n " +
                                   std::to_string(to) + "\n" + list + "\n\n";
      EXPECT_EQ(savedText(session), expected);
      EXPECT_EQ(session.model().modified, from != to);
    }
  }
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
