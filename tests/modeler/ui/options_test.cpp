/*
 * Drives the modeler's main menu with scripted keys and checks the options box and the printer
 * setup dialog by what they leave behind: settings, screen cells and the printer file. A Session
 * binds a headless screen, the host's files and a modeler to a directory; its run() feeds the
 * keys, starts the modeler and stops where the script runs out, so a test can look at a box or
 * window still waiting for a key. Screen rows and columns count from 1. Tests that need a restart
 * make a second Session on the same directory, since the file there is what carries over. The last
 * test leaves the screen out and passes printer lines through the writer and the reader directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "modeler/model/printer_settings.h"
#include "modeler/ui/main_menu.h"
#include "platform/display/headless_backend.h"
#include "platform/display/key_script.h"
#include "platform/session/session.h"
#include "tests/support/screen_match.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

// A modeler started in `dir` on scripted keys, run until it exits or the script is used up.
struct Session {
  // The members are built before this body runs, so services_.files is set only after modeler has
  // been constructed with services_. The shared_ptr uses the aliasing form with an empty owner: it
  // points at the object hostFiles() returns but never deletes it.
  explicit Session(const fs::path& dir) : in_(dir), screen_(backend_) {
    services_.files = std::shared_ptr<platform::FileLayer>(std::shared_ptr<platform::FileLayer>(),
                                                           &platform::hostFiles());
  }

  // Queues the keys, starts the modeler, then runs the menu until it returns or asks for a key the
  // script no longer has. KeysExhausted is therefore a normal end and leaves the page as it was at
  // that moment. startModeler stands outside the try, so a key read during the start with an empty
  // script would fail the test.
  void run(const std::string& keys) {
    auto parsed = platform::parseKeyScript(keys);
    // An unreadable script fails the test but does not stop it; the check below keeps value() from
    // being called on the failed result, and the menu then runs without keys.
    EXPECT_TRUE(parsed) << keys;
    if (parsed) backend_.addKeys(parsed.value());
    startModeler(modeler);
    try {
      runMainMenu(modeler);
    } catch (const platform::KeysExhausted&) {
    }
  }
  const platform::CellPage& page() const { return screen_.page(); }
  // The length of the string tells readScreenText how many cells to read, so it must be sized
  // before the call.
  std::string text(int row, int column, int width) {
    std::string text(width, ' ');
    modeler.kit.readScreenText(row, column, text);
    return text;
  }
  int attribute(int row, int column) const { return page().cell(row, column).attribute; }
  // Searches the dump of the whole page, so it shows that the words are on the screen but not
  // where. Tests that care about the place use text().
  bool shows(const std::string& words) const {
    return platform::textDump(page()).find(words) != std::string::npos;
  }

  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse. screen_ needs backend_, and modeler needs screen_ and services_, so each must stay
  // below what it is built from; in_ comes first and so outlasts the others.
  test_support::InDirectory in_;
  platform::HeadlessBackend backend_;
  platform::Screen screen_;
  platform::Services services_;
  Modeler modeler{screen_, services_};
};

// The box over the menu after "I": the box and its title white on red (r), the item lines light
// grey on blue (i) with their key marks black on light grey (k), the lit DR and the resolution
// yellow on blue (l), the INTERP mark white on blue (m).
TEST(OptionsBox, ShowsItsItemsWithTheInterpMark) {
  test_support::TempDir dir;
  Session session(dir.path());
  // No key follows the i, so the run stops at the box's own prompt with the box still drawn and
  // INTERP just switched on.
  session.run("oi");
  // The second picture holds one letter per cell, which the legend turns into an attribute byte:
  // background in the high hex digit, foreground in the low one. So l is 0x1E, yellow on blue, the
  // same value the tests below write as decimal 30. ZENTRA_VERSION is joined in between the raw
  // strings as an adjacent literal.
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
│          │                              ┌──────────────────────────┐│        │
│          │   L  Load model              │  T  Toggle Q/DR   INTERP ││        │
│          │                              │                          ││        │
│          │   S  Save model              │  R  Resolution    LOW    ││        │
│          │                              │                          ││        │
│          │   M  Modify model            │  F  Frequency range      ││        │
│          │                              │                          ││        │
│          │   E  Exit to system          │                          ││        │
│          │                              └──────────────────────────┘│        │
│          │   P  Printer setup                     OPTIONS     <ESC> │        │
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
y          w                              rrrrrrrrrrrrrrrrrrrrrrrrrrrrw        y
y          w ckkkccccccccccccccccccc      rikkkiiiiiiiiiilliiimmmmmmirw        y
y          w                              rrrrrrrrrrrrrrrrrrrrrrrrrrrrw        y
y          w ckkkccccccccccccccccccc      rikkkiiiiiiiiiiiiiiilllliiirw        y
y          w                              rrrrrrrrrrrrrrrrrrrrrrrrrrrrw        y
y          w ckkkccccccccccccccccccc      rikkkiiiiiiiiiiiiiiiiiiiiiirw        y
y          w                              rrrrrrrrrrrrrrrrrrrrrrrrrrrrw        y
y          w ckkkccccccccccccccccccc      rrrrrrrrrrrrrrrrrrrrrrrrrrrrw        y
y          w                              rrrrrrrrrrrrrrrrrrrrrrrrrrrrw        y
y          w ckkkccccccccccccccccccc      rrrrrrrrrrrrrrrrrrrrrrrrrrrrw        y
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
                                                                      {'r', 0x4F},
                                                                      {'i', 0x17},
                                                                      {'l', 0x1E},
                                                                      {'m', 0x1F}}}));
}

// Esc at the key prompt is taken alone, with no further key: the menu is back as it was drawn.
TEST(OptionsBox, ALoneEscLeavesAtOnce) {
  test_support::TempDir dir;
  Session plain(dir.path());
  // An empty script stops at the menu's first key read, which gives the untouched menu to compare
  // with.
  plain.run("");
  Session escaped(dir.path());
  // Nothing follows Esc in the script. If the prompt waited for a second key, the run would end
  // there with the box still on the screen, and the dumps below would differ.
  escaped.run("o{Esc}");
  EXPECT_EQ(platform::textDump(escaped.page()), platform::textDump(plain.page()));
  EXPECT_EQ(platform::attributeDump(escaped.page()), platform::attributeDump(plain.page()));
}

// T, I and R in either case, as they arrive with Caps Lock on or off; each redraw lights the
// letters of the current damping display.
TEST(OptionsBox, TogglesAndStepsTheSettings) {
  struct Case {
    std::string keys;
    bool qMode;
    bool interpolate;
    Resolution resolution;
  };
  constexpr Resolution kLow = Resolution::kLow, kMed = Resolution::kMed, kHigh = Resolution::kHigh;
  const Case cases[] = {
      {"ot", true, false, kLow},  {"oT", true, false, kLow},      {"ott", false, false, kLow},
      {"oi", false, true, kLow},  {"oI", false, true, kLow},      {"oii", false, false, kLow},
      {"or", false, false, kMed}, {"orR", false, false, kHigh},   {"orrr", false, false, kLow},
      {"otix", true, true, kLow}, {"o{F1}7", false, false, kLow},
  };
  for (const Case& c : cases) {
    // A new directory and session for each case, so that every script starts from the default
    // settings.
    test_support::TempDir dir;
    Session session(dir.path());
    session.run(c.keys);
    const ModelerSettings& settings = session.modeler.settings;
    EXPECT_EQ(settings.qMode, c.qMode) << c.keys;
    EXPECT_EQ(settings.interpolate, c.interpolate) << c.keys;
    EXPECT_EQ(settings.resolution, c.resolution) << c.keys;
    // The item text is still there, which shows that the box stayed open after the keys, even
    // after one it does not know.
    EXPECT_EQ(session.text(11, 49, 11), "Toggle Q/DR") << c.keys;
    const bool q = c.qMode;
    // Column 56 holds the Q, 58 and 59 the D and R. Attribute 30 (0x1E) is the lit yellow and 23
    // (0x17) the plain light grey, both on blue, so exactly one side of the slash is lit.
    EXPECT_EQ(session.attribute(11, 56), q ? 30 : 23) << c.keys;
    EXPECT_EQ(session.attribute(11, 58), q ? 23 : 30) << c.keys;
    EXPECT_EQ(session.attribute(11, 59), q ? 23 : 30) << c.keys;
    EXPECT_EQ(session.text(11, 63, 6), c.interpolate ? "INTERP" : "      ") << c.keys;
    // The names are padded to the four cells of HIGH. In orrr the display goes from HIGH back to
    // LOW, and a redraw without the blank would leave LOWH.
    const char* shown = c.resolution == kLow ? "LOW " : c.resolution == kMed ? "MED " : "HIGH";
    EXPECT_EQ(session.text(13, 63, 4), shown) << c.keys;
  }
}

// Leaves the box with Esc and reads the menu's own status text, which has to be drawn again with
// the changed settings.
TEST(OptionsBox, TheMenuShowsTheNewStatus) {
  struct Case {
    std::string keys;
    std::string status;  // row 9 from column 46
  };
  // Each status is 20 cells wide. In the last case the high limit shrinks from 40000 to 1000, so
  // the expected text ends in a blank: it checks that the old fifth digit is gone. {A-c} goes
  // before the digits so that they replace the number shown.
  const Case cases[] = {
      {"o{Esc}", "DR/ LOW / 11 - 40000"},
      {"ot{Esc}", "Q / LOW / 11 - 40000"},
      {"orr{Esc}", "DR/ HIGH/ 11 - 40000"},
      {"of{A-c}20{Enter}{A-c}1000{Enter}{Esc}", "DR/ LOW / 20 - 1000 "},
  };
  for (const Case& c : cases) {
    test_support::TempDir dir;
    Session session(dir.path());
    session.run(c.keys);
    EXPECT_EQ(session.text(9, 46, 20), c.status) << c.keys;
    // Row 10, column 43 is the upper left corner of the box while it is open.
    EXPECT_EQ(session.text(10, 43, 1), " ") << c.keys;  // the box is gone
  }
}

// Ranges that are taken, the box left with Esc. A low limit is stored 0.00001 above what was
// typed.
TEST(OptionsBox, AcceptsAFrequencyRange) {
  struct Case {
    const char* name;
    std::string keys;  // after "of"
    float low;
    float high;
  };
  // The low limit is refused at 10 and taken at 11; the high limit is taken at 40000, refused at
  // 40001, and must lie above the low one, so after 20 a second 20 is refused and 21 taken. With
  // Enter alone the low field stores the 11 it shows, not the 11.52001 a new Modeler holds. Tab
  // and Up drop what was typed: 30 and 50 are lost, 40 and 60 kept. The x after 40000 closes the
  // window that explains the refusal.
  const Case cases[] = {
      {"low 20", "{A-c}20{Enter}{A-c}1000{Enter}", 20.00001f, 1000},
      {"low 10 refused, 11 taken", "{A-c}10{Enter}{A-c}11{Enter}{A-c}1000{Enter}", 11.00001f, 1000},
      {"high 40000", "{A-c}20{Enter}{A-c}40000{Enter}", 20.00001f, 40000},
      {"low 39999, high 40000", "{A-c}39999{Enter}{Enter}", 39999.00001f, 40000},
      {"low kept as shown", "{Enter}{Enter}", 11.00001f, 40000},
      {"high 40001 refused", "{A-c}20{Enter}{A-c}40001{Enter}{A-c}500{Enter}", 20.00001f, 500},
      {"high equal to low refused", "{A-c}20{Enter}{A-c}20{Enter}{A-c}21{Enter}", 20.00001f, 21},
      {"low 40000 refused, then 100", "{A-c}40000{Enter}x{A-c}100{Enter}{A-c}200{Enter}",
       100.00001f, 200},
      {"a typed end restarts", "{A-c}30{Tab}{A-c}40{Enter}{A-c}50{Up}{A-c}60{Enter}", 40.00001f,
       60},
      {"two ranges in a row", "{A-c}30{Enter}{A-c}60{Enter}f{A-c}70{Enter}{A-c}80{Enter}",
       70.00001f, 80},
  };
  for (const Case& c : cases) {
    test_support::TempDir dir;
    Session session(dir.path());
    session.run("of" + c.keys + "{Esc}");
    // The comparison is exact, so the expected numbers must be written as the same floats. Near
    // 39999 neighbouring floats are about 0.004 apart, so 39999.00001f is simply 39999 there,
    // while at 20 the added 0.00001 survives.
    EXPECT_EQ(session.modeler.settings.lowLimitHz, c.low) << c.name;
    EXPECT_EQ(session.modeler.settings.highLimitHz, c.high) << c.name;
    EXPECT_EQ(session.text(19, 44, 12), "  O  Options") << c.name;  // back at the menu
  }
}

// Refused entries start their field again, showing the stored value; the script ends inside the
// field that is being edited again.
TEST(OptionsBox, RefusedLimitsStartTheFieldAgain) {
  struct Case {
    const char* name;
    std::string keys;  // after "of"
    int column;        // of the field being edited
    std::string field;
  };
  // The first cell of a field is for the sign. A typed -5 is stored as -4.99999 and shown without
  // its fraction, hence -4, while 10.00001 still shows 10. 9E99 is beyond a float and shows as six
  // nines, filling the field. After Tab the typed 20 was never stored, so the old 11 returns. The
  // second case is no refusal: 11 is taken, and the high field at column 63 opens with 40000.
  const Case cases[] = {
      {"low 10", "{A-c}10{Enter}", 49, " 10    "},
      {"low -5", "{A-c}-5{Enter}", 49, "-4     "},
      {"low 11 goes on to the high field", "{A-c}11{Enter}", 63, " 40000 "},
      {"any other key than Enter", "{A-c}20{Tab}", 49, " 11    "},
      {"low 40000 after the window", "{A-c}40000{Enter}x", 49, " 40000 "},
      {"low 9E99 after the window", "{A-c}9E99{Enter}x", 49, " 999999"},
      {"high 40001", "{A-c}20{Enter}{A-c}40001{Enter}", 63, " 40001 "},
      {"high equal to low", "{A-c}20{Enter}{A-c}20{Enter}", 63, " 20    "},
      {"high below low", "{A-c}20{Enter}{A-c}19{Enter}", 63, " 19    "},
  };
  for (const Case& c : cases) {
    test_support::TempDir dir;
    Session session(dir.path());
    session.run("of" + c.keys);
    EXPECT_EQ(session.page().cursorRow, 17) << c.name;
    // The cursor on the first cell of the field shows that editing has started afresh, not that it
    // goes on behind the typed digits.
    EXPECT_EQ(session.page().cursorColumn, c.column) << c.name;
    EXPECT_EQ(session.text(17, c.column, 7), c.field) << c.name;
    EXPECT_EQ(session.text(17, 45, 3), "LOW") << c.name;
    EXPECT_EQ(session.text(17, 58, 4), "HIGH") << c.name;
    // 78 is 0x4E, yellow on red.
    EXPECT_EQ(session.attribute(17, 45), 78) << c.name;
  }
}

// No high limit could be above a low one of 40000, so the low field says so and starts again.
TEST(OptionsBox, ALowLimitWithNoRoomAboveItIsExplained) {
  test_support::TempDir dir;
  Session session(dir.path());
  // The script stops right after Enter, while the window waits for a key. The cases above that
  // have an x after 40000 go one key further and find the field open again.
  session.run("of{A-c}40000{Enter}");
  EXPECT_TRUE(session.shows("The low limit must be below 40000 Hz"))
      << platform::textDump(session.page());
  EXPECT_TRUE(session.shows("Press any key to return."));
}

// The dialog after port key 2: black on cyan (d) with the prompt and the key line white on cyan
// (p), the kinds blue on cyan (b), the shadow (s) over the menu.
TEST(PrinterSetup, DrawsTheKindChoiceAfterThePort) {
  test_support::TempDir dir;
  Session session(dir.path());
  // The 2 is taken as the port without Enter, so the run stops at the question for the kind.
  session.run("p2");
  // The shadow lies one row below and one column to the right of the dialog and changes only
  // attributes. On row 9 it falls on column 57, the second 1 of the low limit 11, which therefore
  // stays readable beside the frame.
  EXPECT_TRUE(test_support::screenMatches(session.page(), {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(
│                  ╔═══════════════════════════════════╗                       │
│                  ║     Printer port (1, 2, 3)        ║                       │
│                  ║                                   ║                       │
│                  ║   150dpi,   100dpi,  Dot matrix   ║                       │
│                  ║      └───┐    │           │       ║nse                    │
│                  ║          │    │    ┌──────┘       ║                       │
│          ╒═══════║         (5,   1,   0)             ║══════════════╕        │
│          │   !  C╚═══════════════════════════════════╝1 - 40000     │        │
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
y                  ddddddddddddddddddddddddddddddddddddd                       y
y                  ddddddpppppppppppppppppppppppdddddddds                      y
y                  ddddddddddddddddddddddddddddddddddddds                      y
y                  ddddbbbbbbbbbbbbbbbbbbbbbbbbbbbbbdddds                      y
y                  dddddddddddddddddddddddddddddddddddddsyy                    y
y                  ddddddddddddddddddddddddddddddddddddds                      y
y          wwwwwwwwddddpppppppppppppppppppddddddddddddddswwwwwwwwwwwwww        y
y          w ckkkccdddddddddddddddddddddddddddddddddddddscccccccchhhh w        y
y          w        sssssssssssssssssssssssssssssssssssss             w        y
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
                                                                      {'d', 0x30},
                                                                      {'k', 0x70},
                                                                      {'h', 0x11},
                                                                      {'p', 0x3F},
                                                                      {'b', 0x31},
                                                                      {'s', 0x08}}}));
}

// Checks one choice in three places: the settings in memory, the line in the file and the notice
// in the menu. Both answers are single keys, first the port, then the kind.
TEST(PrinterSetup, StoresThePortAndKind) {
  struct Case {
    std::string keys;
    int port;
    PrinterKind kind;
    std::string file;
  };
  // For the kind, 5 gives 150, 1 gives 100 and 0 the dot matrix printer, which the file records as
  // NULL. Wrong keys, Esc among them, are passed over and the same question stays open: in the
  // fourth case 4, 0, a, F1 and Esc are ignored before 2 is the port and 5 the kind. In the fifth,
  // 2 is a valid port but no kind, so it is ignored once the port 1 is taken.
  const Case cases[] = {
      {"p15", 1, PrinterKind::kPcl150, " 1            150\r\n"},
      {"p31", 3, PrinterKind::kPcl100, " 3            100\r\n"},
      {"p20", 2, PrinterKind::kDotMatrix, " 2            NULL\r\n"},
      {"p40a{F1}{Esc}25", 2, PrinterKind::kPcl150,
       " 2            150\r\n"},  // no port 4, 0 or letters
      {"p12x{Esc}9{Enter}1", 1, PrinterKind::kPcl100,
       " 1            100\r\n"},  // only 5, 1 and 0 are kinds
  };
  for (const Case& c : cases) {
    test_support::TempDir dir;
    Session session(dir.path());
    session.run(c.keys);
    EXPECT_EQ(session.modeler.settings.printerPort, c.port) << c.keys;
    EXPECT_EQ(session.modeler.settings.printerKind, c.kind) << c.keys;
    EXPECT_EQ(dir.read("ZENTRAPR.INI"), c.file) << c.keys;
    // The notice stands in place of the menu item's text, Printer setup, at the same column.
    // Attribute 26 is 0x1A, light green on blue.
    EXPECT_EQ(session.text(19, 19, 16), "Printer is setup") << c.keys;
    EXPECT_EQ(session.attribute(19, 19), 26) << c.keys;
  }
}

// While the dialog runs the printer is not set up; the file on disk is replaced only at the end,
// also when it was written in lower case.
TEST(PrinterSetup, ReplacesTheFileOnlyAtTheEnd) {
  test_support::TempDir dir;
  dir.write("zentrapr.ini", " 3            100\r\n");
  {
    // The file gives this session a printer at its start, so kNone afterwards shows that opening
    // the dialog clears the kind in memory, while the file keeps its old line. The inner block
    // ends this session before the next one starts in the same directory.
    Session session(dir.path());
    session.run("p1");
    EXPECT_EQ(session.modeler.settings.printerKind, PrinterKind::kNone);
    EXPECT_EQ(dir.read("zentrapr.ini"), " 3            100\r\n");
  }
  Session session(dir.path());
  session.run("p15");
  EXPECT_EQ(dir.read("zentrapr.ini"), " 1            150\r\n");
  // Where names are case sensitive, a second file in capitals must not have appeared beside the
  // old one. Where they are not, both names exist but lead to the same file, which equivalent()
  // accepts; it is asked only when the name in capitals exists.
  EXPECT_FALSE(fs::exists(dir.path() / "ZENTRAPR.INI") &&
               !fs::equivalent(dir.path() / "ZENTRAPR.INI", dir.path() / "zentrapr.ini"));
}

// The first session writes the file and is gone before the second starts. With its empty script
// the second can have the printer only from reading that file, so NULL must be read back as a dot
// matrix printer and not as no printer.
TEST(PrinterSetup, ADotMatrixPrinterIsSetUpAtTheNextStart) {
  test_support::TempDir dir;
  {
    Session first(dir.path());
    first.run("p20");
  }
  Session next(dir.path());
  next.run("");
  EXPECT_EQ(next.modeler.settings.printerPort, 2);
  EXPECT_EQ(next.modeler.settings.printerKind, PrinterKind::kDotMatrix);
  EXPECT_EQ(next.text(19, 19, 16), "Printer is setup");
}

// The settings hold for the run; a window names the file and says why it was not kept.
void expectSettingsNotKept(const fs::path& dir) {
  // Ends with the window still open, one key short of the menu, so its words can be read. The
  // settings must already hold at this point, although writing the file failed.
  Session shown(dir);
  shown.run("p35");
  EXPECT_EQ(shown.modeler.settings.printerPort, 3);
  EXPECT_EQ(shown.modeler.settings.printerKind, PrinterKind::kPcl150);
  EXPECT_TRUE(shown.shows("were not kept")) << platform::textDump(shown.page());
  // Checks only the start of the reason, which both callers share; what follows may differ between
  // a directory in the way and a folder that cannot be written.
  EXPECT_TRUE(shown.shows("ZENTRAPR.INI: cannot")) << platform::textDump(shown.page());

  // The same keys again with an x to close the window. Back in the menu, the printer counts as set
  // up for this run even though nothing was stored.
  Session after(dir);
  after.run("p35x");
  EXPECT_FALSE(after.shows("were not kept"));
  EXPECT_EQ(after.text(19, 19, 16), "Printer is setup");
  EXPECT_EQ(after.modeler.settings.printerKind, PrinterKind::kPcl150);
}

// A directory under the file's name makes it impossible to write the file. The last check makes
// sure the directory was left in place and not cleared away for a new file.
TEST(PrinterSetup, AFileThatIsADirectoryIsNotKept) {
  test_support::TempDir dir;
  fs::create_directory(dir.path() / "ZENTRAPR.INI");
  expectSettingsNotKept(dir.path());
  EXPECT_TRUE(fs::is_directory(dir.path() / "ZENTRAPR.INI"));
}

TEST(PrinterSetup, AReadOnlyFolderKeepsNothing) {
  // Root is not held back by the missing write permission, so the write would succeed and the test
  // would prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  test_support::TempDir dir;
  // Only the write permission is taken away; read and search remain, because the session still has
  // to work inside the folder.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  expectSettingsNotKept(dir.path());
  EXPECT_FALSE(fs::exists(dir.path() / "ZENTRAPR.INI"));
}

// Writes each kind of printer to its line and reads that line back, so writer and reader cannot
// drift apart. The literal lines also pin the format itself, which a round trip alone would not.
TEST(PrinterSettings, WritesTheLineTheReaderTakes) {
  struct Case {
    PrinterSettings printer;
    std::string line;
  };
  const Case cases[] = {
      {{1, PrinterKind::kPcl150}, " 1            150\r\n"},
      {{3, PrinterKind::kPcl100}, " 3            100\r\n"},
      {{2, PrinterKind::kDotMatrix}, " 2            NULL\r\n"},
  };
  for (const Case& c : cases) {
    const std::string line = printerSettingsLine(c.printer);
    EXPECT_EQ(line, c.line) << c.line;
    auto back = parsePrinterSettings(line);
    // ASSERT and not EXPECT, because value() below may be called only on a line that was parsed; a
    // failure here ends the whole test, with the remaining cases not run.
    ASSERT_TRUE(back) << c.line;
    EXPECT_EQ(back.value().port, c.printer.port) << c.line;
    EXPECT_EQ(back.value().kind, c.printer.kind) << c.line;
  }
}

}  // namespace
}  // namespace modeler
