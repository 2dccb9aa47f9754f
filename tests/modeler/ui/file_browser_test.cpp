/*
 * Drives the main menu's load, save and delete commands with scripted keys, then checks the
 * screen, the model in memory and the files on disk. A BrowserSession starts the modeler in a
 * temporary folder, lets the test put a model in, and runs the menu until it returns or the script
 * runs out. Running out is the usual way to stop, because it leaves the dialog under test on the
 * page. RefusingWrites sits between the modeler and the host's files, so that failures can be
 * switched on for one session. The helpers turn models and windows into strings that can be
 * compared whole.
 */
#include "modeler/ui/file_browser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modeler/model/model_file.h"
#include "modeler/ui/main_menu.h"
#include "platform/display/headless_backend.h"
#include "platform/display/key_script.h"
#include "tests/support/screen_match.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

// The host's files, except that a write can be made to fail as a full disk or a folder without
// write permission would (the tests run as a user whom permissions do not stop).
struct RefusingWrites : platform::FileLayer {
  platform::Result<std::string> readFile(const std::string& name, std::size_t maxBytes,
                                         platform::FileRole role) override {
    return platform::hostFiles().readFile(name, maxBytes, role);
  }
  platform::Status replaceFile(const std::string& name, std::string_view text,
                               platform::FileRole role) override {
    // The refusal comes before the host is asked, so a refused write leaves the old file byte for
    // byte as it was. With the name XFILES\TEST.MOD and the reason "Permission denied" the text is
    // "XFILES\TEST.MOD: cannot write (Permission denied)"; the tests expect the user interface to
    // add its own closing sentence to that.
    if (!reason.empty()) return platform::failure(name + ": cannot write (" + reason + ")");
    return platform::hostFiles().replaceFile(name, text, role);
  }
  platform::Status removeFile(const std::string& name) override {
    // Removes have a reason of their own, so a test can refuse a delete while writes still go
    // through, and the other way round.
    if (!removeReason.empty())
      return platform::failure(name + ": cannot remove (" + removeReason + ")");
    return platform::hostFiles().removeFile(name);
  }
  platform::Result<std::vector<platform::HostEntry>> listDirectory(
      const std::string& name) override {
    return platform::hostFiles().listDirectory(name);
  }
  std::string reason;        // empty: writes go through
  std::string removeReason;  // empty: removes go through
};

// A modeler in a workspace of its own with an XFILES folder, on scripted keys, started as the
// program starts; `prepare` runs between start-up and the menu, to put a model in (the file
// list is scanned again after it, so that files it writes are listed).
struct BrowserSession {
  // The initialisers rely on the order in which the members are declared: dir_ must exist before
  // in_ takes its path, and backend_ before screen_ is built on it. Moving the declarations would
  // change the order of construction whatever this list says.
  BrowserSession() : in_(dir_.path()), screen_(backend_) {
    fs::create_directories(dir_.path() / "XFILES");
    // The body runs after all members are built, modeler included. So modeler was handed services_
    // before this line put RefusingWrites into it, and the refusal tests count on the modeler
    // finding it there when it reads or writes files.
    services_.files = files;
  }

  // Writes straight into the folder, past the modeler's file layer, so a refusal set on `files`
  // does not stop a test from laying out its starting files.
  void writeModel(const std::string& name, const std::string& text) const {
    dir_.write("XFILES/" + name, text);
  }
  std::string readModel(const std::string& name) const { return dir_.read("XFILES/" + name); }
  bool hasModel(const std::string& name) const { return fs::exists(dir_.path() / "XFILES" / name); }

  // True when the menu ended the program, false when the script ran out first.
  bool run(const std::string& keys, const std::function<void(Modeler&)>& prepare = {}) {
    // EXPECT_TRUE reports a script that does not parse but lets the test go on, so the result is
    // checked again before value() is taken.
    auto parsed = platform::parseKeyScript(keys);
    EXPECT_TRUE(parsed) << keys;
    if (parsed) backend_.addKeys(parsed.value());
    startModeler(modeler);
    // Start-up comes first so that the test's model is put into a modeler that has already been
    // started. The scan that follows happens only when a `prepare` is given; a run without one
    // keeps the list that start-up left.
    if (prepare) {
      prepare(modeler);
      scanModelFiles(modeler);
    }
    // The keys are already queued in the backend, so an empty script is enough to enter the menu
    // and have them read.
    return resume("");
  }
  // More keys for the menu of the same run, without starting again.
  bool resume(const std::string& keys) {
    // New keys are queued before the menu is entered again. The model, the file list and the disk
    // keep what the previous run left, but a dialog that was open when the keys ran out is not
    // resumed: runMainMenu begins afresh.
    auto parsed = platform::parseKeyScript(keys);
    EXPECT_TRUE(parsed) << keys;
    if (parsed) backend_.addKeys(parsed.value());
    try {
      // A return value of 0 counts as the program having ended. Any other value gives false, the
      // same answer as a script that ran out.
      return runMainMenu(modeler) == 0;
    } catch (const platform::KeysExhausted&) {
      // The exception leaves the menu from wherever it was waiting for a key. Nothing here
      // redraws, so page() still shows the question, field or window that was waiting, and that is
      // what most screen checks look at.
      return false;
    }
  }
  const platform::CellPage& page() const { return screen_.page(); }
  // Rows and columns count from 1. On the menu, text(11, 14, 5) covers columns 14 to 18 of row 11
  // and gives "  L  ", with the letter at column 16.
  std::string text(int row, int column, std::size_t length) {
    std::string found(length, ' ');
    // The string goes in already sized, and its length says how many cells are wanted; an empty
    // one would ask for nothing.
    modeler.kit.readScreenText(row, column, found);
    return found;
  }

  // Members are destroyed in reverse order, so modeler goes before the screen, services and
  // backend it was built with, and in_ goes before the folder that dir_ holds.
  test_support::TempDir dir_;
  test_support::InDirectory in_;
  platform::HeadlessBackend backend_;
  platform::Screen screen_;
  platform::Services services_;
  // Kept as a shared pointer beside services_ so that a test can still change the reasons while
  // the session runs, for example to let a second save through after a first one was refused.
  std::shared_ptr<RefusingWrites> files = std::make_shared<RefusingWrites>();
  Modeler modeler{screen_, services_};
};

// Two drivers touching every optional field of the file, for the round trip and as the model
// that must survive a failed load or save.
void putTwoWayModel(SpeakerModel& model) {
  // Drivers are numbered from 1, as in the loops over driverCount below, so drivers[1] and
  // drivers[2] are the two in use. filePath is left alone: callers set it when the model should
  // count as loaded from a file, and leave it empty for one that was never saved.
  model.driverCount = 2;
  DriverParams& woofer = model.drivers[1];
  woofer.description = "Woofer 8 inch";
  woofer.lowCornerHz = 40;
  woofer.lowDamping = 0.35f;
  woofer.highCornerHz = 2000;
  woofer.highDamping = 0.7f;
  woofer.highRolloffOrder = 4;
  woofer.polarity = "N";
  woofer.sensitivityDb = 89;
  woofer.depthInches = 1.5f;
  woofer.crossoverChoice = crossover::kSecondLowpass;
  woofer.components = {8, 0.00125f, 0.0000138f, -1};
  DriverParams& tweeter = model.drivers[2];
  tweeter.description = "Dome tweeter";
  tweeter.polarity = "Y";
  tweeter.sensitivityDb = 91.5f;
  tweeter.depthInches = -0.25f;
  tweeter.stepFrequencyHz = 800;
  tweeter.stepHeightDb = 2.5f;
  model.description = "Two-way sample";
  // The save tests need this mark, since the menu ignores S for a model without changes. It also
  // makes L ask its question first, which is why scripts that load over this model contain a "y".
  model.modified = true;
}

std::string exact(float value) {
  char text[32];
  // "%a" writes the value in hexadecimal, which loses nothing, so two different floats cannot give
  // the same text. std::to_string keeps six decimals and would turn the woofer's 0.0000138 into
  // 0.000014, hiding a change in the later digits. The 32 characters are ample for a sign, the
  // digits and the exponent of a double.
  std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
  return text;
}

// Every field of the drivers in use and the model description, numbers exactly.
std::string summary(const SpeakerModel& model) {
  // Leaves out filePath, modified, referenceLevel and the prepared polynomial, so tests that care
  // about these compare them separately. Drivers above driverCount are left out too: whatever an
  // unused entry holds does not make two models differ.
  std::string s = std::to_string(model.driverCount) + "|" + model.description;
  for (int i = 1; i <= model.driverCount; ++i) {
    const DriverParams& d = model.drivers[i];
    s += "|" + d.description + "," + std::to_string(d.lowCornerHz) + "," + exact(d.lowDamping) +
         "," + std::to_string(d.highCornerHz) + "," + exact(d.highDamping) + "," +
         std::to_string(d.highRolloffOrder) + "," + d.polarity + "," + exact(d.sensitivityDb) +
         "," + exact(d.depthInches) + "," + std::to_string(d.stepFrequencyHz) + "," +
         exact(d.stepHeightDb) + "," + std::to_string(d.crossoverChoice);
    for (float k : d.components) s += "," + exact(k);
  }
  return s;
}

// The lines of a window, between its double-line sides, without the blanks around.
std::vector<std::string> windowLines(const platform::CellPage& page, int firstRow) {
  // Looks for 0xBA, the double vertical side in code page 437. The menu's own frame has single
  // sides (0xB3), so menu rows showing beside or below a window are not taken for window lines.
  std::vector<std::string> lines;
  for (int row = firstRow; row <= 25; ++row) {
    const std::string text = page.rowText(row);
    // The search from both ends takes the outermost sides of the row. With one window across the
    // row these are its own two sides, and anything outside them is ignored.
    const std::size_t left = text.find('\xBA');
    const std::size_t right = text.rfind('\xBA');
    // Rows without a side are passed over, which also drops the top and bottom borders, as they
    // are made of corners and horizontal lines. A single side is no pair, and without this test
    // the length below would wrap round, since right - left - 1 is unsigned.
    if (left == std::string::npos || right == left) continue;
    std::string inside = text.substr(left + 1, right - left - 1);
    // An all-blank line works too: find_first_not_of gives npos and the first erase empties the
    // string, then npos + 1 is 0 and the second erase has nothing left to do. The empty string is
    // still pushed, and windowMessage relies on it as the gap above the prompt.
    inside.erase(0, inside.find_first_not_of(' '));
    inside.erase(inside.find_last_not_of(' ') + 1);
    lines.push_back(inside);
  }
  return lines;
}

// The error window's message, its lines joined again, and whether the window ends with its
// prompt. The window starts at row 10, below any question it is shown over.
std::string windowMessage(const platform::CellPage& page) {
  // The "Are you sure ?" dialog has its bottom border on row 9, so starting at row 10 keeps its
  // double sides out of the lines.
  const std::vector<std::string> lines = windowLines(page, 10);
  // The size is tested first because back() and the line before it need elements to exist. Three
  // lines is the least an error window can have: one of message, an empty one, and the prompt. The
  // text returned otherwise is also what tests compare with when they expect no window.
  if (lines.size() < 3 || lines.back() != "Press any key to return." ||
      !lines[lines.size() - 2].empty())
    return "(no error window)";
  std::string message;
  // The bound leaves out the empty line and the prompt. For a refused delete the lines are "...
  // The model in", "memory is unchanged.", "" and the prompt, so only i = 0 and i = 1 are added,
  // with one blank where the window broke the line.
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) message += (i ? " " : "") + lines[i];
  return message;
}

// Deliberately out of order, with one name in mixed case and one that does not end in .MOD, which
// the list is expected to show as well. Twelve names fill one column of nine and put three in the
// next, so Right has somewhere to go.
const std::vector<std::string> kTwelveFiles = {
    "TWOWAY.MOD", "ZULU.MOD", "ALPHA.MOD",  "Mixed.mod",   "BETA.MOD",     "NORTH.MOD",
    "DELTA.MOD",  "ECHO.MOD", "CENTER.MOD", "PASSIVE.TMP", "THREEWAY.MOD", "SUB.MOD"};

void putTwelveFiles(BrowserSession& session) {
  // " 0 " is a complete model file with a driver count of 0 and no description, enough for a name
  // to be listed and loaded.
  for (const std::string& name : kTwelveFiles) session.writeModel(name, " 0 \r\n");
}

// The browser over the dimmed menu (dark grey, ' '): the red frame (r), the shaded box (s) with
// its labels (l, black on light grey), the blue inside (b), entries light grey on blue (n) with
// the first one highlighted (l), and the loaded file in cyan (c) below the frame. The names are
// sorted without regard to case, nine to a column.
TEST(FileBrowser, ShowsTwelveFilesSortedOverTheDimmedMenu) {
  // The script ends at "l", so the page is caught with the browser waiting for its first key. The
  // whole page is compared, which also covers what must not change outside the frame.
  BrowserSession session;
  putTwelveFiles(session);
  session.run("l", [](Modeler& modeler) {
    modeler.model.driverCount = 1;
    modeler.model.filePath = "XFILES\\TWOWAY.MOD";
  });
  // Each raw string is closed around the version macro; the compiler joins neighbouring literals,
  // so the title and bottom lines follow the macro and need no edit when it changes. A legend
  // value is a text-mode attribute, background in the high digit and foreground in the low one:
  // 0x17 is light grey (7) on blue (1).
  EXPECT_TRUE(test_support::screenMatches(session.page(), {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                                                                              │
│                                                                              │
│                        A Loudspeaker Modeling Program                        │
│                                                                              │
│                    Drivers, crossovers and their response                    │
│                                                                              │
│  ┌────────────────────────────────────────────────────────────────────────┐  │
│  │▒▒▒▌ Highlight the file to be loaded ▐▒▒▒▒▒▒▒▌  12 Models SORTED    ▐▒▒▒│  │
│  │▒                                                                      ▒│  │
│  │▒ ALPHA.MOD     THREEWAY.MOD                                           ▒│  │
│  │▒ BETA.MOD      TWOWAY.MOD                                             ▒│  │
│  │▒ CENTER.MOD    ZULU.MOD                                               ▒│  │
│  │▒ DELTA.MOD                                                            ▒│  │
│  │▒ ECHO.MOD                                                             ▒│  │
│  │▒ Mixed.mod                                                            ▒│  │
│  │▒ NORTH.MOD                                                            ▒│  │
│  │▒ PASSIVE.TMP                                                          ▒│  │
│  │▒ SUB.MOD                                                              ▒│  │
│  │▒                                                                      ▒│  │
│  │▒▒▒▌ Keys: ←↑↓→    <ENTER> to load highlit file    <ESC> to abort ▐▒▒▒▒▒│  │
│  └────────────────────────────────────────────────────────────────────────┘  │
│   Model currently loaded: TWOWAY.MOD                                         │
│                                                                              │
 ZENTRA loudspeaker modeler                                       Version )" ZENTRA_VERSION R"(
)",
                                                           .attributes = R"(







   rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
   rssslllllllllllllllllllllllllllllllllllsssssssllllllllllllllllllllllllsssr
   rsbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbsr
   rsbllllllllllllbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbbnnnnnnnnnnnnbsr
   rsbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbsr
   rsssllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllsssssr
   rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
    ccccccccccccccccccccccccccccccccccccc
)",
                                                           .legend = {{' ', 0x08},
                                                                      {'r', 0x04},
                                                                      {'c', 0x03},
                                                                      {'s', 0x71},
                                                                      {'l', 0x70},
                                                                      {'b', 0x11},
                                                                      {'n', 0x17}}}));
}

// "L" with an unsaved model: the dialog red on light grey (d) with its lines black (k) and blue
// (b) on light grey, and its shadow (s), over the menu.
TEST(FileBrowser, AnUnsavedModelIsAskedForBeforeTheBrowser) {
  // The files matter here, because L is ignored while XFILES is empty and the question would not
  // come up.
  BrowserSession session;
  putTwelveFiles(session);
  // Only `modified` differs in kind from the test above: it is what puts the question between L
  // and the browser.
  session.run("l", [](Modeler& modeler) {
    modeler.model.driverCount = 1;
    modeler.model.modified = true;
  });
  // The shadow recolours the cells under it but keeps their characters. The dialog covers columns
  // 22 to 58, and the last letter of "response" on row 6 falls on column 59, so the expected text
  // has a lone "e" there in attribute 0x08. The pieces of row 9 on both sides of the dialog show
  // that the menu is covered, not cleared.
  EXPECT_TRUE(test_support::screenMatches(session.page(), {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                    ╔═════════╡ Are you sure ? ╞════════╗                     │
│                    ║                                   ║                     │
│                    ║  The current file has NOT been    ║                     │
│                    ║  saved since modified.            ║                     │
│                    ║                                   ║e                    │
│                    ║  Load without saving?  <Y>  <N>   ║                     │
│          ╒═════════║                                   ║════════════╕        │
│          │   !  Cle╚═══════════════════════════════════╝- 40000     │        │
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
                                                           .legend = {{' ', 0x10},
                                                                      {'y', 0x1E},
                                                                      {'t', 0x4F},
                                                                      {'w', 0x1F},
                                                                      {'c', 0x1B},
                                                                      {'k', 0x70},
                                                                      {'h', 0x11},
                                                                      {'d', 0x74},
                                                                      {'b', 0x71},
                                                                      {'s', 0x08}}}));
}

// At the question, N keeps the model and goes back to the menu, Y opens the browser; other
// keys are read again. Once in the browser, Enter loads the highlighted file, Esc leaves, and
// any other key starts the pick again from the first entry.
TEST(FileBrowser, TheQuestionAndThePickerKeys) {
  struct Case {
    std::string keys;
    // Compared with filePath as it stands, so it includes the folder and the spelling of the file
    // on disk.
    std::string loaded;  // filePath afterwards; empty: the model in memory stayed
    bool modified;
    bool browserShown;  // the script ended in the browser
  };
  // The keys follow the sorted list. Two Downs from ALPHA.MOD reach CENTER.MOD, the third entry;
  // Right moves nine entries on to THREEWAY.MOD, the tenth. After "a" the pick starts over, so
  // Enter takes ALPHA.MOD although the highlight had been on CENTER.MOD, and after F1 a single
  // Down reaches BETA.MOD.
  const Case cases[] = {
      {"ln", "", true, false},
      {"lxqn", "", true, false},
      {"ly", "", true, true},  // changes drop only when a model is loaded over them
      {"lxy{Enter}", "XFILES\\ALPHA.MOD", false, false},
      {"ly{Down}{Down}{Enter}", "XFILES\\CENTER.MOD", false, false},
      {"ly{Right}{Enter}", "XFILES\\THREEWAY.MOD", false, false},
      {"ly{Down}{Down}a{Enter}", "XFILES\\ALPHA.MOD", false, false},
      {"ly{Down}{Down}{Home}{Enter}", "XFILES\\ALPHA.MOD", false, false},
      {"ly{Down}{Down}{F1}{Down}{Enter}", "XFILES\\BETA.MOD", false, false},
      {"ly{Down}{Esc}", "", true, false},  // nothing loaded: still unsaved
  };
  for (const Case& c : cases) {
    BrowserSession session;
    putTwelveFiles(session);
    // Replaces the zero-driver file of that name with one holding a single driver. The driver
    // count afterwards then tells the outcomes apart: 3 for the model that stayed, 1 for
    // ALPHA.MOD, 0 for one of the other files.
    session.writeModel("ALPHA.MOD", " 1 \r\n 0 \r\n 0 \r\nN\r\n 90 0 0 \r\n 0 \r\nAlpha\r\n");
    // filePath stays empty here, so an empty filePath afterwards means that nothing was loaded.
    session.run(c.keys, [](Modeler& modeler) {
      modeler.model.driverCount = 3;
      modeler.model.modified = true;
    });
    const SpeakerModel& model = session.modeler.model;
    EXPECT_EQ(model.filePath, c.loaded) << c.keys;
    // Opening the browser must not clear the mark yet: in the cases "ly" and "ly{Down}{Esc}" the
    // model in memory is still the unsaved one.
    EXPECT_EQ(model.modified, c.modified) << c.keys;
    EXPECT_EQ(model.driverCount, c.loaded.empty()                  ? 3
                                 : c.loaded.ends_with("ALPHA.MOD") ? 1
                                                                   : 0)
        << c.keys;
    // Reads the 35 cells of the browser's heading, which begins at column 8 of row 9. 0xDD and
    // 0xDE are the half blocks at its ends in code page 437.
    EXPECT_EQ(session.text(9, 8, 35) == "\xDD Highlight the file to be loaded \xDE", c.browserShown)
        << c.keys;
    // Back at the menu unless the script ended in the browser.
    EXPECT_EQ(session.text(11, 14, 5) == "  L  ", !c.browserShown) << c.keys;
  }
}

TEST(FileBrowser, LoadIsIgnoredWithAnEmptyXFiles) {
  // No `prepare` is given, so the model is empty as well as the folder, and the list is the one
  // from start-up.
  BrowserSession session;
  session.run("l");
  // An ignored key leaves no command behind, and the menu item below is still drawn in its normal
  // form.
  EXPECT_EQ(session.modeler.lastCommand, 0);
  EXPECT_EQ(session.text(11, 14, 5), "  L  ");
}

// Save of a model loaded from TEST.MOD: SAVING over the item (light green, g), the bar white on
// red (t) with the name field white on blue (w) holding TEST.MOD, and the question whether to
// overwrite it. The question comes for every name that is TEST.MOD to the file system: typed
// with blanks around it or in another case, or a file written since the list was last scanned.
TEST(FileBrowser, SavingOverAnExistingFileAsksFirst) {
  // One expected screen serves all cases, so besides the question it fixes what the field shows:
  // however the name was typed, it must read TEST.MOD in capitals, without leading blanks and
  // starting at column 2.
  const test_support::ScreenGolden asked = {.text = R"(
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
│          │ >       SAVING        <         B  Box program           │        │
│          │                                                          │        │
│          │   M  Modify model               F  Free                  │        │
│          │                                                          │        │
│          │   E  Exit to system             *  Delete file           │        │
│          │                                                          │        │
│          │   P  Printer setup              O  Options               │        │
┌──────────────────────────────────────────────────────────────────────────────┐
│TEST.MOD    │ Duplicate file name, OK to continue ?  <Y>  <N>                 │
└──────────────────────────────────────────────────────────────────────────────┘
│           Test model                                                         │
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
y          w ggggggggggggggggggggggg       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
twwwwwwwwwwwwttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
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
                                                       {'g', 0x0A}}};
  struct Case {
    const char* name;
    std::string keys;
    bool writtenAfterScan;  // TEST.MOD appears in XFILES after the list was scanned
  };
  // {A-C} empties the field before a name is typed. Without it the field starts with the name from
  // filePath, so a bare Enter offers TEST.MOD again.
  const Case cases[] = {
      {"the loaded name", "s{Enter}", false},
      {"one leading blank", "s{A-C} test.mod{Enter}", false},
      {"leading blanks, another case", "s{A-C}  Test.Mod{Enter}", false},
      {"blanks on both sides", "s{A-C}   test.mod {Enter}", false},
      {"written since the last scan", "s{Enter}", true},
      {"written since, with a leading blank", "s{A-C} test.mod{Enter}", true},
  };
  for (const Case& c : cases) {
    BrowserSession session;
    if (!c.writtenAfterScan) session.writeModel("TEST.MOD", " 0 \r\n");
    // For a file that appears later the first run gets no keys. It starts the modeler, scans a
    // folder without TEST.MOD and stops at the menu, which leaves the list out of date on purpose.
    session.run(c.writtenAfterScan ? "" : c.keys, [](Modeler& modeler) {
      modeler.model.driverCount = 1;
      modeler.model.filePath = "XFILES\\TEST.MOD";
      modeler.model.description = "Test model";
      modeler.model.modified = true;
    });
    // The file is written after the scan, and resume() does not scan by itself. The question can
    // then only come if the save looks at the folder as well as at the list.
    if (c.writtenAfterScan) {
      session.writeModel("TEST.MOD", " 0 \r\n");
      session.resume(c.keys);
    }
    EXPECT_TRUE(test_support::screenMatches(session.page(), asked)) << c.name;
    // With the question unanswered nothing may have been written yet, so the old content must
    // still be there.
    EXPECT_EQ(session.readModel("TEST.MOD"), " 0 \r\n") << c.name;
  }
}

// The name field's rules, each case from a model loaded from TEST.MOD (or never saved) with
// TEST.MOD in XFILES. {A-C} clears the field; the menu's Caps Lock makes typed letters capitals,
// and the field keeps capitals anyway.
TEST(FileBrowser, TheNameFieldTakesOnlyANewLegalName) {
  // `message` and `field` are compared only for cases that write nothing; for the others the file,
  // filePath and the list are checked instead.
  struct Case {
    const char* name;
    std::string keys;
    bool neverSaved;
    std::string savedAs;  // the file written; empty: nothing written yet
    std::string message;  // row 21 from column 16, as the script leaves it
    std::string field;    // the name field as the script leaves it
  };
  // The messages are compared over 30 cells, so shorter ones are padded to that length and the
  // question is cut to it, giving "Duplicate file name, OK to con". The hint is exactly 30
  // characters long.
  const std::string blank(30, ' ');
  const std::string hint = "< File name must be DOS legal.";
  const std::string question = "Duplicate file name, OK to continue ";
  const std::string illegal = "Illegal name                  ";
  // A successful script has an Enter for the name, a "y" if that name exists, and an Enter to
  // accept the description. A script that stops after the name's Enter shows how the name was
  // judged: the question for an existing name, a refusal for an illegal one. In "N then another
  // name" the second name is new, so no second question comes before the description.
  const Case cases[] = {
      {"Y overwrites", "s{Enter}y{Enter}", false, "TEST.MOD", "", ""},
      {"N edits again", "s{Enter}n", false, "", blank, "TEST.MOD    "},
      {"other keys are read again", "s{Enter}xq", false, "", question.substr(0, 30), ""},
      {"N then another name", "s{Enter}n{A-C}other.mod{Enter}{Enter}", false, "OTHER.MOD", "", ""},
      {"leading blanks are asked about", "s{A-C}  test.mod{Enter}", false, "",
       question.substr(0, 30), "TEST.MOD    "},
      {"and Y overwrites", "s{A-C}  test.mod{Enter}y{Enter}", false, "TEST.MOD", "", ""},
      {"N edits the name without its blanks", "s{A-C} test.mod{Enter}n", false, "", blank,
       "TEST.MOD    "},
      {"a folder of that name is asked about", "s{A-C}sub.mod{Enter}", false, "",
       question.substr(0, 30), "SUB.MOD     "},
      {"the list is asked without regard to case", "s{A-C}old.mod{Enter}", false, "",
       question.substr(0, 30), ""},
      {"two points in one element", "s{A-C}a.b.c{Enter}", false, "", illegal, "A.B.C       "},
      {"leading blanks go with the illegal name", "s{A-C}   a.b.c{Enter}", false, "", illegal,
       "A.B.C       "},
      {"a blank inside", "s{A-C}a b{Enter}", false, "", illegal, "A B         "},
      // The path check passes twelve letters, but the directory search would never list them.
      {"twelve letters without a dot", "s{A-C}abcdefghijkl{Enter}", false, "", illegal,
       "ABCDEFGHIJKL"},
      {"eight and three", "s{A-C}abcdefgh.xyz{Enter}{Enter}", false, "ABCDEFGH.XYZ", "", ""},
      {"nine letters", "s{A-C}abcdefghi{Enter}", false, "", illegal, "ABCDEFGHI   "},
      {"a folder is no name in XFILES", "s{A-C}sub\\x.mod{Enter}", false, "", illegal,
       "SUB\\X.MOD   "},
      {"nor is a drive", "s{A-C}c:x{Enter}", false, "", illegal, "C:X         "},
      {"Esc edits again", "s{Esc}{Esc}", false, "", hint.substr(0, 30), "TEST.MOD    "},
      {"the default name is refused", "s{Enter}", true, "", hint.substr(0, 30), "FILENAME.XXX"},
      {"and must be changed", "s{Enter}{A-C}new.mod{Enter}{Enter}", true, "NEW.MOD", "", ""},
  };
  // Makes sure the case of twelve letters tests what it is meant to. The path check must give -1
  // for this name, the result it has for a path it accepts, so that the refusal expected below has
  // to come from the rule of eight letters and three.
  ASSERT_EQ(screenkit::isLegalPath("ABCDEFGHIJKL"), -1);
  for (const Case& c : cases) {
    BrowserSession session;
    session.writeModel("TEST.MOD", " 0 \r\n");
    // The lower-case spelling matters on a file system that tells case apart. OLD.MOD, as the
    // field makes it, does not exist there, and only a comparison with the list that disregards
    // case brings up the question.
    session.writeModel("old.mod", " 0 \r\n");
    // A folder under a model's name: a save cannot replace it like a file, but the name is taken,
    // so the question is expected for it too.
    fs::create_directory(session.dir_.path() / "XFILES" / "SUB.MOD");
    const bool neverSaved = c.neverSaved;
    session.run(c.keys, [&](Modeler& modeler) {
      // Two drivers and the modified mark: S is accepted, and a file written from this model
      // starts with " 2 " where the ones laid out above start with " 0 ".
      putTwoWayModel(modeler.model);
      if (!neverSaved) modeler.model.filePath = "XFILES\\TEST.MOD";
    });
    const SpeakerModel& model = session.modeler.model;
    if (c.savedAs.empty()) {
      // Holds for each unfinished script: up to the last Enter neither the disk nor the model's
      // unsaved mark may change.
      EXPECT_EQ(session.readModel("TEST.MOD"), " 0 \r\n") << c.name;
      EXPECT_TRUE(model.modified) << c.name;
      EXPECT_EQ(session.text(21, 16, 30), c.message) << c.name;
      // An empty `field` means that the case does not look at the name field, not that the field
      // is expected to be blank.
      if (!c.field.empty()) {
        EXPECT_EQ(session.text(21, 2, 12), c.field) << c.name;
      }
    } else {
      EXPECT_TRUE(session.hasModel(c.savedAs)) << c.name;
      // The first five characters are the line with the driver count. They show that the new model
      // was written, also where TEST.MOD existed already with a count of 0.
      EXPECT_EQ(session.readModel(c.savedAs).substr(0, 5), " 2 \r\n") << c.name;
      EXPECT_EQ(model.filePath, "XFILES\\" + c.savedAs) << c.name;
      EXPECT_FALSE(model.modified) << c.name;
      // The rescan lists the new file.
      int listed = 0;
      // List entries are numbered from 1 and padded to twelve characters, the longest name of
      // eight, a point and three. "NEW.MOD" is compared as those seven letters and five blanks,
      // while "ABCDEFGH.XYZ" fills the entry.
      for (int i = 1; i <= session.modeler.files.count; ++i)
        if (session.modeler.files.entries[i] == (c.savedAs + "            ").substr(0, 12))
          ++listed;
      // Exactly one: none would mean that the list was not scanned after the save, two that an
      // overwritten file was added to the old list again.
      EXPECT_EQ(listed, 1) << c.name;
    }
  }
}

TEST(FileBrowser, SaveIsIgnoredWithoutChanges) {
  BrowserSession session;
  // Two drivers but no modified mark, so it is the mark and not the presence of a model that
  // decides whether S does anything.
  session.run("s", [](Modeler& modeler) { modeler.model.driverCount = 2; });
  EXPECT_EQ(session.modeler.lastCommand, 0);
  EXPECT_EQ(session.text(13, 14, 10), "  S  Save ");
}

// The description field: the default text when the model has none (stored as it is when
// accepted), the model's own otherwise, cut to the field; texts the file could not hold back
// are edited again.
TEST(FileBrowser, TheDescriptionField) {
  struct Case {
    const char* name;
    std::string description;  // the model's before the save
    std::string keys;         // after the name
    std::string stored;       // the model's afterwards; empty: still editing
    std::string field;        // the field's first 40 characters as the script leaves it
  };
  // Five characters more than the field's 65, so the cut shows in the stored text.
  const std::string longText(70, 'd');
  // "Default accepted" and "default shown" differ only in the final Enter. The first stores the
  // default text as the model's description; the second stops with it in the field and nothing
  // saved. The comma and quote cases press Enter too, yet must end in the same unfinished state
  // with the typed text kept.
  const Case cases[] = {
      {"default accepted", "", "{Enter}", "File description text (no commas)", ""},
      {"default shown", "", "", "", "File description text (no commas)       "},
      {"own text kept", "Sealed box", "{Enter}", "Sealed box", ""},
      {"typed over", "", "{A-C}Ported box{Enter}", "Ported box", ""},
      {"a comma edits again", "", "{A-C}a,b{Enter}", "",
       "a,b                                     "},
      {"a leading quote edits again", "", "{A-C}\"q{Enter}", "",
       "\"q                                      "},
      {"Esc edits again", "Sealed box", "{Esc}", "", "Sealed box                              "},
      {"longer than the field is cut", longText, "{Enter}", longText.substr(0, 65), ""},
  };
  for (const Case& c : cases) {
    BrowserSession session;
    const std::string description = c.description;
    // NEW.MOD does not exist, so no question comes between the name and the description, and the
    // keys of the case go straight to the second field.
    session.run("s{A-C}new.mod{Enter}" + c.keys, [&](Modeler& modeler) {
      putTwoWayModel(modeler.model);
      // Replaces the description that putTwoWayModel set; an empty one is what brings up the
      // default text.
      modeler.model.description = description;
    });
    const SpeakerModel& model = session.modeler.model;
    // Still editing means no file yet and no error window either: a text that is not accepted
    // sends the user back to the field, not into a message.
    if (c.stored.empty()) {
      EXPECT_FALSE(session.hasModel("NEW.MOD")) << c.name;
      EXPECT_EQ(windowMessage(session.page()), "(no error window)") << c.name;
      EXPECT_EQ(session.text(21, 15, 40), c.field) << c.name;
      continue;
    }
    EXPECT_EQ(model.description, c.stored) << c.name;
    const std::string file = session.readModel("NEW.MOD");
    // The description is the last line of the file. Looking for the line end before it as well
    // shows that it stands alone on its line, with nothing in front of it.
    EXPECT_TRUE(file.ends_with("\r\n" + c.stored + "\r\n")) << c.name << ": " << file;
  }
}

// Delete with a model: DELETE over the item (blinking light red, e) and the dialog red on light
// grey (d) with black (k) and blue (b) lines and its shadow (s).
TEST(FileBrowser, DeleteAsksFirst) {
  BrowserSession session;
  session.writeModel("TEST.MOD", " 0 \r\n");
  // The model is not marked as modified, which shows that the question does not depend on unsaved
  // changes. The script ends while the question waits, so the file is still there.
  session.run("*", [](Modeler& modeler) {
    modeler.model.driverCount = 1;
    modeler.model.filePath = "XFILES\\TEST.MOD";
    modeler.model.description = "Test model";
  });
  // The menu item is redrawn as DELETE on row 17, while the dialog covers only rows 2 to 9 with
  // its shadow on row 10, so both are visible together. In the attribute 0x8C the top bit makes
  // the text blink and the rest, 0x0C, is light red on black.
  EXPECT_TRUE(test_support::screenMatches(session.page(), {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                    ╔═════════╡ Are you sure ? ╞════════╗                     │
│                    ║                                   ║                     │
│                    ║    You are deleting the loaded    ║                     │
│                    ║    file from MEMORY and DISC      ║                     │
│                    ║                                   ║e                    │
│                    ║      Continue?    <Y>   <N>       ║                     │
│          ╒═════════║                                   ║════════════╕        │
│          │   !  Cle╚═══════════════════════════════════╝- 40000     │        │
│          │                                                          │        │
│          │   L  Load model                 C  Crossover program     │        │
│          │                                                          │        │
│          │   S  Save model                 B  Box program           │        │
│          │                                                          │        │
│          │   M  Modify model               F  Free                  │        │
│          │                                                          │        │
│          │   E  Exit to system           >         DELETE         < │        │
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
y                    dddddkkkkkkkkkkkkkkkkkkkkkkkkkkkkdddds                    y
y                    dddddkkkkkkkkkkkkkkkkkkkkkkkkkkdddddds                    y
y                    ddddddddddddddddddddddddddddddddddddds                    y
y                    dddddddbbbbbbbbbbbbbbbbbbbbbbdddddddds                    y
y          wwwwwwwwwwdddddddddddddddddddddddddddddddddddddswwwwwwwwwwww        y
y          w ckkkccccdddddddddddddddddddddddddddddddddddddscccccchhhh w        y
y          w          sssssssssssssssssssssssssssssssssssss           w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       ckkkcccccccccccccccccccccc w        y
y          w                                                          w        y
y          w ckkkccccccccccccccccccc       eeeeeeeeeeeeeeeeeeeeeeeeee w        y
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
                                                                      {'e', 0x8C}}}));
}

// Y deletes the file and clears everything, also for a model never saved (nothing to delete);
// N keeps both; other keys are read again.
TEST(FileBrowser, DeleteAnswers) {
  // `saved` decides whether filePath names TEST.MOD. The file itself is laid out in each case, so
  // a delete for a model that was never saved can be seen to leave it alone.
  struct Case {
    std::string keys;
    bool saved;  // the model came from TEST.MOD
    bool cleared;
  };
  // "x" and "q" answer neither yes nor no and must be read past: "*xqy" ends like "*y", and "*xn"
  // like "*n".
  const Case cases[] = {
      {"*y", true, true},   {"*xqy", true, true}, {"*n", true, false},
      {"*xn", true, false}, {"*y", false, true},  {"*n", false, false},
  };
  for (const Case& c : cases) {
    BrowserSession session;
    session.writeModel("TEST.MOD", " 0 \r\n");
    session.writeModel("KEEP.MOD", " 0 \r\n");
    const bool saved = c.saved;
    session.run(c.keys, [&](Modeler& modeler) {
      putTwoWayModel(modeler.model);
      if (saved) modeler.model.filePath = "XFILES\\TEST.MOD";
    });
    const std::string label = c.keys + (c.saved ? " saved" : " never saved");
    const Modeler& m = session.modeler;
    EXPECT_EQ(m.model.driverCount, c.cleared ? 0 : 2) << label;
    // Empty either because the model was cleared or because it never had a file.
    EXPECT_EQ(m.model.filePath.empty(), c.cleared || !c.saved) << label;
    EXPECT_EQ(m.model.modified, !c.cleared) << label;
    // The file goes only when Y was pressed and the model came from it. KEEP.MOD must outlast all
    // cases, since it is never the loaded file.
    EXPECT_EQ(session.hasModel("TEST.MOD"), !(c.cleared && c.saved)) << label;
    EXPECT_TRUE(session.hasModel("KEEP.MOD")) << label;
    // Ties the list to the disk: after a real delete it must have been scanned again and hold
    // KEEP.MOD alone, otherwise it still has both.
    EXPECT_EQ(m.files.count, session.hasModel("TEST.MOD") ? 2 : 1) << label;
    EXPECT_EQ(session.text(17, 44, 7), "  *  De") << label;  // the menu again
  }
}

// A delete that cannot be done: the file is read-only, or the system refuses (a read-only
// folder). The window says why over the question; the model, its unsaved mark and the file list
// stay, and the file too. A model without a file (never saved, or its file gone meanwhile) has
// nothing to delete and is cleared without a word.
TEST(FileBrowser, ADeleteThatCannotBeDoneKeepsTheModel) {
  const std::string unchanged = ". The model in memory is unchanged.";
  struct Case {
    const char* name;
    std::string loaded;   // filePath's file; empty: never saved
    bool readOnly;        // TEST.MOD without write permission
    std::string refusal;  // the stand-in's reason for refusing removes
    std::string message;  // empty: cleared without a window
  };
  // The last two cases set a refusal as well, although no window is expected. If the program
  // reported a failed remove for a model without a file on disk, that reason would show up in a
  // window and the case would fail.
  const Case cases[] = {
      {"a read-only file", "TEST.MOD", true, "",
       "XFILES\\TEST.MOD: cannot remove (the file is read-only)" + unchanged},
      {"refused by the system", "TEST.MOD", false, "Permission denied",
       "XFILES\\TEST.MOD: cannot remove (Permission denied)" + unchanged},
      {"never saved", "", false, "Permission denied", ""},
      {"its file gone already", "GONE.MOD", false, "Permission denied", ""},
  };
  for (const Case& c : cases) {
    BrowserSession session;
    session.writeModel("TEST.MOD", " 0 \r\n");
    session.writeModel("KEEP.MOD", " 0 \r\n");
    // On POSIX systems removing a file asks for write permission on its folder, not on the file.
    // The system alone would let this delete through, so the refusal has to come from code that
    // looks at the file's own mode.
    if (c.readOnly)
      fs::permissions(session.dir_.path() / "XFILES" / "TEST.MOD", fs::perms::owner_write,
                      fs::perm_options::remove);
    // Set before the run, and empty for the read-only case, so that the remove there is not
    // refused for this other reason.
    session.files->removeReason = c.refusal;
    SpeakerModel before;
    const std::string loaded = c.loaded;
    session.run("*y", [&](Modeler& modeler) {
      putTwoWayModel(modeler.model);
      modeler.model.description = "Test model";
      if (!loaded.empty()) modeler.model.filePath = "XFILES\\" + loaded;
      // Copied last, after the description and filePath are set, so that it is the state the
      // refused delete must leave behind.
      before = modeler.model;
    });
    const Modeler& m = session.modeler;
    EXPECT_TRUE(session.hasModel("TEST.MOD")) << c.name;
    // Both files stay in each of these cases, also where the model is cleared, because TEST.MOD is
    // then not the file the model came from.
    EXPECT_EQ(m.files.count, 2) << c.name;
    if (c.message.empty()) {
      EXPECT_EQ(windowMessage(session.page()), "(no error window)") << c.name;
      EXPECT_EQ(m.model.driverCount, 0) << c.name;
      EXPECT_FALSE(m.model.modified) << c.name;
      continue;
    }
    EXPECT_EQ(windowMessage(session.page()), c.message) << c.name;
    EXPECT_EQ(summary(m.model), summary(before)) << c.name;
    EXPECT_EQ(m.model.filePath, before.filePath) << c.name;
    EXPECT_TRUE(m.model.modified) << c.name;
    // A key: the menu again, with the model.
    session.resume("x");
    // The first run ended inside the window, and resume() enters the menu anew. What is checked
    // here is that the menu draws itself from the state the refusal left: the normal delete item
    // on row 17 and the model's description on row 23.
    EXPECT_EQ(session.text(17, 44, 7), "  *  De") << c.name;
    EXPECT_EQ(session.text(23, 13, 10), "Test model") << c.name;
    EXPECT_TRUE(m.model.modified) << c.name;
    EXPECT_EQ(m.files.count, 2) << c.name;
  }
}

// The window of a refused delete, white on red (t) with its shadow (s), over the question and
// the menu, the menu as the question left it.
TEST(FileBrowser, ARefusedDeleteShowsWhyOverTheQuestion) {
  BrowserSession session;
  session.writeModel("TEST.MOD", " 0 \r\n");
  // Owner write permission is all that is taken away; the file can still be read and is still
  // listed.
  fs::permissions(session.dir_.path() / "XFILES" / "TEST.MOD", fs::perms::owner_write,
                  fs::perm_options::remove);
  session.run("*y", [](Modeler& modeler) {
    modeler.model.driverCount = 1;
    modeler.model.filePath = "XFILES\\TEST.MOD";
    modeler.model.description = "Test model";
  });
  // The message needs 68 columns up to "The model in", exactly the width between the window's
  // blank margins, so "memory" starts the second line. The window takes rows 10 to 15 and its
  // shadow row 16. The dialog above keeps its colours but loses its own shadow on row 10 to the
  // window's top border.
  EXPECT_TRUE(test_support::screenMatches(session.page(), {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                    ╔═════════╡ Are you sure ? ╞════════╗                     │
│                    ║                                   ║                     │
│                    ║    You are deleting the loaded    ║                     │
│                    ║    file from MEMORY and DISC      ║                     │
│                    ║                                   ║e                    │
│                    ║      Continue?    <Y>   <N>       ║                     │
│          ╒═════════║                                   ║════════════╕        │
│          │   !  Cle╚═══════════════════════════════════╝- 40000     │        │
│   ╔══════════════════════════════════════════════════════════════════════╗   │
│   ║ XFILES\TEST.MOD: cannot remove (the file is read-only). The model in ║   │
│   ║ memory is unchanged.                                                 ║   │
│   ║                                                                      ║   │
│   ║ Press any key to return.                                             ║   │
│   ╚══════════════════════════════════════════════════════════════════════╝   │
│          │                                                          │        │
│          │   E  Exit to system           >         DELETE         < │        │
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
y                    dddddkkkkkkkkkkkkkkkkkkkkkkkkkkkkdddds                    y
y                    dddddkkkkkkkkkkkkkkkkkkkkkkkkkkdddddds                    y
y                    ddddddddddddddddddddddddddddddddddddds                    y
y                    dddddddbbbbbbbbbbbbbbbbbbbbbbdddddddds                    y
y          wwwwwwwwwwdddddddddddddddddddddddddddddddddddddswwwwwwwwwwww        y
y          w ckkkccccdddddddddddddddddddddddddddddddddddddscccccchhhh w        y
y   tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt   y
y   tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttts  y
y   tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttts  y
y   tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttts  y
y   tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttts  y
y   tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttts  y
y    ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss  y
y          w ckkkccccccccccccccccccc       eeeeeeeeeeeeeeeeeeeeeeeeee w        y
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
                                                                      {'e', 0x8C}}}));
}

TEST(FileBrowser, DeleteIsIgnoredWithoutDrivers) {
  BrowserSession session;
  // A filePath alone is not enough: with a driver count of 0 the key is ignored, so no question
  // appears.
  session.run("*", [](Modeler& modeler) { modeler.model.filePath = "XFILES\\TEST.MOD"; });
  EXPECT_EQ(session.modeler.lastCommand, 0);
}

// Save, clear, load back: the same model.
TEST(FileBrowser, ASavedModelLoadsBackTheSame) {
  BrowserSession session;
  SpeakerModel before;
  // One script does it all: save as ROUND.MOD, accept the description, clear with "!", then load.
  // The save has reset the modified mark, so the script needs no answers on the way, and ROUND.MOD
  // is the only file in the folder, so Enter on the first entry picks it.
  session.run("s{A-C}round.mod{Enter}{Enter}!l{Enter}", [&](Modeler& modeler) {
    putTwoWayModel(modeler.model);
    // The copy is taken before the menu runs, as "!" will wipe the model that it is compared with.
    before = modeler.model;
  });
  const SpeakerModel& after = session.modeler.model;
  EXPECT_EQ(summary(after), summary(before));
  EXPECT_EQ(after.filePath, "XFILES\\ROUND.MOD");
  EXPECT_FALSE(after.modified);
  // 91.5 is the tweeter's sensitivity, the higher of the two. Both numbers and their sum, 92.75,
  // are exact in binary, so an exact comparison is right here.
  EXPECT_EQ(after.referenceLevel, 91.5f + 1.25f);
  // The networks are prepared again on the way in.
  DriverParams woofer = before.drivers[1];
  prepareNetwork(woofer);
  EXPECT_EQ(after.drivers[1].polynomial.gain, woofer.polynomial.gain);
  EXPECT_EQ(after.drivers[1].polynomial.denominatorCoeffs, woofer.polynomial.denominatorCoeffs);
}

// A file that cannot be read: the window names it and what is wrong; after a key the menu is
// back with the model as it was, unsaved as it was.
TEST(FileBrowser, AModelFileThatCannotBeReadIsReported) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::string unchanged = ". The model in memory is unchanged.";
  // Items are counted through the whole file from 1, the driver count being the first. In the
  // second case " 1 " and " 40 " are items 1 and 2, so "abc" is item 3. The last file is 2 MiB of
  // blanks, twice the limit, and is refused for its size before its content matters.
  const Case cases[] = {
      {"too many drivers", " 12 \r\n",
       "XFILES\\BAD.MOD: item 1: driver count must be 0 to 9, found 12" + unchanged},
      {"text for a number", " 1 \r\n 40 \r\n abc \r\n",
       "XFILES\\BAD.MOD: item 3: expected a number, found \"abc\"" + unchanged},
      {"ends early", " 1 \r\n 0 \r\n",
       "XFILES\\BAD.MOD: item 3: the file ends where a number belongs" + unchanged},
      {"too large", std::string(std::size_t(1) << 21, ' '),
       "XFILES\\BAD.MOD: cannot read (larger than 1 MiB)" + unchanged},
  };
  for (const Case& c : cases) {
    // Each case runs twice because the page shows only one state: the first script stops at the
    // window, the second has one more key that closes it and stops at the menu.
    for (const bool answered : {false, true}) {
      BrowserSession session;
      session.writeModel("BAD.MOD", c.text);
      SpeakerModel before;
      // The "y" is needed since the model is unsaved, and Enter takes BAD.MOD, the only file. By
      // then the user has agreed to drop the changes, but a load that fails must not use that
      // permission.
      session.run(answered ? "ly{Enter}x" : "ly{Enter}", [&](Modeler& modeler) {
        putTwoWayModel(modeler.model);
        modeler.model.filePath = "XFILES\\TWOWAY.MOD";
        before = modeler.model;
      });
      const SpeakerModel& model = session.modeler.model;
      // A load may fail after reading several items, as in the cases that stop at item 3. The
      // comparison shows that none of the values read by then have reached the model in memory.
      EXPECT_EQ(summary(model), summary(before)) << c.name;
      EXPECT_EQ(model.filePath, "XFILES\\TWOWAY.MOD") << c.name;
      EXPECT_TRUE(model.modified) << c.name;
      if (!answered) {
        EXPECT_EQ(windowMessage(session.page()), c.message) << c.name;
        // Row 11 is the first line inside the window, whose top border is on row 10.
        EXPECT_EQ(session.page().cell(11, 8).attribute, 0x4F) << c.name;  // white on red
      } else {
        EXPECT_EQ(session.text(23, 13, 14), "Two-way sample") << c.name;  // the menu again
      }
    }
  }
}

// A save that cannot be written: the window says why; the old file, filePath and modified stay
// as they were, and the next try goes through.
TEST(FileBrowser, ASaveThatCannotBeWrittenIsReported) {
  struct Case {
    const char* name;
    std::string keys;
    bool removeXFiles;
    std::string reason;  // the stand-in's refusal; empty: the real file system's
    std::string message;
    // The name that the second try must end up under, in capitals as the field makes it.
    std::string savedAs;  // by the second try
  };
  const std::string unsaved = ". The model is not saved.";
  // The first case leaves `reason` empty, so the write goes to the host and fails because the
  // folder is gone; its message says "cannot create". The other two are refused by RefusingWrites,
  // whose message says "cannot write".
  const Case cases[] = {
      {"no XFILES", "s{A-C}new.mod{Enter}{Enter}", true, "",
       "XFILES\\NEW.MOD: cannot create (No such file or directory)" + unsaved, "NEW.MOD"},
      {"disk full, over the old file", "s{Enter}y{Enter}", false, "No space left on device",
       "XFILES\\TEST.MOD: cannot write (No space left on device)" + unsaved, "TEST.MOD"},
      {"no permission, under a new name", "s{A-C}other.mod{Enter}{Enter}", false,
       "Permission denied", "XFILES\\OTHER.MOD: cannot write (Permission denied)" + unsaved,
       "OTHER.MOD"},
  };
  for (const Case& c : cases) {
    BrowserSession session;
    // A file with one driver, so that it can be told from the saved model, whose first line is " 2
    // ".
    const std::string old = " 1 \r\n 0 \r\n 0 \r\nN\r\n 90 0 0 \r\n 0 \r\n";
    session.writeModel("TEST.MOD", old);
    // Done before start-up, so the session never sees the folder: the failure is already waiting
    // when the name and description have been accepted.
    if (c.removeXFiles) fs::remove_all(session.dir_.path() / "XFILES");
    session.files->reason = c.reason;
    SpeakerModel before;
    session.run(c.keys, [&](Modeler& modeler) {
      putTwoWayModel(modeler.model);
      modeler.model.filePath = "XFILES\\TEST.MOD";
      before = modeler.model;
    });
    EXPECT_EQ(windowMessage(session.page()), c.message) << c.name;
    const SpeakerModel& model = session.modeler.model;
    // The new name must not be adopted by a failed save. After failing to write OTHER.MOD the
    // model still belongs to TEST.MOD and still counts as unsaved.
    EXPECT_EQ(model.filePath, "XFILES\\TEST.MOD") << c.name;
    EXPECT_TRUE(model.modified) << c.name;
    EXPECT_EQ(summary(model), summary(before)) << c.name;
    // Without XFILES there is no old file to read, so this check is left to the cases that kept
    // the folder.
    if (!c.removeXFiles) {
      EXPECT_EQ(session.readModel("TEST.MOD"), old) << c.name;
    }

    // A key back to the menu, and the same save again once the folder takes it.
    BrowserSession again;
    // A second session goes through the same failure, because the first one was stopped at its
    // window and can no longer show what a key does there.
    again.writeModel("TEST.MOD", old);
    if (c.removeXFiles) fs::remove_all(again.dir_.path() / "XFILES");
    again.files->reason = c.reason;
    // The added "x" closes the window; then the script runs out at the menu.
    again.run(c.keys + "x", [&](Modeler& modeler) {
      putTwoWayModel(modeler.model);
      modeler.model.filePath = "XFILES\\TEST.MOD";
    });
    EXPECT_EQ(again.text(13, 14, 10), "  S  Save ") << c.name;  // the menu, not the save bar
    // Lifts the refusal in the running session. Creating the folder as well does no harm where it
    // still exists, so one path serves all cases.
    again.files->reason.clear();
    fs::create_directories(again.dir_.path() / "XFILES");
    // The same keys work a second time only because the failure changed nothing: in the disk-full
    // case the field offers TEST.MOD again and the file still exists, so the question comes again
    // and the "y" is used.
    again.backend_.addKeys(platform::parseKeyScript(c.keys).value());
    try {
      runMainMenu(again.modeler);
    } catch (const platform::KeysExhausted&) {
    }
    // Now that the write went through, the three things that had to stay put all change together:
    // the mark, filePath and the content of the file.
    EXPECT_FALSE(again.modeler.model.modified) << c.name;
    EXPECT_EQ(again.modeler.model.filePath, "XFILES\\" + c.savedAs) << c.name;
    EXPECT_EQ(again.readModel(c.savedAs).substr(0, 5), " 2 \r\n") << c.name;
  }
}

// Past 200 files the list holds the first 200 in sorted order (without regard to case, unlike
// the directory's own order), and the browser says how many it left out; a name beyond the list
// is still known to exist when saving over it.
void put205Files(const BrowserSession& session) {
  // Gives M1000.MOD to M1199.MOD; starting at 1000 keeps the numbers equally long, so sorting by
  // letters is also sorting by number.
  for (int i = 0; i < 200; ++i)
    session.writeModel("M" + std::to_string(1000 + i) + ".MOD", " 0 \r\n");
  // The names in small letters are what tells the two orders apart. By character code "a" comes
  // after "M", and a list cut at 200 in that order would drop these five; sorted without regard to
  // case they come first.
  for (int i = 0; i < 5; ++i) session.writeModel("a" + std::to_string(100 + i) + ".mod", " 0 \r\n");
}

TEST(FileBrowser, MoreThan200FilesAreListedUpTo200) {
  BrowserSession session;
  put205Files(session);
  // No unsaved mark, so the browser opens at once and its heading and bottom line can be read.
  session.run("l", [](Modeler& modeler) { modeler.model.driverCount = 1; });
  const FileList& list = session.modeler.files;
  EXPECT_EQ(list.count, 200);
  EXPECT_EQ(list.omitted, 5);
  EXPECT_EQ(list.entries[1], "a100.mod    ");
  EXPECT_EQ(list.entries[6], "M1000.MOD   ");
  // Entries 1 to 5 are a100 to a104 and entry 6 is M1000, so entry n is M(994 + n) from there on,
  // and entry 200 is M1194. The five left out are M1195 to M1199.
  EXPECT_EQ(list.entries[200], "M1194.MOD   ");
  EXPECT_EQ(session.text(9, 50, 25), "\xDD  200 Models SORTED    \xDE");
  EXPECT_EQ(session.text(22, 8, 51), "\xDD 5 more in XFILES not listed: the list holds 200 \xDE");

  // A second session, since the first one stopped in the browser and had no changes to save.
  BrowserSession saving;
  put205Files(saving);
  // M1199.MOD is among the five that are not listed, so the question shows that the folder itself
  // was asked. The name is typed in small letters, and the field's capitals give the spelling that
  // is on disk.
  saving.run("s{A-C}m1199.mod{Enter}", [](Modeler& modeler) { putTwoWayModel(modeler.model); });
  EXPECT_EQ(saving.text(21, 16, 20), "Duplicate file name,");
}

// A loaded description longer than the field is cut to it, and the save offers what was kept.
TEST(FileBrowser, ALongDescriptionInAFileIsCutToTheField) {
  BrowserSession session;
  // The file is written directly, as a save through the field could not produce a description of
  // 70 characters.
  const std::string longText(70, 'x');
  session.writeModel("LONG.MOD", " 0 \r\n" + longText + "\r\n");
  // The empty function is passed for its side effect: run() scans the folder again after it. The
  // model is empty and unchanged, so Enter loads the file without a question.
  session.run("l{Enter}", [](Modeler&) {});
  EXPECT_EQ(session.modeler.model.description, longText.substr(0, 65));

  BrowserSession saving;
  saving.writeModel("LONG.MOD", " 0 \r\n" + longText + "\r\n");
  saving.run("l{Enter}", [](Modeler&) {});
  // A load leaves the model unmodified and S would be ignored, so the mark is set by hand. No
  // driver is needed: unlike a delete, a save of this model with a driver count of 0 is accepted.
  saving.modeler.model.modified = true;
  // The name field offers LONG.MOD, which exists, so Enter brings up the question and "y" leads on
  // to the description field, where the script stops before anything is written.
  saving.backend_.addKeys(platform::parseKeyScript("s{Enter}y").value());
  try {
    runMainMenu(saving.modeler);
  } catch (const platform::KeysExhausted&) {
  }
  // One cell more than the field is read: the 65 characters take columns 15 to 79, and column 80
  // must still be the bar's side, 0xB3. A longer text would have run over it.
  EXPECT_EQ(saving.text(21, 15, 66), longText.substr(0, 65) + "\xB3");
}

}  // namespace
}  // namespace modeler
