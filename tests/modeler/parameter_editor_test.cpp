#include "modeler/parameter_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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

// One driver with every field set: both corners, a step, no network.
constexpr const char* kWoofer =
    " 1 \r\n 40 \r\n .5 \r\n 2000 \r\n .7            4 \r\n N\r\n"
    " 89            1.5           500 \r\n 3 \r\n 0 \r\nWoofer 8 inch\r\nTest model\r\n";

// Screen legend: cyan on cyan (' '), the rule and headings cyan on black (r), labels light grey
// on red (l), values and the label being edited white on red (v), mode marks and edited fields
// yellow on red (m), the field being edited yellow on black (e), the count white on black (w),
// the choice area cyan on blue (b) with its value white on blue (c), the hint black on cyan (h),
// the frequency window blue on light grey (g) with black (k) and red (n) text, its shadow (s).
const std::map<char, int> kLegend = {
    {' ', 0x33}, {'r', 0x03}, {'l', 0x47}, {'v', 0x4F}, {'m', 0x4E}, {'e', 0x0E}, {'w', 0x0F},
    {'b', 0x13}, {'c', 0x1F}, {'h', 0x30}, {'g', 0x71}, {'k', 0x70}, {'n', 0x74}, {'s', 0x08}};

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

TEST(ParameterEditor, AFrequencyAbove32000ShowsTheLimitWindow) {
  EditorSession session;
  EXPECT_FALSE(session.run("1{Enter}40000{Enter}"));
  EXPECT_TRUE(test_support::screenMatches(session.page(), kFrequencyLimit));
  EXPECT_EQ(session.model().drivers[1].lowCornerHz, 0);
}

}  // namespace
}  // namespace modeler
