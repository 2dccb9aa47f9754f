/*
 * Drives the crossover component editor with scripted keys on a headless screen and checks what it
 * leaves behind: the page, the driver's component list and the network polynomial built from that
 * list. EditorSession holds a modeler; a test sets the driver's texts, calls run with a choice, a
 * list and keys, then reads the page or the driver. Some tests compare whole screens with their
 * colours, while two walk tables, one of schematics and one of entry rules. Lists are in ohms,
 * henries and farads and end at -1; the screen shows ohms, mh and µfd.
 */
#include "modeler/ui/component_editor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "network/network_polynomial.h"
#include "platform/core/cp437.h"
#include "platform/display/headless_backend.h"
#include "platform/display/key_script.h"
#include "tests/support/host_files.h"
#include "tests/support/screen_match.h"

namespace modeler {
namespace {

// A modeler on a headless screen whose page starts full of stray marks, so that a golden shows
// every cell the editor draws.
struct EditorSession {
  // The fill runs after the members are built, so the stray marks replace whatever the page held.
  // A cell the editor fails to write keeps its X on attribute 0x5A, which matches neither the
  // expected texts nor an attribute in kLegend.
  EditorSession() { screen.page().fill({'X', 0x5A}); }

  // The slot is the index into the model's drivers and also the number shown on the DRIVER row:
  // slot 9 appears as DRIVER # 9. No range check is made here, so the slot has to exist.
  DriverParams& driver(int slot) { return modeler.model.drivers[static_cast<std::size_t>(slot)]; }

  // Sets up the driver's choice and components (slots beyond `values` hold 0.25, a value no
  // case expects to see changed), then runs the editor on values entered for `listChoice` (the
  // driver's own choice unless given). True when the editor ended before the script did and
  // used every key of it.
  bool run(int slot, int choice, const std::vector<float>& values, std::string_view keys,
           int listChoice = -1) {
    DriverParams& d = driver(slot);
    d.crossoverChoice = static_cast<CrossoverChoice>(choice);
    d.components.fill(0.25f);
    // Nothing is appended to the values: a list that should be ended has to bring its own -1, and
    // it must fit in the components array. With {8, 0.0015f, -1}, slot 3 and the ones after it
    // stay at 0.25.
    for (std::size_t i = 0; i < values.size(); ++i) d.components[i] = values[i];
    d.polynomial.gain = 123;  // stale: the editor must rebuild it
    auto parsed = platform::parseKeyScript(keys);
    EXPECT_TRUE(parsed) << keys;
    if (parsed) backend.addKeys(parsed.value());
    try {
      // The choice stored in the driver and the choice the values are entered for are separate
      // inputs of the editor, so one is set in the driver above and the other is passed here. A
      // negative listChoice makes them the same.
      runComponentEditor(modeler, slot,
                         static_cast<CrossoverChoice>(listChoice < 0 ? choice : listChoice));
    } catch (const platform::KeysExhausted&) {
      // The editor asked for a key after the script's last one: it opened more fields than the
      // case expects, or refused a value the case expects it to take.
      return false;
    }
    // Keys left over mean that the editor ended too early, for instance after taking a value it
    // should have refused.
    return backend.keysLeft() == 0;
  }

  const platform::CellPage& page() const { return screen.page(); }

  // Members are built in this order and destroyed in reverse: the screen needs the backend, and
  // the modeler needs the screen and the services, so none of the four may be moved ahead of what
  // it is built from.
  platform::HeadlessBackend backend;
  platform::Screen screen{backend};
  platform::Services services = test_support::servicesWithHostFiles();
  Modeler modeler{screen, services};
};

// The frame and the DRIVER row light grey on black (b), the drawing area yellow on red (r) with
// its title, file name and description white (R), the entry area cyan on cyan (c), the prompt
// and the fields once left black on cyan (p, f), the driver number yellow on black (y), the
// names yellow on blue (k), the value column blue on grey (v) and the values printed blue on
// background 15 (V: the blink bit set).
const std::map<char, int> kLegend = {{'b', 0x07}, {'r', 0x4E}, {'R', 0x4F}, {'c', 0x33},
                                     {'p', 0x30}, {'f', 0x30}, {'y', 0x0E}, {'k', 0x1E},
                                     {'v', 0x71}, {'V', 0xF1}};

// Choice 2 with k0 = 8 ohms and k1 = 1.5 mh from the file TWOWAY.MOD; both fields left blank.
TEST(ComponentEditor, FirstOrderLowpassScreen) {
  EditorSession session;
  // The title row shows the file's name without its directory: XFILES\TWOWAY.MOD appears as
  // TWOWAY.MOD.
  session.modeler.model.filePath = "XFILES\\TWOWAY.MOD";
  session.driver(1).description = "Woofer 8 inch";
  // One Enter goes to each component, k0 and then k1. ASSERT stops the test here if the keys and
  // the fields didn't match, since the page would then be no finished screen to compare.
  ASSERT_TRUE(session.run(1, 2, {8, 0.0015f, -1}, "{Enter}{Enter}"));
  // Text and attributes are two pictures of the same 80 by 25 cells, and the legend gives the
  // attribute for each letter. Rows and columns count from 1: the drawing starts at row 4, column
  // 30, and the entry rows at 14. The letters p and f stand for the same attribute, 0x30, so they
  // tell the reader which area a cell belongs to but don't change the comparison. V lies on the
  // two rows with values; the rest of the value column, down to row 22, is v.
  EXPECT_TRUE(test_support::screenMatches(session.page(), {.text = R"(
┌──────────────────────────────────────────────────────────────────────────────┐
│  1st Order LOWPASS                                              TWOWAY.MOD   │
│                                                                              │
│                            ─── L(k1) ─────────┐                              │
│                                               k0 (LOAD)                      │
│                                               │                              │
│                            ───────────────────┘                              │
│                                                                              │
│                                                                              │
│ Load description: Woofer 8 inch                                              │
│                                                                              │
│ DRIVER # 1   Crossover components                 Enter values in Ω, µfd, mh │
│                                                                              │
│                           k 0   [   8.000 Ω  ]                               │
│                           k 1   [   1.500 mh ]                               │
│                                                                              │
│                                                                              │
│                                                                              │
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
bRRRRRRRRRRRRRRRRRRRRrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrRRRRRRRRRRRRrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrRRRRRRRRRRRRRrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
bbbbbbbbbbyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccb
bppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppb
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
)",
                                                           .legend = kLegend}));
}

// Choice 7 on driver 2 of a model without a file: 22 typed into k1 stays in its field, the
// value column keeps what was shown; 1 H is exactly 1000 mh, the largest value shown, and its
// eighth digit takes the blank after the bracket.
TEST(ComponentEditor, SecondOrderBandpassScreen) {
  EditorSession session;
  session.driver(2).description = "Midrange 5 inch";
  // A coil is multiplied by 1000 for the screen and a capacitor by 1000000, so this list reads
  // 10.000 µfd, 0.500 mh, 1000.000 mh and 6.800 µfd after the load. Five fields open, k0 to k4,
  // and the 22 goes into the second.
  ASSERT_TRUE(session.run(2, 7, {6, 0.00001f, 0.0005f, 1.0f, 0.0000068f, -1},
                          "{Enter}22{Enter}{Enter}{Enter}{Enter}"));
  // No file path is set here, so the right end of the title row is blank and red. The 22 stands at
  // column 51, where the entry fields start, two cells after the bracket that closes the value
  // column. That k1 still reads 10.000 shows that the editor doesn't redraw a value once a new one
  // is entered.
  EXPECT_TRUE(test_support::screenMatches(session.page(), {.text = R"(
┌──────────────────────────────────────────────────────────────────────────────┐
│  2nd Order BANDPASS                                                          │
│                                                                              │
│                  ─── C(k4) ───┬─── L(k2) ────┬───────┐                       │
│                               │              │       │                       │
│                             L(k3)          C(k1)     k0 (LOAD)               │
│                               │              │       │                       │
│                  ─────────────┴──────────────┴───────┘                       │
│                                                                              │
│ Load description: Midrange 5 inch                                            │
│                                                                              │
│ DRIVER # 2   Crossover components                 Enter values in Ω, µfd, mh │
│                                                                              │
│                           k 0   [   6.000 Ω  ]                               │
│                           k 1   [  10.000 µfd]  22                           │
│                           k 2   [   0.500 mh ]                               │
│                           k 3   [1000.000 mh ]                               │
│                           k 4   [   6.800 µfd]                               │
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
bRRRRRRRRRRRRRRRRRRRRRrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrRRRRRRRRRRRRRRRrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
bbbbbbbbbbyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccb
bppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppb
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
)",
                                                           .legend = kLegend}));
}

// Choice 13 on driver 9 fills rows 14 to 22; 2200 µfd is shown with its fourth digit on the
// blank after the bracket, and the file name takes all twelve characters.
TEST(ComponentEditor, FourthOrderBandpassScreen) {
  EditorSession session;
  session.modeler.model.filePath = "XFILES\\BIGNAMES.MOD";
  session.driver(9).description = "Horn tweeter, one inch exit, four ohm, via band-pass";
  // Nine components and the -1 need ten slots, the longest list these tests use. Coils and
  // capacitors don't simply take turns: k4 and k5 are both coils, 1.2 mh and 3.9 mh, while k3 and
  // k6 on either side are capacitors.
  ASSERT_TRUE(session.run(
      9, 13, {4, 0.000033f, 0.00027f, 0.0022f, 0.0012f, 0.0039f, 0.0000047f, 0.01f, 0.000015f, -1},
      "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"));
  // Rows 14 to 22 each carry a name, a value and an entry field, so the v of the other screens
  // doesn't appear, and row 23 is the blank row between the last field and the prompt.
  EXPECT_TRUE(test_support::screenMatches(session.page(), {.text = R"(
┌──────────────────────────────────────────────────────────────────────────────┐
│  4th Order BANDPASS                                             BIGNAMES.MOD │
│                                                                              │
│            ── C(k8) ─┬─ C(k6) ─┬─ L(k4) ─┬─ L(k2) ─┬───────┐                 │
│                      │         │         │         │       │                 │
│                    L(k7)     L(k5)     C(k3)     C(k1)     k0 (LOAD)         │
│                      │         │         │         │       │                 │
│            ──────────┴─────────┴─────────┴─────────┴───────┘                 │
│                                                                              │
│ Load description: Horn tweeter, one inch exit, four ohm, via band-pass       │
│                                                                              │
│ DRIVER # 9   Crossover components                 Enter values in Ω, µfd, mh │
│                                                                              │
│                           k 0   [   4.000 Ω  ]                               │
│                           k 1   [  33.000 µfd]                               │
│                           k 2   [   0.270 mh ]                               │
│                           k 3   [2200.000 µfd]                               │
│                           k 4   [   1.200 mh ]                               │
│                           k 5   [   3.900 mh ]                               │
│                           k 6   [   4.700 µfd]                               │
│                           k 7   [  10.000 mh ]                               │
│                           k 8   [  15.000 µfd]                               │
│                                                                              │
│ Enter new value for component k then <ENTER> or <ENTER> for value displayed. │
└──────────────────────────────────────────────────────────────────────────────┘
)",
                                                           .attributes = R"(
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
bRRRRRRRRRRRRRRRRRRRRRrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrRRRRRRRRRRRRRRb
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
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccb
bppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppb
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
)",
                                                           .legend = kLegend}));
}

// The drawings as the Part lists them: title, column, then each row with its row number, and
// the units of k1, k2, ...
struct SchematicCase {
  int choice;
  // The blanks are part of the title: it is placed at column 2, and the leading two bring its
  // first letter or digit to column 4.
  std::string_view title;
  // Screen column, counted from 1, at which each row of the drawing starts, blanks at its front
  // included. The rows of one drawing share it, so the vertical lines stay aligned.
  int column;
  // Screen row and text. Rows left out are expected to be blank. Blanks at the end of a text make
  // no difference to the comparison, since the rest of the line is blank too.
  std::vector<std::pair<int, std::string_view>> rows;
  // In order of component number, not of place in the drawing, and without k0, which is in ohms
  // for each network: the 2nd order lowpass draws L(k2) before C(k1), yet lists µfd first.
  std::vector<std::string_view> units;
};

// R, C and L in a drawing decide the unit of that component: ohms, µfd and mh. Choice 10 reads
// L(k6), L(k4), C(k3), C(k1) along the top and C(k5), L(k2) below, which gives µfd, mh, µfd, mh,
// µfd, mh for k1 to k6. A change to a drawing has to be carried over to the units by hand: the
// test compares both with the screen but not with each other.
const std::vector<SchematicCase> kSchematicCases = {
    {1,
     "  1st Order NOTCH ",
     29,
     {{3, "  ┌── R(k1) ──┐  "},
      {4, "  │           │  "},
      {5, "──┼── C(k2) ──┼────────┐"},
      {6, "  │           │        │"},
      {7, "  └── L(k3) ──┘        k0 (LOAD)"},
      {8, "───────────────────────┘"}},
     {"Ω", "µfd", "mh"}},
    {2,
     "  1st Order LOWPASS ",
     30,
     {{4, "─── L(k1) ─────────┐"},
      {5, "                   k0 (LOAD)"},
      {6, "                   │"},
      {7, "───────────────────┘"}},
     {"mh"}},
    {3,
     "  1st Order HIGHPASS ",
     30,
     {{4, "─── C(k1) ─────────┐"},
      {5, "                   k0 (LOAD)"},
      {6, "                   │"},
      {7, "───────────────────┘"}},
     {"µfd"}},
    {4,
     "  1st Order BANDPASS ",
     24,
     {{4, "─── L(k2) ──── C(k1) ─────────┐"},
      {5, "                              k0 (LOAD) "},
      {6, "                              │"},
      {7, "──────────────────────────────┘"}},
     {"µfd", "mh"}},
    {5,
     "  2nd Order LOWPASS ",
     28,
     {{4, "─── L(k2) ───┬───────┐"},
      {5, "             │       │"},
      {6, "           C(k1)     k0 (LOAD)"},
      {7, "             │       │"},
      {8, "─────────────┴───────┘"}},
     {"µfd", "mh"}},
    {6,
     "  2nd Order HIGHPASS ",
     28,
     {{4, "─── C(k2) ───┬───────┐ "},
      {5, "             │       │"},
      {6, "           L(k1)     k0 (LOAD)"},
      {7, "             │       │"},
      {8, "─────────────┴───────┘"}},
     {"mh", "µfd"}},
    {7,
     "  2nd Order BANDPASS ",
     20,
     {{4, "─── C(k4) ───┬─── L(k2) ────┬───────┐ "},
      {5, "             │              │       │"},
      {6, "           L(k3)          C(k1)     k0 (LOAD)"},
      {7, "             │              │       │"},
      {8, "─────────────┴──────────────┴───────┘"}},
     {"µfd", "mh", "mh", "µfd"}},
    {8,
     "  3rd Order LOWPASS ",
     25,
     {{4, "── L(k3) ─┬─ L(k1) ────────┐"},
      {5, "          │                │"},
      {6, "        C(k2)              k0 (LOAD)"},
      {7, "          │                │"},
      {8, "──────────┴────────────────┘"}},
     {"mh", "µfd", "mh"}},
    {9,
     "  3rd Order HIGHPASS ",
     25,
     {{4, "── C(k3) ─┬─ C(k1) ────────┐"},
      {5, "          │                │"},
      {6, "        L(k2)              k0 (LOAD)"},
      {7, "          │                │"},
      {8, "──────────┴────────────────┘"}},
     {"µfd", "mh", "µfd"}},
    {10,
     "  3rd Order BANDPASS ",
     15,
     {{4, "── L(k6) ─┬─ L(k4) ── C(k3) ─┬─ C(k1) ───────┐"},
      {5, "          │                  │               │"},
      {6, "        C(k5)              L(k2)             k0 (LOAD)"},
      {7, "          │                  │               │"},
      {8, "──────────┴──────────────────┴───────────────┘"}},
     {"µfd", "mh", "µfd", "mh", "µfd", "mh"}},
    {11,
     "  4th Order LOWPASS ",
     23,
     {{4, "── L(k4) ─┬─ L(k2) ──┬───────┐  "},
      {5, "          │          │       │"},
      {6, "        C(k3)      C(k1)     k0 (LOAD)"},
      {7, "          │          │       │"},
      {8, "──────────┴──────────┴───────┘"}},
     {"µfd", "mh", "µfd", "mh"}},
    {12,
     "  4th Order HIGHPASS ",
     23,
     {{4, "── C(k4) ─┬─ C(k2) ──┬───────┐ "},
      {5, "          │          │       │"},
      {6, "        L(k3)      L(k1)     k0 (LOAD)"},
      {7, "          │          │       │"},
      {8, "──────────┴──────────┴───────┘"}},
     {"mh", "µfd", "mh", "µfd"}},
    {13,
     "  4th Order BANDPASS ",
     14,
     {{4, "── C(k8) ─┬─ C(k6) ─┬─ L(k4) ─┬─ L(k2) ─┬───────┐ "},
      {5, "          │         │         │         │       │"},
      {6, "        L(k7)     L(k5)     C(k3)     C(k1)     k0 (LOAD)"},
      {7, "          │         │         │         │       │"},
      {8, "──────────┴─────────┴─────────┴─────────┴───────┘"}},
     {"µfd", "mh", "µfd", "mh", "mh", "µfd", "mh", "µfd"}},
};

// Columns 2..79 of a row as UTF-8, and the same width of blanks with texts put at columns.
std::string interior(const platform::CellPage& page, int row) {
  // Cutting comes before the conversion because a row has one byte for each cell in code page 437,
  // while a line character takes several in UTF-8; cut afterwards, position 1 would fall inside
  // the frame's first character.
  return platform::cp437ToUtf8(page.rowText(row).substr(1, 78));
}
std::string placed(const std::vector<std::pair<std::string_view, int>>& texts) {
  std::string line(78, ' ');
  for (const auto& [text, column] : texts) {
    // The text is turned into one byte a cell first, so that its length is its width on the
    // screen: "[   3.000 µfd]" is 14 cells but 15 bytes in UTF-8.
    auto bytes = platform::utf8ToCp437(text);
    EXPECT_TRUE(bytes) << text;
    // Index 0 of the line is column 2, hence column - 2. A text has to end by column 79: a longer
    // one would stretch the line past 78 cells and match no row. One that can't be converted is
    // reported above and left out.
    if (bytes)
      line.replace(static_cast<std::size_t>(column - 2), bytes.value().size(), bytes.value());
  }
  return platform::cp437ToUtf8(line);
}

// A value of each unit that shows as a whole number, and how its row shows it.
struct UnitSample {
  float stored;
  std::string_view shown;
};
UnitSample sampleOf(std::string_view unit) {
  if (unit == "mh") return {0.002f, "[   2.000 mh ]"};
  if (unit == "µfd") return {0.000003f, "[   3.000 µfd]"};
  return {8, "[   8.000 Ω  ]"};
}

// Every choice: the title, each drawing row exactly at its row and column with nothing else in
// the drawing area, one named row per component with the value in its unit (ohms for k0), and
// no row more.
TEST(ComponentEditor, EveryChoiceShowsItsSchematicAndUnits) {
  for (const SchematicCase& c : kSchematicCases) {
    SCOPED_TRACE("choice " + std::to_string(c.choice));
    std::vector<std::string_view> units = {"Ω"};
    units.insert(units.end(), c.units.begin(), c.units.end());
    const int count = network::componentCountOf(c.choice);
    // The count is expected to include the load: choice 13 has k1 to k8 and must give 9.
    EXPECT_EQ(count, static_cast<int>(units.size()));
    std::vector<float> values;
    std::string keys;
    // No -1 is added to the list, so the slot after the last component holds the 0.25 from run;
    // the editor must still stop at the number of components the choice has. One Enter for each
    // leaves its field blank.
    for (std::string_view unit : units) {
      values.push_back(sampleOf(unit).stored);
      keys += "{Enter}";
    }
    EditorSession session;
    EXPECT_TRUE(session.run(1, c.choice, values, keys));
    const platform::CellPage& page = session.page();

    EXPECT_EQ(interior(page, 2), placed({{c.title, 2}}));
    for (int row = 3; row <= 9; ++row) {
      // A blank line is expected unless the table has this row. Row 3 is drawn just for the notch,
      // whose three branches take rows 3 to 8; row 9 is blank for all 13 choices.
      std::string expected = placed({});
      for (const auto& [at, text] : c.rows)
        if (at == row) expected = placed({{text, c.column}});
      EXPECT_EQ(interior(page, row), expected) << "row " << row;
    }
    // Nine rows, 14 to 22, are checked whatever the choice, so one component too many would show
    // up on a row expected to be blank. Choice 2 has names on rows 14 and 15 and seven blank rows
    // after them.
    for (int k = 0; k < 9; ++k) {
      const int row = 14 + k;
      std::string expected = placed({});
      if (k < static_cast<int>(units.size())) {
        const std::string name = " k " + std::to_string(k) + " ";
        // The name takes columns 28 to 32 and the value 35 to 48. The entry field beyond them has
        // no text here, as nothing was typed into it.
        expected = placed({{name, 28}, {sampleOf(units[static_cast<std::size_t>(k)]).shown, 35}});
      }
      EXPECT_EQ(interior(page, row), expected) << "row " << row;
    }
  }
}

// What the entry of the values leaves in the list. Slots past `before` start as 0.25 and are
// listed in `after` only where a case expects them.
struct EntryCase {
  const char* name;
  int choice;
  std::vector<float> before;
  // A refused value takes further keys for the same field: the case that types -1 has four
  // components but five Enters, the second for the refused value and the third for the blank that
  // follows it.
  const char* keys;  // exactly the keys the editor reads
  // Compared slot by slot and also used to build the expected polynomial, so it has to be the
  // whole list up to its -1. Slots behind that are given where a case checks that they are left
  // alone.
  std::vector<float> after;
  // Follows the values of the components, not the terminator: cutting a longer list or writing a
  // missing -1 leaves it false, while a -1 or a hidden value that becomes 0 sets it.
  bool modified;
};

// A field left blank keeps the number shown, not the one stored. The column shows 0 to 9999.999 in
// the component's unit and anything else as 0.000: 0.022 F would be 22000 µfd, so a blank stores 0
// and counts as a change. A typed value outside that range is refused and the field opens again:
// 10000 is refused, 9999.999 is taken. Text that is no number counts as 0. A typed 0 is refused
// for the load and the notch's resistor but stored for a coil or capacitor.
const EntryCase kEntryCases[] = {
    {"blank fields keep every value",
     2,
     {8, 0.0015f, -1},
     "{Enter}{Enter}",
     {8, 0.0015f, -1},
     false},
    {"millihenries typed are stored in henries",
     2,
     {8, 0.0015f, -1},
     "{Enter}2.2{Enter}",
     {8, 2.2f / 1000, -1},
     true},
    {"microfarads typed are stored in farads",
     3,
     {8, 0.00001f, -1},
     "{Enter}4.7{Enter}",
     {8, 4.7f / 1000000, -1},
     true},
    {"the load is stored as typed",
     5,
     {8, 0.00001f, 0.001f, -1},
     "6.5{Enter}{Enter}{Enter}",
     {6.5f, 0.00001f, 0.001f, -1},
     true},
    {"the notch's resistor is in ohms",
     1,
     {8, 10, 0.0001f, 0.001f, -1},
     "{Enter}12{Enter}{Enter}{Enter}",
     {8, 12, 0.0001f, 0.001f, -1},
     true},
    {"typing the value shown changes nothing",
     2,
     {8, 0.0015f, -1},
     "8.000{Enter}{Enter}",
     {8, 0.0015f, -1},
     false},
    {"the list is ended at c, a longer old list cut",
     2,
     {8, 0.0015f, 0.00001f, 0.002f, -1},
     "{Enter}{Enter}",
     {8, 0.0015f, -1, 0.002f, -1},
     false},
    {"an unset slot gets the terminator",
     4,
     {8, 0.00001f, 0.001f},
     "{Enter}{Enter}{Enter}",
     {8, 0.00001f, 0.001f, -1},
     false},
    {"an old end of the list left blank is the 0 shown, the list whole",
     5,
     {8, 0.0015f, -1},
     "{Enter}{Enter}{Enter}",
     {8, 0.0015f, 0, -1},
     true},
    {"a negative value is refused: the list never ends short",
     8,
     {8, 0.001f, 0.00001f, 0.002f, -1},
     "{Enter}-1{Enter}{Enter}{Enter}{Enter}",
     {8, 0.001f, 0.00001f, 0.002f, -1},
     false},
    {"2200 microfarads are shown and kept when left blank",
     3,
     {8, 0.0022f, -1},
     "{Enter}{Enter}",
     {8, 0.0022f, -1},
     false},
    {"a value the column cannot show, left blank, is the 0 shown",
     3,
     {8, 0.022f, -1},
     "{Enter}{Enter}",
     {8, 0, -1},
     true},
    {"a load the column cannot show, left blank, is the 0 shown",
     2,
     {-8, 0.0015f, -1},
     "{Enter}{Enter}",
     {0, 0.0015f, -1},
     true},
    {"the 0 shown for a hidden value, typed, is a change",
     3,
     {8, 0.022f, -1},
     "{Enter}0{Enter}",
     {8, 0, -1},
     true},
    {"a value typed beyond what the column shows is refused",
     3,
     {8, 0.00001f, -1},
     "{Enter}10000{Enter}9999.999{Enter}",
     {8, 9999.999f / 1000000, -1},
     true},
    {"text that is no number stores 0", 2, {8, 0.0015f, -1}, "{Enter}.{Enter}", {8, 0, -1}, true},
    {"a zero load is refused and the field opens again",
     2,
     {8, 0.0015f, -1},
     "0{Enter}E{Enter}6{Enter}{Enter}",
     {6, 0.0015f, -1},
     true},
    {"a zero notch resistor is refused",
     1,
     {8, 10, 0.0001f, 0.001f, -1},
     "{Enter}0{Enter}5{Enter}{Enter}{Enter}",
     {8, 5, 0.0001f, 0.001f, -1},
     true},
    {"a value no single holds is refused",
     2,
     {8, 0.0015f, -1},
     "{Enter}1E39{Enter}{Enter}",
     {8, 0.0015f, -1},
     false},
    {"any key that leaves the field takes it",
     2,
     {8, 0.0015f, -1},
     "7{Tab}3{Esc}",
     {7, 0.003f, -1},
     true},
    {"eleven characters fill the field and take it",
     2,
     {8, 0.0015f, -1},
     "{Enter}00000000001",
     {8, 0.001f, -1},
     true},
};

TEST(ComponentEditor, EntryStoresTheValuesEndsTheListAndRebuildsTheNetwork) {
  for (const EntryCase& c : kEntryCases) {
    SCOPED_TRACE(c.name);
    // Each case gets a model of its own, since a modified flag set by one case would spoil a later
    // one that expects false.
    EditorSession session;
    // Tab and Esc end a field as Enter does, and the eleventh character ends it with no key after
    // it: 00000000001 is taken as 1 mh and stored as 0.001 H. An Enter added there would be left
    // over and make run return false.
    EXPECT_TRUE(session.run(3, c.choice, c.before, c.keys)) << "keys not used up as expected";
    const DriverParams& d = session.driver(3);
    // An old end of the list inside the new one shows what is stored best: for choice 5, {8,
    // 0.0015f, -1} reads 1500.000 µfd for k1 and 0.000 for k2, where the -1 stands. The blank
    // stores that 0, and the -1 goes to slot 3, after the last component of the choice. Slots
    // behind the new -1 keep their contents, as 0.002 does in the case of the longer list.
    for (std::size_t i = 0; i < c.after.size(); ++i)
      EXPECT_FLOAT_EQ(d.components[i], c.after[i]) << "slot " << i;
    EXPECT_EQ(session.modeler.model.modified, c.modified);

    network::Components expected;
    // The same 0.25 as in run fills the slots past the expected ones, so this list agrees with the
    // driver's there too.
    expected.fill(0.25f);
    for (std::size_t i = 0; i < c.after.size(); ++i) expected[i] = c.after[i];
    network::NetworkPolynomial rebuilt;
    // The expected polynomial comes from the network code itself. What is tested is that the
    // editor builds it from the values it has stored, not the mathematics.
    network::buildNetworkPolynomial(c.choice, expected, rebuilt);
    // run left 123 here, so a rebuild that is skipped shows up in the gain even in the cases where
    // no value changes.
    EXPECT_FLOAT_EQ(d.polynomial.gain, rebuilt.gain);
    EXPECT_EQ(d.polynomial.sPower, rebuilt.sPower);
    EXPECT_EQ(d.polynomial.numeratorDegree, rebuilt.numeratorDegree);
    EXPECT_EQ(d.polynomial.denominatorDegree, rebuilt.denominatorDegree);
    // A polynomial of degree n has n + 1 coefficients, so both loops include the degree itself;
    // entries above it are not compared.
    for (int i = 0; i <= rebuilt.numeratorDegree; ++i)
      EXPECT_FLOAT_EQ(d.polynomial.numeratorCoeffs[i], rebuilt.numeratorCoeffs[i]) << "a" << i;
    for (int i = 0; i <= rebuilt.denominatorDegree; ++i)
      EXPECT_FLOAT_EQ(d.polynomial.denominatorCoeffs[i], rebuilt.denominatorCoeffs[i]) << "b" << i;
  }
}

// A list from a file that hides values and ends short, re-edited with Enter at every field: the
// column shows 2200 mh as it is, the old end of the list and a value it cannot show (15000 mh) as
// 0.000, and every blank keeps what is shown, so all of the network's rows come up.
TEST(ComponentEditor, EveryValueKeptByABlankIsShown) {
  EditorSession session;
  session.driver(4).description = "Woofer";
  // Slot 2 holds the -1 that ended the old list, and slot 3 a 15 H coil behind it. Choice 8 has
  // four components, so the editor goes on past the old end and opens four fields.
  ASSERT_TRUE(session.run(4, 8, {8, 2.2f, -1, 15.0f, -1}, "{Enter}{Enter}{Enter}{Enter}"));
  // k2 and k3 both read 0.000, for different reasons: one slot holds the -1, and the other is
  // 15000 mh, which needs five digits before the point where the column has room for four.
  EXPECT_TRUE(test_support::screenMatches(session.page(), {.text = R"(
┌──────────────────────────────────────────────────────────────────────────────┐
│  3rd Order LOWPASS                                                           │
│                                                                              │
│                       ── L(k3) ─┬─ L(k1) ────────┐                           │
│                                 │                │                           │
│                               C(k2)              k0 (LOAD)                   │
│                                 │                │                           │
│                       ──────────┴────────────────┘                           │
│                                                                              │
│ Load description: Woofer                                                     │
│                                                                              │
│ DRIVER # 4   Crossover components                 Enter values in Ω, µfd, mh │
│                                                                              │
│                           k 0   [   8.000 Ω  ]                               │
│                           k 1   [2200.000 mh ]                               │
│                           k 2   [   0.000 µfd]                               │
│                           k 3   [   0.000 mh ]                               │
│                                                                              │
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
bRRRRRRRRRRRRRRRRRRRRrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrRRRRRRrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
brrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrb
bbbbbbbbbbyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccckkkkkccVVVVVVVVVVVVVVccfffffffffffccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bcccccccccccccccccccccccccccccccccvvvvvvvvvvvvvvcccccccccccccccccccccccccccccccb
bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccb
bppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppb
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
)",
                                                           .legend = kLegend}));
  const DriverParams& d = session.driver(4);
  // Had k2 kept its -1, the list would have ended after k1. The zeros keep it whole, and the -1
  // stands in slot 4, just after k3.
  const std::vector<float> expected = {8, 2.2f, 0, 0, -1};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_FLOAT_EQ(d.components[i], expected[i]) << "slot " << i;
  // Enter alone changed the list here, as slots 2 and 3 went from -1 and 15 to 0, so the model
  // counts as modified although nothing was typed.
  EXPECT_TRUE(session.modeler.model.modified);
}

}  // namespace
}  // namespace modeler
