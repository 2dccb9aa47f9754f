/*
 * Drives the main menu with scripted keys: which items are drawn and answered, how "T" switches
 * between APC and CPC, and what saving and exiting leave behind. The scripts create designs
 * through the entry screens, after which the menu is back and further letters are menu choices.
 * Results are read from the page, the model and the XFILES directory inside the session's own
 * directory. For a failed save, the session's file layer is replaced by one whose replaceFile
 * reports a full disk.
 */
#include "designer/ui/designer_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "designer/model/export_design.h"
#include "tests/designer/designer_session.h"

namespace designer {
namespace {

namespace fs = std::filesystem;

// A two-way design of the given order at 3000 Hz on 8 ohms, every driver kept as it was.
std::string twoWayDesign(int order) {
  // The number of drivers is taken without Enter; the order, the frequency and the LP and HP
  // impedances each need one. After the last Enter the design is computed and the menu is shown,
  // so a test can append menu letters directly.
  return "c2" + keepDrivers(2) + std::to_string(order) + "{Enter}3000{Enter}8{Enter}8{Enter}";
}
// Order 1 needs no table file, so this design can be completed without a table directory.
const std::string kThreeWayDesign =
    "c3" + keepDrivers(3) + "1{Enter}300{Enter}3000{Enter}8{Enter}8{Enter}8{Enter}";

// After a design every item is drawn.
const test_support::ScreenGolden kFullMenu = {
    .text = R"(
 VANTOREX                                             Version )" ZENTRA_VERSION R"(  12-20-2026


               T     2 & 3 way APC with C-Bandpass topologies

                    Passive crossovers for two-way and three-way loudspeakers

           ╒══════════════════════════════════════════════════════════╕
           │                                                          │
           │   C   Create a new model, clearing old.                  │
           │                                                          │
           │   M   Modify current model.                              │
           │                                                          │
           │   S   Save C topology model for use in ZENTRA            │
           │                                                          │
           │   E   Exit program & return to DOS or ZENTRA.            │
           │                                                          │
           │   R   Run curve on current model.                        │
           │                                                          │
           │   V   View crossover schematic and parts.                │
           │                                                          │
           ╘══════════════════════════════════════════════════════════╛


 VANTOREX passive crossover designer                          exports to ZENTRA
)",
    .attributes = R"(
kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk


              kkk    wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww

                    yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy

           ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww                  f
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwww                              f
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww            f
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww            f
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwww                        f
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww                f
           f                                                          f
           ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff


kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk
)",
    .legend = {{' ', 0x10}, {'k', 0x70}, {'f', 0x1B}, {'y', 0x1E}, {'w', 0x1F}}};

// "T" redraws the family line alone: CPC.
const test_support::ScreenGolden kCpcMenu = {
    .text = R"(
 VANTOREX                                             Version )" ZENTRA_VERSION R"(  12-20-2026


               T     2 & 3 way CPC with C-Bandpass topologies

                    Passive crossovers for two-way and three-way loudspeakers

           ╒══════════════════════════════════════════════════════════╕
           │                                                          │
           │   C   Create a new model, clearing old.                  │
           │                                                          │
           │                                                          │
           │                                                          │
           │                                                          │
           │                                                          │
           │   E   Exit program & return to DOS or ZENTRA.            │
           │                                                          │
           │                                                          │
           │                                                          │
           │                                                          │
           │                                                          │
           ╘══════════════════════════════════════════════════════════╛


 VANTOREX passive crossover designer                          exports to ZENTRA
)",
    .attributes = R"(
kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk


              kkk    wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww

                    yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy

           ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww                  f
           f                                                          f
           f                                                          f
           f                                                          f
           f                                                          f
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww            f
           f                                                          f
           f                                                          f
           f                                                          f
           f                                                          f
           f                                                          f
           ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff


kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk
)",
    .legend = {{' ', 0x10}, {'k', 0x70}, {'f', 0x1B}, {'y', 0x1E}, {'w', 0x1F}}};

// The window lies over the menu from row 9, with its message starting on row 10. The message is
// broken at a blank to fit the frame. The shadow (s) changes only the colours to the right of the
// window and below it: the menu's frame characters are still in the text of the row under the
// window.
const test_support::ScreenGolden kExportRefused = {
    .text = R"(
 VANTOREX                                             Version )" ZENTRA_VERSION R"(  12-20-2026


               T     2 & 3 way APC with C-Bandpass topologies

                    Passive crossovers for two-way and three-way loudspeakers

           ╒══════════════════════════════════════════════════════════╕
    ╒══════════════════════════════════════════════════════════════════════╕
    │ The design was not saved: XFILES\PASSIVE.TMP: cannot write (No space │
    │ left on device)                                                      │
    │                                                                      │
    │ Press any key to continue.                                           │
    ╘══════════════════════════════════════════════════════════════════════╛
           │                                                          │
           │   E   Exit program & return to DOS or ZENTRA.            │
           │                                                          │
           │   R   Run curve on current model.                        │
           │                                                          │
           │   V   View crossover schematic and parts.                │
           │                                                          │
           ╘══════════════════════════════════════════════════════════╛


 VANTOREX passive crossover designer                          exports to ZENTRA
)",
    .attributes = R"(
kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk


              kkk    wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww

                    yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy

           ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
    RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
    RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRs
    RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRs
    RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRs
    RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRs
    RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRs
     ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww            f
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwww                        f
           f                                                          f
           f  kkk  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww                f
           f                                                          f
           ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff


kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk
)",
    .legend = {
        {' ', 0x10}, {'k', 0x70}, {'f', 0x1B}, {'y', 0x1E}, {'w', 0x1F}, {'R', 0x4F}, {'s', 0x08}}};

// The only colour in the legend is 0x07, light grey on black, given to the blanks: nothing of the
// blue menu may remain after the exit.
const test_support::ScreenGolden kExited = {.text = "", .attributes = "", .legend = {{' ', 0x07}}};

// Caps Lock swaps the case of scripted letters, so "t" reaches the menu as "T" and works, while
// "T" arrives as "t" and is ignored like any unknown key. Two switches lead back to APC, three end
// in CPC. A letter whose item is not drawn does nothing.
TEST(DesignerMenu, WithoutADesignOnlyCreateExitAndTheFamilyWork) {
  const struct {
    std::string keys;
    const test_support::ScreenGolden* screen;
  } cases[] = {
      {"", &kStartMenu},
      {"msrv", &kStartMenu},  // arrive as capitals; nothing to modify, save, run or view
      {"C", &kStartMenu},     // arrives as a lower-case c
      {"MSRVT", &kStartMenu},
      {"x{F1}{Esc}{Enter}{Up}", &kStartMenu},
      {"tt", &kStartMenu},
      {"t", &kCpcMenu},
      {"ttt", &kCpcMenu},
  };
  for (const auto& c : cases) {
    DesignerSession session;
    // False means that the program is still running, so no key of these cases may count as an
    // exit.
    EXPECT_FALSE(session.run(c.keys)) << c.keys;
    EXPECT_TRUE(test_support::screenMatches(session.page(), *c.screen)) << c.keys;
    // Switching the family does not create a design either, so Modify, Save, Run and View remain
    // unavailable after "T".
    EXPECT_EQ(session.designer.model.modelExists, 0) << c.keys;
  }
}

// The second and fourth scripts are in CPC when "c" is pressed, and the finished menu must name
// APC again. The fourth also replaces an existing design by another one.
TEST(DesignerMenu, ADesignShowsEveryItemAndCreateReturnsToApc) {
  for (const std::string& keys : {twoWayDesign(2), "t" + twoWayDesign(2), kThreeWayDesign,
                                  twoWayDesign(1) + "t" + twoWayDesign(4)}) {
    DesignerSession session;
    EXPECT_FALSE(session.run(keys)) << keys;
    EXPECT_TRUE(test_support::screenMatches(session.page(), kFullMenu)) << keys;
    EXPECT_EQ(session.designer.model.family, TopologyFamily::kApc) << keys;
    // A non-zero choice shows that the design was really computed; the menu alone would not prove
    // it.
    EXPECT_NE(session.designer.model.drivers[1].crossoverChoice, 0) << keys;
  }
}

// Orders 2 and 4 differ between the families: after "T" the curve waits for "M". The schematic
// view takes no such test.
TEST(DesignerMenu, TheCurveFollowsTheFamilyTheDesignWasComputedIn) {
  // afterSwitch tells whether the curve may still be run once the family has changed without a new
  // calculation. For orders 1 and 3 it may, for orders 2 and 4 it may not.
  const struct {
    int order;
    bool afterSwitch;
  } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& c : cases) {
    DesignerSession session;
    session.run(twoWayDesign(c.order));
    EXPECT_TRUE(curveAllowed(session.designer.model)) << c.order;
    // A fresh session for each step, so the switch is tested on a design that has just been
    // computed in APC.
    DesignerSession switched;
    switched.run(twoWayDesign(c.order) + "t");
    EXPECT_EQ(switched.designer.model.family, TopologyFamily::kCpc) << c.order;
    EXPECT_EQ(curveAllowed(switched.designer.model), c.afterSwitch) << c.order;
    // "M" computes the design again in CPC.
    DesignerSession modified;
    // The four Enters accept the order, the frequency and both impedances. Changing nothing is
    // enough: passing the last field computes the design in the family now chosen, and the curve
    // is allowed again for every order.
    modified.run(twoWayDesign(c.order) + "tm" + keepDrivers(2) + "{Enter}{Enter}{Enter}{Enter}");
    EXPECT_TRUE(curveAllowed(modified.designer.model)) << c.order;
  }
  // Without any design the answer is false, whatever the family.
  DesignerSession none;
  none.run("");
  EXPECT_FALSE(curveAllowed(none.designer.model));
}

TEST(DesignerMenu, SaveWritesThePassiveFile) {
  DesignerSession session;
  // The directory has to be there before the script runs, because saving does not create it. The
  // name is relative to the session's directory, where the file is read back below.
  fs::create_directory(session.dir().path() / "XFILES");
  EXPECT_FALSE(session.run(kThreeWayDesign + "s"));
  // The file is read in binary, so line ends count too: it must hold exactly what exportText gives
  // for the model.
  EXPECT_EQ(session.dir().read("XFILES/PASSIVE.TMP"), exportText(session.designer.model));
  // A save that works opens no window; the menu stands as before.
  EXPECT_TRUE(test_support::screenMatches(session.page(), kFullMenu));
}

// The host's files, except that every replace fails as a full disk would.
class FullDisk : public platform::FileLayer {
 public:
  // Reading, removing and listing are passed on to the host unchanged, so replaceFile is the one
  // call that behaves differently.
  platform::Result<std::string> readFile(const std::string& name, std::size_t maxBytes,
                                         platform::FileRole role) override {
    return platform::hostFiles().readFile(name, maxBytes, role);
  }
  // Fails before touching anything, so a file of that name keeps its contents. The text returned
  // here, with the name in front, is what the window must show after "The design was not saved:".
  platform::Status replaceFile(const std::string& name, std::string_view,
                               platform::FileRole) override {
    return platform::failure(name + ": cannot write (No space left on device)");
  }
  platform::Status removeFile(const std::string& name) override {
    return platform::hostFiles().removeFile(name);
  }
  platform::Result<std::vector<platform::HostEntry>> listDirectory(
      const std::string& name) override {
    return platform::hostFiles().listDirectory(name);
  }
};

// The script is run twice, once stopping at the window and once closing it with Enter. Both times
// the earlier file and the design in memory must have survived.
TEST(DesignerMenu, ASaveThatCannotBeWrittenSaysSoAndKeepsEverything) {
  for (const char* after : {"", "{Enter}"}) {
    DesignerSession session;
    fs::create_directory(session.dir().path() / "XFILES");
    // Put there beforehand so that a save which empties or removes the old export before writing
    // the new one would be noticed.
    session.dir().write("XFILES/PASSIVE.TMP", "an earlier export\r\n");
    // Must be set before run, since the whole script, including the save, is played inside that
    // call.
    session.services_.files = std::make_shared<FullDisk>();
    EXPECT_FALSE(session.run(twoWayDesign(3) + "s" + after));
    // *after is the first character of the closing key: the terminating zero of "" selects the
    // window, the brace of "{Enter}" the menu that returns after it.
    EXPECT_TRUE(test_support::screenMatches(session.page(), *after ? kFullMenu : kExportRefused))
        << after;
    EXPECT_EQ(session.dir().read("XFILES/PASSIVE.TMP"), "an earlier export\r\n");
    // The computed crossover of driver 2 is still in the model, so the user can try to save again
    // without entering the design anew.
    EXPECT_EQ(session.designer.model.drivers[2].crossoverChoice, 9) << after;
  }
}

// The directory is not created here, and the message takes the place of the export. Its 62
// characters fill columns 10 to 71 of row 10, in white on red.
TEST(DesignerMenu, SaveWithoutXfilesSaysSo) {
  DesignerSession session;
  EXPECT_FALSE(session.run(twoWayDesign(1) + "s"));
  EXPECT_EQ(session.textAt(10, 10, 62),
            "No directory XFILES here: the design was not saved for ZENTRA.");
  EXPECT_EQ(session.attributeAt(10, 10), 0x4F);
  // Saving must not create the directory on its own, or the message would be untrue.
  EXPECT_FALSE(fs::exists(session.dir().path() / "XFILES"));
}

// In the second script "x" is no choice and "E" arrives as a lower-case e, so neither ends the
// program; the final "e" arrives as a capital and does. The third leaves with a design that was
// not saved, and no question is asked before the exit.
TEST(DesignerMenu, ExitClearsTheScreenAndReleasesCapsLock) {
  for (const std::string& keys :
       {std::string("e"), "xE" + std::string("e"), twoWayDesign(2) + "e"}) {
    DesignerSession session;
    EXPECT_TRUE(session.run(keys)) << keys;
    EXPECT_TRUE(test_support::screenMatches(session.page(), kExited)) << keys;
    // Caps Lock is on while the menu reads its letters, so it has to be released on the way out,
    // with or without a design.
    EXPECT_FALSE(session.screen_.capsLock()) << keys;
  }
}

}  // namespace
}  // namespace designer
