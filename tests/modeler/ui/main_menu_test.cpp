/*
 * Drives the main menu from start-up to exit with scripted keys, a headless screen, a temporary
 * directory and a runner that starts no programs. A test builds a MenuSession, writes the files
 * start-up should find, then calls run, which starts the modeler, applies the test's own changes
 * and enters the menu loop. The loop ends when Exit is taken or when the script is used up. In the
 * second case the page stays as it was at that key read, so a script's last key decides which
 * screen is compared. Expected pages pair the characters with a map of colour letters.
 */
#include "modeler/ui/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modeler/model/printer_settings.h"
#include "platform/display/headless_backend.h"
#include "platform/display/key_script.h"
#include "tests/support/screen_match.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

// A runner that writes down the batch files it was asked to run, and does what a test asks.
struct StandInRunner : platform::ProgramRunner {
  // The name is noted first, then the action runs, and only then is a refusal returned, so a
  // refused batch file still appears in names.
  platform::Result<int> runBatch(const std::string& name) override {
    names.push_back(name);
    if (action) action();
    // This text reaches the screen word for word: the expected window at the end of these tests
    // holds "cannot run SPARE.BAT: No such file or directory", so the two must change together.
    if (refuse) return platform::failure("cannot run " + name + ": No such file or directory");
    return 0;
  }
  std::vector<std::string> names;
  // Called in the middle of runBatch, which lets a test change files on disk as a real batch
  // program would while the menu waits for it.
  std::function<void()> action;
  bool refuse = false;
};

// A modeler in its own directory on scripted keys, started as the program starts; `prepare`
// runs between start-up and the menu, to put a model in.
struct MenuSession {
  // The services are filled in here in the body, after modeler has already been built from
  // services_. The tests count on the modeler reaching what is assigned now, so the assignments
  // must come before run.
  MenuSession() : in_(dir_.path()), screen_(backend_) {
    // The aliasing constructor with an empty owner gives a shared_ptr that points at the host file
    // layer but owns nothing, so dropping it does not delete an object this session did not
    // create.
    services_.files = std::shared_ptr<platform::FileLayer>(std::shared_ptr<platform::FileLayer>(),
                                                           &platform::hostFiles());
    // The session and the services share one runner, so a test can set action or refuse before run
    // and read names afterwards.
    services_.runner = runner;
  }

  const test_support::TempDir& dir() const { return dir_; }

  // True when the menu ended the program, false when the script ran out first.
  bool run(const std::string& keys, const std::function<void(Modeler&)>& prepare = {}) {
    // Keys in braces, such as {Esc} or {Down}, stand for one special key; other characters are
    // typed as they are.
    auto parsed = platform::parseKeyScript(keys);
    // A script that does not parse fails the test but does not stop it: the run goes on with no
    // keys and ends at the menu's first key read.
    EXPECT_TRUE(parsed) << keys;
    if (parsed) backend_.addKeys(parsed.value());
    // Start-up reads ZENTRAPR.INI and lists XFILES, so a test has to write those files before it
    // calls run.
    startModeler(modeler);
    // Placed after start-up so that the model a test puts in is what the menu first draws, and
    // before the loop so that the first key already acts on it.
    if (prepare) prepare(modeler);
    // A script that runs out is the normal way to stop at a chosen screen. The exception leaves
    // the loop from wherever it was reading a key, be it the menu, a dialog or a message window,
    // and the page is left for comparison.
    try {
      return runMainMenu(modeler) == 0;
    } catch (const platform::KeysExhausted&) {
      return false;
    }
  }
  // Meant to be read after run, when it holds the last page the program drew.
  const platform::CellPage& page() const { return screen_.page(); }

  // Members are built in the order they are declared and destroyed in reverse. The directory must
  // exist before in_ uses its path, and must outlast it.
  test_support::TempDir dir_;
  test_support::InDirectory in_;
  // Declared before screen_, which is built on it; run adds the scripted keys here.
  platform::HeadlessBackend backend_;
  platform::Screen screen_;
  platform::Services services_;
  // Built after services_ but before the constructor body runs, so the pointer is already set when
  // the body hands it over.
  std::shared_ptr<StandInRunner> runner = std::make_shared<StandInRunner>();
  // Last, because it is built from screen_ and services_ and has to be destroyed before them.
  Modeler modeler{screen_, services_};
};

// The menu with nothing loaded: frame yellow on blue (y), title and maker bars white on red (t),
// inner box white on blue (w), items light cyan (c) with black-on-grey key marks (k), the hidden
// status area blue on blue (h).
const test_support::ScreenGolden kMenuWithoutModel = {
    .text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                                                                              │
│                                                                              │
│                        A Loudspeaker Modeling Program                        │
│                                                                              │
│                    Drivers, crossovers and their response                    │
│                                                                              │
│          ╒══════════════════════════════════════════════════════════╕        │
│          │   !  Clear everything           DR/ LOW / 11 - 40000     │        │
│          │                                                          │        │
│          │   L  Load model                 C  Crossover program     │        │
│          │                                                          │        │
│          │   S  Save model                 B  Box program           │        │
│          │                                                          │        │
│          │   M  Modify model               F  Free                  │        │
│          │                                                          │        │
│          │   E  Exit to system             *  Delete file           │        │
│          │                                                          │        │
│          │   P  Printer setup              O  Options               │        │
│          │                                                          │        │
│          │                                                          │        │
│          ╘══════════════════════════════════════════════════════════╛        │
│                                                                              │
│                                                                              │
 ZENTRA loudspeaker modeler                                       Version )" ZENTRA_VERSION R"(
)",
    .attributes = R"(
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
y                                                                              y
y                                                                              y
y                       yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy                       y
y                                                                              y
y                    yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy                    y
y                                                                              y
y          wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww        y
y          w ckkkccccccccccccccccccc       hhccchyyyyyccccccccccchhhh w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w                                                          w        y
y          wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww        y
y                                                                              y
y                                                                              y
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
)",
    .legend = {
        {' ', 0x10}, {'y', 0x1E}, {'t', 0x4F}, {'w', 0x1F}, {'c', 0x1B}, {'k', 0x70}, {'h', 0x11}}};

// The page after the program has ended: blank, in light grey on black (0x07). In these colour
// bytes the high hex digit is the background and the low one the foreground, so 0x1E is yellow on
// blue.
const test_support::ScreenGolden kExited = {.text = "", .attributes = "", .legend = {{' ', 0x07}}};

TEST(MainMenu, WithoutAModelShowsSixRows) {
  MenuSession session;
  // With no keys at all the menu is drawn once and the first read ends the run, hence false.
  EXPECT_FALSE(session.run(""));
  // The item rows run from "!" down to "P"; the line below them, where the response row would be,
  // stays empty.
  EXPECT_TRUE(test_support::screenMatches(session.page(), kMenuWithoutModel));
  EXPECT_FALSE(session.page().cursorShape.visible());
}

// A model loaded from TWOWAY.MOD with a printer set up: the response row, the loaded file in
// light red on black (r), "Printer is setup" in light green (g), the description at the foot.
TEST(MainMenu, WithALoadedModelShowsTheResponseRowAndTheFile) {
  MenuSession session;
  // Port 1 and kind 150 make a valid setup, which turns "Printer setup" into "Printer is setup".
  session.dir().write("ZENTRAPR.INI", " 1            150\r\n");
  // The parameter hides the class name Modeler's usual variable on purpose of scope only: it is
  // the session's own modeler, passed in by run between start-up and the first drawing.
  EXPECT_FALSE(session.run("", [](Modeler& modeler) {
    modeler.model.driverCount = 2;
    // The menu shows the name without its directory, so this path appears as TWOWAY.MOD. The
    // doubled backslash is one character in the string.
    modeler.model.filePath = "XFILES\\TWOWAY.MOD";
    modeler.model.description = "Two-way sample";
  }));
  // The red field is 28 columns wide here and in the TEST.MOD screen further down, although the
  // names differ in length. The description is coloured only over its own letters: 14 for "Two-way
  // sample", 10 for "Test model". A new sample text therefore needs a new colour map too.
  EXPECT_TRUE(test_support::screenMatches(session.page(), {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                                                                              │
│                                                                              │
│                        A Loudspeaker Modeling Program                        │
│                                                                              │
│                    Drivers, crossovers and their response                    │
│                                                                              │
│          ╒══════════════════════════════════════════════════════════╕        │
│          │   !  Clear everything           DR/ LOW / 11 - 40000     │        │
│          │                                                          │        │
│          │   L  Load model                 C  Crossover program     │        │
│          │                                                          │        │
│          │   S  Save model                 B  Box program           │        │
│          │                                                          │        │
│          │   M  Modify model               F  Free                  │        │
│          │                                                          │        │
│          │   E  Exit to system             *  Delete file           │        │
│          │                                                          │        │
│          │   P  Printer is setup           O  Options               │        │
│          │                                                          │        │
│          │   R  Response curve for    Model loaded: TWOWAY.MOD      │        │
│          ╘══════════════════════════════════════════════════════════╛        │
│           Two-way sample                                                     │
│                                                                              │
 ZENTRA loudspeaker modeler                                       Version )" ZENTRA_VERSION R"(
)",
                                                           .attributes = R"(
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
y                                                                              y
y                                                                              y
y                       yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy                       y
y                                                                              y
y                    yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy                    y
y                                                                              y
y          wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww        y
y          w ckkkccccccccccccccccccc       hhccchyyyyyccccccccccchhhh w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkcggggggggggggggggcc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccccccrrrrrrrrrrrrrrrrrrrrrrrrrrrrcc w        y
y          wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww        y
y           cccccccccccccc                                                     y
y                                                                              y
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
)",
                                                           .legend = {{' ', 0x10},
                                                                      {'y', 0x1E},
                                                                      {'t', 0x4F},
                                                                      {'w', 0x1F},
                                                                      {'c', 0x1B},
                                                                      {'k', 0x70},
                                                                      {'h', 0x11},
                                                                      {'g', 0x1A},
                                                                      {'r', 0x0C}}}));
}

// Caps Lock is on while the menu reads a key, so a script's "c" arrives as "C" and its "C" as
// "c": the capital commands run, lower-case letters and other keys are ignored.
TEST(MainMenu, TakesOnlyCapitals) {
  struct Case {
    std::string keys;
    // Batch files expected, in the order they were asked for; an empty list means that no key may
    // reach the runner.
    std::vector<std::string> batches;
    bool exited;
  };
  // Letters change case on the way in, so "c" runs C and starts PASNET.BAT, while "C" arrives as
  // "c" and does nothing. In "Ee" the first key is ignored and the second one exits. Marks such as
  // "!" and "*" have no case and work as typed; with nothing unsaved, "!" clears without a
  // question and leaves the same menu.
  const Case cases[] = {
      {"CBFE!", {}, false},  // all lower case on arrival
      {"xq{F1}{Enter}{Esc}", {}, false},
      {"ls*r", {}, false},  // no files, nothing unsaved, no model, nothing to plot
      {"c", {"PASNET.BAT"}, false},
      {"bf", {"CABNET.BAT", "SPARE.BAT"}, false},
      {"!", {}, false},
      {"Ee", {}, true},
  };
  // A new session for each script, so that batch names and model state do not carry over from one
  // case to the next.
  for (const Case& c : cases) {
    MenuSession session;
    EXPECT_EQ(session.run(c.keys), c.exited) << c.keys;
    EXPECT_EQ(session.runner->names, c.batches) << c.keys;
    // If the program did not exit, the script must end back at the plain menu, which also shows
    // that no dialog or message was left open.
    EXPECT_TRUE(test_support::screenMatches(session.page(), c.exited ? kExited : kMenuWithoutModel))
        << c.keys;
  }
}

// The settings file holds a port and then a kind. If either one is missing or not accepted, both
// fall back: " 7            150" has a valid kind, yet the result is port 0 and kNone.
TEST(MainMenu, ReadsThePrinterSettingsAtStart) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file
    const char* text;
    int port;
    PrinterKind kind;
  };
  // The name in the lower-case row must be found even where the file system tells upper from lower
  // case. "NULL" in the kind column stands for the dot matrix printer, not for a missing value.
  const Case cases[] = {
      {"laser 150 on port 1", "ZENTRAPR.INI", " 1            150\r\n", 1, PrinterKind::kPcl150},
      {"laser 100 on port 3", "ZENTRAPR.INI", " 3            100\r\n", 3, PrinterKind::kPcl100},
      {"dot matrix", "ZENTRAPR.INI", " 2            NULL\r\n", 2, PrinterKind::kDotMatrix},
      {"no file", nullptr, "", 0, PrinterKind::kNone},
      {"lower-case name", "zentrapr.ini", " 2            150\r\n", 2, PrinterKind::kPcl150},
      {"damaged port", "ZENTRAPR.INI", "garbage\r\n", 0, PrinterKind::kNone},
      {"port out of range", "ZENTRAPR.INI", " 7            150\r\n", 0, PrinterKind::kNone},
      {"unknown kind", "ZENTRAPR.INI", " 1            300\r\n", 0, PrinterKind::kNone},
      {"kind missing", "ZENTRAPR.INI", " 1\r\n", 0, PrinterKind::kNone},
      {"empty file", "ZENTRAPR.INI", "", 0, PrinterKind::kNone},
  };
  for (const Case& c : cases) {
    MenuSession session;
    // A null name leaves the directory without a settings file; this differs from the last case,
    // where the file exists but is empty.
    if (c.file) session.dir().write(c.file, c.text);
    // Start-up does the reading, so no key is needed and the result of run does not matter.
    session.run("");
    EXPECT_EQ(session.modeler.settings.printerPort, c.port) << c.name;
    EXPECT_EQ(session.modeler.settings.printerKind, c.kind) << c.name;
  }
}

// The name exists but cannot be read as a file, which must end in the same defaults as a missing
// file and not in an error.
TEST(MainMenu, ANameThatIsADirectoryLeavesTheDefaults) {
  MenuSession session;
  // Made before run, because the settings are read during start-up.
  fs::create_directory(session.dir().path() / "ZENTRAPR.INI");
  session.run("");
  EXPECT_EQ(session.modeler.settings.printerPort, 0);
  EXPECT_EQ(session.modeler.settings.printerKind, PrinterKind::kNone);
}

// Clearing keeps the display choice, INTERP and the printer, and resets the rest.
TEST(MainMenu, ClearEverythingKeepsWhatItShould) {
  MenuSession session;
  // The printer comes from the file and not from the lambda below, so the test covers settings
  // loaded at start-up surviving a clear.
  session.dir().write("ZENTRAPR.INI", " 2            NULL\r\n");
  // One key is enough because modified is left unset. If the clear asked first, the script would
  // end inside the dialog and the values below would still be there.
  session.run("!", [](Modeler& modeler) {
    modeler.settings.qMode = 1;
    modeler.settings.interpolate = 1;
    modeler.settings.resolution = Resolution::kHigh;
    modeler.settings.lowLimitHz = 100;
    modeler.settings.highLimitHz = 2000;
    modeler.model.driverCount = 3;
    modeler.model.filePath = "XFILES\\A.MOD";
    modeler.model.description = "gone";
    // This flag alone does not bring up the unsaved question; only modified does.
    modeler.model.editedSinceClear = true;
    modeler.model.referenceLevel = 90;
    // Here and in the two curves, one element is set to a nonzero value and checked for zero
    // later, as a sample of its array.
    modeler.model.drivers[1].sensitivityDb = 88;
    modeler.plotCurve.y[5] = 3;
    modeler.savedCurve.x[5] = 3;
  });
  const Modeler& m = session.modeler;
  // The first four checks cover what must survive; from resolution on, the values must be back at
  // their defaults.
  EXPECT_EQ(m.settings.qMode, 1);
  EXPECT_EQ(m.settings.interpolate, 1);
  EXPECT_EQ(m.settings.printerPort, 2);
  EXPECT_EQ(m.settings.printerKind, PrinterKind::kDotMatrix);
  EXPECT_EQ(m.settings.resolution, Resolution::kLow);
  // EXPECT_EQ compares exactly, so the f suffix matters: the same digits as a double are a
  // slightly different number. The menu shows this limit as 11, without the fraction.
  EXPECT_EQ(m.settings.lowLimitHz, 11.52001f);
  EXPECT_EQ(m.settings.highLimitHz, 40000.0f);
  EXPECT_EQ(m.model.driverCount, 0);
  EXPECT_EQ(m.model.filePath, "");
  EXPECT_EQ(m.model.description, "");
  EXPECT_FALSE(m.model.editedSinceClear);
  EXPECT_EQ(m.model.referenceLevel, 0);
  EXPECT_EQ(m.model.drivers[1].sensitivityDb, 0);
  EXPECT_EQ(m.plotCurve.y[5], 0);
  EXPECT_EQ(m.savedCurve.x[5], 0);
  // The redrawn menu shows Q.
  EXPECT_EQ(session.page().cell(9, 46).character, 'Q');
}

// Exit with an unsaved model: EXITING over the Exit item (blinking light red, e), the dialog red
// on light grey (d) with its lines black (k) and blue (b) on light grey, the shadow (s).
const test_support::ScreenGolden kExitDialog = {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                    ╔═════════╡ Are you sure ? ╞════════╗                     │
│                    ║                                   ║                     │
│                    ║  The current file has NOT been    ║                     │
│                    ║  saved since modified.            ║                     │
│                    ║                                   ║e                    │
│                    ║  Exit without saving?  <Y>  <N>   ║                     │
│          ╒═════════║                                   ║════════════╕        │
│          │   !  Cle╚═══════════════════════════════════╝- 40000     │        │
│          │                                                          │        │
│          │   L  Load model                 C  Crossover program     │        │
│          │                                                          │        │
│          │   S  Save model                 B  Box program           │        │
│          │                                                          │        │
│          │   M  Modify model               F  Free                  │        │
│          │                                                          │        │
│          │ >       EXITING       <         *  Delete file           │        │
│          │                                                          │        │
│          │   P  Printer setup              O  Options               │        │
│          │                                                          │        │
│          │                                                          │        │
│          ╘══════════════════════════════════════════════════════════╛        │
│                                                                              │
│                                                                              │
 ZENTRA loudspeaker modeler                                       Version )" ZENTRA_VERSION R"(
)",
                                                .attributes = R"(
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
y                    ddddddddddddddddddddddddddddddddddddd                     y
y                    ddddddddddddddddddddddddddddddddddddds                    y
y                    dddkkkkkkkkkkkkkkkkkkkkkkkkkkkkkddddds                    y
y                    dddkkkkkkkkkkkkkkkkkkkkkddddddddddddds                    y
y                    ddddddddddddddddddddddddddddddddddddds                    y
y                    dddbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbdddds                    y
y          wwwwwwwwwwdddddddddddddddddddddddddddddddddddddswwwwwwwwwwww        y
y          w ckkkccccdddddddddddddddddddddddddddddddddddddscccccchhhh w        y
y          w          sssssssssssssssssssssssssssssssssssss           w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w eeeeeeeeeeeeeeeeeeeeeee       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w                                                          w        y
y          wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww        y
y                                                                              y
y                                                                              y
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
)",
                                                .legend = {{' ', 0x10},
                                                           {'y', 0x1E},
                                                           {'t', 0x4F},
                                                           {'w', 0x1F},
                                                           {'c', 0x1B},
                                                           {'k', 0x70},
                                                           {'h', 0x11},
                                                           {'d', 0x74},
                                                           {'b', 0x71},
                                                           {'s', 0x08},
                                                           {'e', 0x8C}}};

// With an unsaved model, Exit and Clear ask first. Exit takes Y or N and reads any other key
// again; Clear takes Y, and any other key keeps the model.
TEST(MainMenu, AnUnsavedModelIsAskedFor) {
  // The scripts use small letters for the answers as well, since Y and N arrive as capitals in the
  // same way as the commands.
  struct Case {
    std::string keys;
    bool exited;
    // Whether the model is still in memory. Leaving with Y keeps it too: exiting discards nothing
    // in the modeler itself.
    bool modelKept;
    const test_support::ScreenGolden* screen;
  };
  // In "exq" the x and q are read inside the dialog and change nothing. In "exn" the x is ignored
  // and N goes back to a redrawn menu, with the EXITING mark gone. In "!x" the x already counts as
  // a refusal and closes the dialog.
  const Case cases[] = {
      {"e", false, true, &kExitDialog},
      {"exq", false, true, &kExitDialog},  // read again, the dialog stays
      {"ey", true, true, &kExited},
      {"exn", false, true, &kMenuWithoutModel},
      {"!y", false, false, &kMenuWithoutModel},
      {"!x", false, true, &kMenuWithoutModel},
  };
  for (const Case& c : cases) {
    MenuSession session;
    // A driver count without a file path does not bring out the response row, which is why the
    // kept model is still compared with kMenuWithoutModel.
    EXPECT_EQ(session.run(c.keys,
                          [](Modeler& modeler) {
                            modeler.model.driverCount = 1;
                            modeler.model.modified = true;
                          }),
              c.exited)
        << c.keys;
    EXPECT_EQ(session.modeler.model.modified, c.modelKept) << c.keys;
    EXPECT_EQ(session.modeler.model.driverCount, c.modelKept ? 1 : 0) << c.keys;
    // The dialog's shadow recolours the cells to its right and below but leaves their characters.
    // That is why an "e" stands beside the frame in the expected text: the dialog ends at column
    // 58, and the last letter of "response" is at column 59.
    EXPECT_TRUE(test_support::screenMatches(session.page(), *c.screen)) << c.keys;
  }
}

// The same question over the menu of a model loaded from TEST.MOD: its response row with the
// name (light red on black, r) and its description.
const test_support::ScreenGolden kExitDialogWithTestMod = {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                    ╔═════════╡ Are you sure ? ╞════════╗                     │
│                    ║                                   ║                     │
│                    ║  The current file has NOT been    ║                     │
│                    ║  saved since modified.            ║                     │
│                    ║                                   ║e                    │
│                    ║  Exit without saving?  <Y>  <N>   ║                     │
│          ╒═════════║                                   ║════════════╕        │
│          │   !  Cle╚═══════════════════════════════════╝- 40000     │        │
│          │                                                          │        │
│          │   L  Load model                 C  Crossover program     │        │
│          │                                                          │        │
│          │   S  Save model                 B  Box program           │        │
│          │                                                          │        │
│          │   M  Modify model               F  Free                  │        │
│          │                                                          │        │
│          │ >       EXITING       <         *  Delete file           │        │
│          │                                                          │        │
│          │   P  Printer setup              O  Options               │        │
│          │                                                          │        │
│          │   R  Response curve for    Model loaded: TEST.MOD        │        │
│          ╘══════════════════════════════════════════════════════════╛        │
│           Test model                                                         │
│                                                                              │
 ZENTRA loudspeaker modeler                                       Version )" ZENTRA_VERSION R"(
)",
                                                           .attributes = R"(
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
y                    ddddddddddddddddddddddddddddddddddddd                     y
y                    ddddddddddddddddddddddddddddddddddddds                    y
y                    dddkkkkkkkkkkkkkkkkkkkkkkkkkkkkkddddds                    y
y                    dddkkkkkkkkkkkkkkkkkkkkkddddddddddddds                    y
y                    ddddddddddddddddddddddddddddddddddddds                    y
y                    dddbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbdddds                    y
y          wwwwwwwwwwdddddddddddddddddddddddddddddddddddddswwwwwwwwwwww        y
y          w ckkkccccdddddddddddddddddddddddddddddddddddddscccccchhhh w        y
y          w          sssssssssssssssssssssssssssssssssssss           w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w eeeeeeeeeeeeeeeeeeeeeee       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccccccrrrrrrrrrrrrrrrrrrrrrrrrrrrrcc w        y
y          wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww        y
y           cccccccccc                                                         y
y                                                                              y
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
)",
                                                           .legend = {{' ', 0x10},
                                                                      {'y', 0x1E},
                                                                      {'t', 0x4F},
                                                                      {'w', 0x1F},
                                                                      {'c', 0x1B},
                                                                      {'k', 0x70},
                                                                      {'h', 0x11},
                                                                      {'r', 0x0C},
                                                                      {'d', 0x74},
                                                                      {'b', 0x71},
                                                                      {'s', 0x08},
                                                                      {'e', 0x8C}}};

// The unsaved mark goes only with the changes: when the model is saved, or replaced by a load,
// a clear or a delete. Every other way back to the menu keeps it, so that Exit still asks.
TEST(MainMenu, TheUnsavedMarkStaysUntilTheChangesAreGone) {
  // The scripts in this test end with "e", which serves as the probe: a mark that is still set
  // opens the exit dialog, and a mark that is gone lets the program end.
  struct Case {
    const char* name;
    std::string keys;
    // Also picks the expected screen, since a model with a path shows its response row and
    // description behind the dialog.
    bool fromTestMod;  // the model was loaded from XFILES\TEST.MOD, which is read-only
    bool asked;        // Exit asked; otherwise the program ended at once
  };
  // The browser lists ALPHA.MOD, BAD.MOD and TEST.MOD in that order. {Enter} alone therefore loads
  // ALPHA.MOD, and {Down}{Enter} picks BAD.MOD, which fails to load. The x after a failed load or
  // delete closes the message before "e" is read by the menu. In the last case the model has no
  // path, so a delete only drops it from memory.
  const Case cases[] = {
      {"load: Y, then Esc in the browser", "ly{Esc}e", false, true},
      {"load: Y, another key, then Esc", "lyq{Down}{Esc}e", false, true},
      {"load: Y, a file that cannot be read", "ly{Down}{Enter}xe", false, true},
      {"load: N", "lne", false, true},
      {"clear: a key other than Y", "!{Esc}e", false, true},
      {"delete: the read-only file stays", "*yxe", true, true},
      {"delete: N", "*ne", true, true},
      {"load: Y, a model loaded over it", "ly{Enter}e", false, false},
      {"clear: Y", "!ye", false, false},
      {"delete: Y on a model never saved", "*ye", false, false},
  };
  // The files are written again for each case in a fresh directory, since a case may delete or
  // replace something.
  for (const Case& c : cases) {
    MenuSession session;
    fs::create_directories(session.dir().path() / "XFILES");
    // " 0 " is enough for a file that loads, while the " 12 " in BAD.MOD, with nothing after it,
    // is not.
    session.dir().write("XFILES/ALPHA.MOD", " 0 \r\n");
    session.dir().write("XFILES/BAD.MOD", " 12 \r\n");
    session.dir().write("XFILES/TEST.MOD", " 0 \r\n");
    // On POSIX systems a file's own write permission does not stop it from being removed; the
    // directory's does. The delete case thus depends on the program's file handling respecting the
    // read-only mark.
    fs::permissions(session.dir().path() / "XFILES" / "TEST.MOD", fs::perms::owner_write,
                    fs::perm_options::remove);
    const bool fromTestMod = c.fromTestMod;
    const bool exited = session.run(c.keys, [&](Modeler& modeler) {
      modeler.model.driverCount = 1;
      // Set after start-up, so the mark belongs to the model in memory and not to the files just
      // written.
      modeler.model.modified = true;
      if (fromTestMod) {
        modeler.model.filePath = "XFILES\\TEST.MOD";
        modeler.model.description = "Test model";
      }
    });
    // When Exit asks, the script runs out with the dialog open and run returns false; when it does
    // not ask, "e" ends the program and run returns true.
    EXPECT_EQ(exited, !c.asked) << c.name;
    // The checks below are about a model that was kept. Where the program ended at once, the
    // changes were already gone.
    if (!c.asked) continue;
    EXPECT_TRUE(session.modeler.model.modified) << c.name;
    EXPECT_EQ(session.modeler.model.driverCount, 1) << c.name;
    // Comparing the whole page shows that it is the exit dialog that is open, and not some earlier
    // question or message that used up the keys.
    EXPECT_TRUE(test_support::screenMatches(session.page(),
                                            c.fromTestMod ? kExitDialogWithTestMod : kExitDialog))
        << c.name;
  }
}

// Clear and Exit share the dialog but differ in the question line, so only that line is read here.
TEST(MainMenu, TheClearDialogAsksToClear) {
  MenuSession session;
  // The mark alone raises the question; no driver or file is needed. The script ends with the
  // dialog still open.
  session.run("!", [](Modeler& modeler) { modeler.model.modified = true; });
  // 31 is the length of the expected question, one more than the exit dialog's line because
  // "Clear" has one letter more than "Exit".
  std::string question(31, ' ');
  // Row 7, column 25, counted from 1, is where the question starts inside the frame, as in the
  // exit dialog's expected page.
  session.modeler.kit.readScreenText(7, 25, question);
  EXPECT_EQ(question, "Clear without saving?  <Y>  <N>");
}

// Fills XFILES with empty files, which is enough for tests that look only at the names listed.
// Call it before run, or the start-up scan will not see them.
void writeModelFiles(const test_support::TempDir& dir, const std::vector<std::string>& names) {
  fs::create_directories(dir.path() / "XFILES");
  for (const std::string& name : names) dir.write("XFILES/" + name, "");
}

TEST(MainMenu, StartUpListsXFilesSorted) {
  MenuSession session;
  writeModelFiles(session.dir(), {"TWOWAY.MOD", "ALPHA.MOD", "Mixed.mod"});
  // A subdirectory must not be listed: the count below stays at 3.
  fs::create_directory(session.dir().path() / "XFILES" / "SUB");
  session.run("");
  const FileList& list = session.modeler.files;
  // ASSERT stops the test here on a wrong count, because the entries below would then mean
  // nothing.
  ASSERT_EQ(list.count, 3);
  // Slot 0 holds the search pattern and is not part of count, so the files take slots 1 to count.
  EXPECT_EQ(list.entries[0], "XFILES\\*.*");
  // Names are padded with blanks to 12 characters, the length of an 8.3 name with its dot, and
  // keep the case they have on disk, as "Mixed.mod" shows.
  EXPECT_EQ(list.entries[1], "ALPHA.MOD   ");
  EXPECT_EQ(list.entries[2], "Mixed.mod   ");
  EXPECT_EQ(list.entries[3], "TWOWAY.MOD  ");
}

TEST(MainMenu, AtMost200FilesAreListed) {
  MenuSession session;
  std::vector<std::string> names;
  // Gives M1000.MOD to M1204.MOD, 205 names of equal length and five more than the list takes.
  for (int i = 0; i < 205; ++i) names.push_back("M" + std::to_string(1000 + i) + ".MOD");
  writeModelFiles(session.dir(), names);
  session.run("");
  EXPECT_EQ(session.modeler.files.count, kMaxFiles);
  // With the pattern in slot 0, the last file sits at index kMaxFiles itself, so the array needs
  // one slot more than the limit. A size of 12 shows that this slot was filled with a padded name.
  EXPECT_EQ(session.modeler.files.entries[kMaxFiles].size(), 12u);
}

// The designer writes PASSIVE.TMP while PASNET.BAT runs: the rescan lists it, the model stays.
TEST(MainMenu, AfterABatchFileXFilesIsScannedAgain) {
  MenuSession session;
  writeModelFiles(session.dir(), {"TWOWAY.MOD"});
  // Start-up scans before this runs, so the file can only get into the list through a second scan
  // after the batch returns. Capturing the session by reference is fine, as the action runs inside
  // session.run.
  session.runner->action = [&] { session.dir().write("XFILES/PASSIVE.TMP", "x"); };
  session.run("c", [](Modeler& modeler) {
    modeler.model.driverCount = 2;
    modeler.model.filePath = "XFILES\\TWOWAY.MOD";
    // With unsaved changes the batch still starts at once: the script has no answer key, yet the
    // runner is called.
    modeler.model.modified = true;
    modeler.model.drivers[2].sensitivityDb = 91;
  });
  EXPECT_EQ(session.runner->names, std::vector<std::string>{"PASNET.BAT"});
  const Modeler& m = session.modeler;
  // Two files are expected now, against one at start-up. The scan takes any extension, so the .TMP
  // file is listed, and it sorts before TWOWAY.MOD.
  ASSERT_EQ(m.files.count, 2);
  EXPECT_EQ(m.files.entries[1], "PASSIVE.TMP ");
  EXPECT_EQ(m.files.entries[2], "TWOWAY.MOD  ");
  // From here on the checks show that the rescan replaces only the list and leaves the path, the
  // unsaved mark and the driver data alone.
  EXPECT_EQ(m.model.driverCount, 2);
  EXPECT_EQ(m.model.filePath, "XFILES\\TWOWAY.MOD");
  EXPECT_TRUE(m.model.modified);
  EXPECT_EQ(m.model.drivers[2].sensitivityDb, 91);
  // Back at the menu, no command is left pending, so the batch is not started a second time.
  EXPECT_EQ(m.lastCommand, 0);
}

// A batch file that cannot run: a framed message (white on red, m; its shadow dark grey, s)
// over the cleared screen until a key, then the menu.
TEST(MainMenu, ABatchFileThatCannotRunShowsAWindow) {
  MenuSession session;
  // The refusal is set before run, since the runner is asked as soon as the menu reads "f".
  session.runner->refuse = true;
  EXPECT_FALSE(session.run("f"));
  // The script ends while the window waits for its key. The frame is the 47-character message plus
  // a blank and a border on both sides, 51 columns in all. The cleared screen behind it is 0x00,
  // unlike the 0x07 of the page after exit.
  EXPECT_TRUE(test_support::screenMatches(session.page(),
                                          {.text = R"(









              ╔═════════════════════════════════════════════════╗
              ║ cannot run SPARE.BAT: No such file or directory ║
              ║                                                 ║
              ║ Press any key to return.                        ║
              ╚═════════════════════════════════════════════════╝
)",
                                           .attributes = R"(









              mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
              mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms
              mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms
              mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms
              mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms
               sssssssssssssssssssssssssssssssssssssssssssssssssss
)",
                                           .legend = {{' ', 0x00}, {'m', 0x4F}, {'s', 0x08}}}));

  // A second session, because the first one stopped in the middle of the window. Here the x closes
  // it, and the full menu must be drawn again over the cleared screen.
  MenuSession after;
  after.runner->refuse = true;
  EXPECT_FALSE(after.run("fx"));
  EXPECT_TRUE(test_support::screenMatches(after.page(), kMenuWithoutModel));
}

}  // namespace
}  // namespace modeler
