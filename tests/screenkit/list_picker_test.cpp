/*
 * Drives pickFromList with scripted keys and checks both the key and entry it answers and the
 * cells it leaves on the page. runPick covers the page with a marker cell before a pick, so a
 * stray write shows. expectedPage builds the wanted page from the layout, the highlighted entry
 * and the entry in slot 0, and differences turns a mismatch into a short text for the failure
 * message. Entries count from 1 and slots from 0. A rig keeps its unread keys and the previous
 * pick between calls, which the resume tests rely on.
 */
#include "screenkit/list_picker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit_rig.h"
#include "tests/support/screen_match.h"

namespace screenkit {
namespace {

using platform::CellPage;
using platform::KeyPress;
using namespace platform::scan;
using testing::KitRig;

// expectedPage draws with these two values and not with the attributes in the layout, so a layout
// compared through it must carry the same ones.
constexpr int kNormal = 0x17, kHighlight = 0x70;
// The dot differs from the blank of an empty slot, and 0x07 from both pick attributes, so a gap
// that was wrongly cleared can be told from one left alone.
constexpr platform::Cell kUntouched{'.', 0x07};  // what the page holds before a pick

// The file browser's layout.
constexpr PickLayout kBrowser{.rows = 9,
                              .columns = 5,
                              .gap = 2,
                              .top = 11,
                              .left = 7,
                              .normalAttribute = kNormal,
                              .highlightAttribute = kHighlight};

KeyPress ext(uint8_t scan) {
  return platform::extendedKey(scan);
}

// n entries of 12 characters: "ENTRY01.MOD ", "ENTRY02.MOD " ...
std::vector<std::string> entries(int n) {
  std::vector<std::string> list;
  for (int i = 1; i <= n; ++i) {
    char text[32];
    // Two digits hold the length at 12 only up to n = 99. Entry 100 would have 13 characters and
    // lose its last one on the screen, because entry 1 sets the width.
    std::snprintf(text, sizeof text, "ENTRY%02d.MOD ", i);
    list.push_back(text);
  }
  return list;
}

// Entry 1 of `width` characters ("E01--"), every other one `longer` characters more, ending in
// '#' that must never reach the screen.
std::vector<std::string> entriesOfWidth(int n, int width, int longer) {
  std::vector<std::string> list;
  for (int i = 1; i <= n; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "E%02d", i);
    // width must be at least 3, since a negative count would turn into a huge unsigned length. A
    // width of 5 gives "E01--".
    std::string text = std::string(number) + std::string(width - 3, '-');
    // Entry 1 stays without the tail because its length is the width that the whole grid is drawn
    // with.
    if (i > 1) text += std::string(longer, '#');
    list.push_back(text);
  }
  return list;
}

// Slots run down one grid column before the next begins. In kBrowser slot 10 lies in row 11 + 10 %
// 9 = 12. layout.rows must not be 0 here.
int slotRow(const PickLayout& layout, int slot) {
  return layout.top + slot % layout.rows;
}
// The whole-number division has to come first: it yields the grid column, which is then multiplied
// by one entry plus one gap. Slot 10 of kBrowser with 12-character entries starts in column 7 + 1
// * (12 + 2) = 21.
int slotColumn(const PickLayout& layout, int slot, int width) {
  return layout.left + slot / layout.rows * (width + layout.gap);
}

// The page a pick must show with `current` highlighted and `first` in slot 0: every slot of the
// grid drawn, every other cell (the gaps too) untouched.
CellPage expectedPage(const PickLayout& layout, const std::vector<std::string>& list, int current,
                      int first) {
  CellPage page;
  page.fill(kUntouched);
  // The list must hold at least one entry, even when the layout has no slots.
  const int width = static_cast<int>(list[0].size());
  // With 0 rows or columns the body never runs, so slotRow cannot divide by zero and the result is
  // a wholly untouched page.
  for (int s = 0; s < layout.rows * layout.columns; ++s) {
    const int entry = first + s;
    // A slot past the end of the list is still drawn, as blanks in the normal attribute. With 60
    // entries and first = 46, slot 14 shows entry 60 and slot 15 is blank.
    const bool shown = entry <= static_cast<int>(list.size());
    const uint8_t attribute = entry == current ? kHighlight : kNormal;
    for (int k = 0; k < width; ++k) {
      // Entries longer than entry 1 are cut at its width. Shorter ones must not be passed in,
      // because the index would run past the end of the string.
      const char c = shown ? list[entry - 1][k] : ' ';
      page.setCell(CellPage::indexOf(slotRow(layout, s), slotColumn(layout, s, width) + k),
                   {static_cast<uint8_t>(c), attribute});
    }
  }
  return page;
}

// Where two pages differ, as "row,column" of the first few cells.
std::string differences(const CellPage& got, const CellPage& want) {
  std::string out;
  // The count goes up for each differing cell, while only the first six positions are added to the
  // text. Eight differences give "8 cells differ:" and six positions.
  int count = 0;
  for (int row = 1; row <= CellPage::kRows; ++row)
    for (int column = 1; column <= CellPage::kColumns; ++column)
      if (!(got.cell(row, column) == want.cell(row, column)) && count++ < 6)
        out += " " + std::to_string(row) + "," + std::to_string(column);
  // Equal pages give an empty string, so a test compares with "" and a failure prints the
  // positions.
  return count == 0 ? "" : std::to_string(count) + " cells differ:" + out;
}

// The fill also happens before a resumed pick, so a resume through this helper has to draw the
// grid again to match expectedPage.
PickResult runPick(KitRig& rig, const std::vector<std::string>& list, int start,
                   const PickLayout& layout = kBrowser, int key = kPickNew) {
  rig.kit.page().fill(kUntouched);
  return pickFromList(rig.kit, list, layout, start, key);
}

// The wanted screen is written out by hand here, independent of slotRow, slotColumn and
// expectedPage. The page starts as blanks instead of dots because the empty parts of the two
// pictures stand for {' ', 0x07}.
TEST(PickFromList, FileBrowserLayoutWithTwelveEntries) {
  KitRig rig({platform::charKey(13)});
  CellPage& page = rig.kit.page();
  page.fill({' ', 0x07});
  const PickResult pick = pickFromList(rig.kit, entries(12), kBrowser, 2);
  EXPECT_EQ(pick, (PickResult{13, 2}));
  // Entries 1-9 in columns 7-18 of rows 11-19, 10-12 from column 21; the other 33 slots blank in
  // the normal attribute, the two cells between grid columns untouched.
  EXPECT_TRUE(test_support::screenMatches(
      page, {.text = R"(










      ENTRY01.MOD   ENTRY10.MOD
      ENTRY02.MOD   ENTRY11.MOD
      ENTRY03.MOD   ENTRY12.MOD
      ENTRY04.MOD
      ENTRY05.MOD
      ENTRY06.MOD
      ENTRY07.MOD
      ENTRY08.MOD
      ENTRY09.MOD
)",
             .attributes = R"(










      nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn
      hhhhhhhhhhhh  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn
      nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn
      nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn
      nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn
      nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn
      nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn
      nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn
      nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn  nnnnnnnnnnnn
)",
             .legend = {{' ', 0x07}, {'n', kNormal}, {'h', kHighlight}}}));
}

TEST(PickFromList, TheLayoutMembersGoWhereTheyBelong) {
  // Every member of the layout different, so that any two swapped show on the screen.
  KitRig rig({platform::charKey(27)});
  CellPage& page = rig.kit.page();
  page.fill({' ', 0x07});
  const std::vector<std::string> list = {"AAA", "BBB", "CCC", "DDD", "EEE"};
  // Entry 4 sits in slot 3, which is row 4 + 3 % 2 = 5 and column 10 + 3 / 2 * (3 + 1) = 14. The
  // sixth slot has no entry but still takes the normal attribute.
  const PickResult pick = pickFromList(rig.kit, list,
                                       {.rows = 2,
                                        .columns = 3,
                                        .gap = 1,
                                        .top = 4,
                                        .left = 10,
                                        .normalAttribute = 0x1E,
                                        .highlightAttribute = 0x4F},
                                       4);
  EXPECT_EQ(pick, (PickResult{27, 4}));
  EXPECT_TRUE(
      test_support::screenMatches(page, {.text = R"(



         AAA CCC EEE
         BBB DDD
)",
                                         .attributes = R"(



         nnn nnn nnn
         nnn hhh nnn
)",
                                         .legend = {{' ', 0x07}, {'n', 0x1E}, {'h', 0x4F}}}));
}

TEST(PickFromList, ArrowsMoveTheHighlightAndScrollByColumns) {
  struct Case {
    const char* name;
    int n, start;
    std::vector<KeyPress> keys;  // followed by Enter
    // selected is the entry answered, first the entry in slot 0 at the end. A move off the grid
    // shifts it by a column of 9: Right from 40 goes to 49, past entry 45 in the last slot, so
    // first turns from 1 to 10. A start opens the block of 45 entries that holds it instead, so 50
    // opens at 46 and not at 10.
    int selected, first;
  } cases[] = {
      {"Down on the last entry", 12, 12, {ext(kDown)}, 12, 1},
      {"Up on the first entry", 12, 1, {ext(kUp)}, 1, 1},
      {"Down", 12, 3, {ext(kDown), ext(kDown)}, 5, 1},
      {"Down from the last slot moves the grid one column on", 60, 45, {ext(kDown)}, 46, 10},
      {"Up before the first slot moves the grid one column back", 60, 46, {ext(kUp)}, 45, 37},
      {"Right by one column", 10, 3, {ext(kRight)}, 10, 1},
      {"Right stops at the last entry", 10, 3, {ext(kRight), ext(kRight)}, 10, 1},
      {"Right off the grid", 60, 40, {ext(kRight)}, 49, 10},
      {"Left from the first column goes to entry 1", 60, 5, {ext(kLeft)}, 1, 1},
      {"Left by one column", 60, 20, {ext(kLeft)}, 11, 1},
      {"Left off the grid", 60, 50, {ext(kLeft)}, 41, 37},
      {"Left in the first column of a later page", 60, 48, {ext(kLeft), ext(kLeft)}, 30, 28},
      {"Left on entries 1-9 of a scrolled grid",
       60,
       45,
       {ext(kDown), ext(kLeft), ext(kLeft), ext(kLeft), ext(kLeft), ext(kLeft), ext(kLeft)},
       1,
       1},
      {"start 50 shows the page that holds it", 90, 50, {}, 50, 46},
  };
  for (const auto& c : cases) {
    std::vector<KeyPress> script = c.keys;
    // Enter ends the pick without moving, so the answer shows where the arrows led. The case
    // without arrows tests the opening page alone.
    script.push_back(platform::charKey(13));
    KitRig rig(script);
    const auto list = entries(c.n);
    const PickResult pick = runPick(rig, list, c.start);
    EXPECT_EQ(pick, (PickResult{13, c.selected})) << c.name;
    // Only the last page is compared here; the pages in between are checked by the next test.
    EXPECT_EQ(differences(rig.kit.page(), expectedPage(kBrowser, list, c.selected, c.first)), "")
        << c.name;
  }
}

// Each arrow redraws: the page shown while the next key is awaited has the highlight (and the
// grid) where that arrow put it.
TEST(PickFromList, EveryArrowRedrawsTheGrid) {
  // current is the highlighted entry and first the entry in slot 0 of one presented page.
  struct Step {
    int current, first;
  };
  // The expected steps follow from rows. With 3 rows and 6 slots, Right from entry 4 reaches 7,
  // one past the last slot, so the grid moves on by 3 and first is 4. With 1 row, Right and Down
  // both move by a single entry. Down on entry 6 of 6 changes nothing but still needs its own
  // step, since a page is presented for it too.
  struct Case {
    const char* name;
    PickLayout layout;
    std::vector<std::string> list;
    int start;
    std::vector<KeyPress> arrows;  // then Enter
    std::vector<Step> shown;       // at the first key and after each arrow
  } cases[] = {
      {"two columns of three",
       {.rows = 3,
        .columns = 2,
        .gap = 1,
        .top = 2,
        .left = 5,
        .normalAttribute = kNormal,
        .highlightAttribute = kHighlight},
       entriesOfWidth(10, 4, 0),
       1,
       {ext(kDown), ext(kDown), ext(kDown), ext(kRight), ext(kRight), ext(kUp), ext(kUp), ext(kUp),
        ext(kUp), ext(kLeft)},
       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {7, 4}, {10, 7}, {9, 7}, {8, 7}, {7, 7}, {6, 4}, {3, 1}}},
      {"entries longer than entry 1 show its width only",
       {.rows = 4,
        .columns = 3,
        .gap = 2,
        .top = 10,
        .left = 20,
        .normalAttribute = kNormal,
        .highlightAttribute = kHighlight},
       entriesOfWidth(20, 5, 4),
       9,
       {ext(kRight), ext(kDown), ext(kLeft), ext(kLeft), ext(kLeft), ext(kLeft)},
       {{9, 1}, {13, 5}, {14, 5}, {10, 5}, {6, 5}, {2, 1}, {1, 1}}},
      {"one row scrolls one entry at a time",
       {.rows = 1,
        .columns = 4,
        .gap = 3,
        .top = 25,
        .left = 1,
        .normalAttribute = kNormal,
        .highlightAttribute = kHighlight},
       entriesOfWidth(6, 6, 0),
       1,
       {ext(kRight), ext(kDown), ext(kDown), ext(kDown), ext(kRight), ext(kDown), ext(kUp),
        ext(kLeft), ext(kUp), ext(kUp), ext(kLeft), ext(kLeft)},
       {{1, 1},
        {2, 1},
        {3, 1},
        {4, 1},
        {5, 2},
        {6, 3},
        {6, 3},
        {5, 3},
        {4, 3},
        {3, 3},
        {2, 2},
        {1, 1},
        {1, 1}}},
      {"the file browser scrolls a column on and back",
       kBrowser,
       entries(60),
       44,
       {ext(kDown), ext(kDown), ext(kUp), ext(kUp)},
       {{44, 1}, {45, 1}, {46, 10}, {45, 10}, {44, 10}}},
  };
  for (const auto& c : cases) {
    // A table of the wrong length would compare pages with the wrong steps, and an empty one would
    // break shown.back() below. The case is marked as failed and the others still run.
    if (c.shown.size() != c.arrows.size() + 1) {
      ADD_FAILURE() << c.name << ": the table needs a step for each arrow and one before";
      continue;
    }
    std::vector<KeyPress> script = c.arrows;
    script.push_back(platform::charKey(13));
    KitRig rig(script);
    const PickResult pick = runPick(rig, c.list, c.start, c.layout);
    EXPECT_EQ(pick, (PickResult{13, c.shown.back().current})) << c.name;
    const auto& pages = rig.backend.presented();
    // One page is due before the first key and one after each arrow; the closing Enter must not
    // add another.
    EXPECT_EQ(pages.size(), c.shown.size()) << c.name;
    // Both sizes bound the index because the check above does not stop the test when the counts
    // differ.
    for (std::size_t i = 0; i < pages.size() && i < c.shown.size(); ++i) {
      const Step& step = c.shown[i];
      // The recorded copies are compared, as the kit's own page holds only the state after the
      // last arrow.
      EXPECT_EQ(differences(pages[i], expectedPage(c.layout, c.list, step.current, step.first)), "")
          << c.name << ", after " << i << " arrows: entry " << step.current << " highlighted, "
          << step.first << " first";
    }
  }
}

TEST(PickFromList, OtherKeysEndThePick) {
  struct Case {
    KeyPress key;
    // A character key is answered as its code, an extended key as its scan code made negative, so
    // Home gives -71. The code 0xE1 must come back as 225; passed through a signed char it would
    // be -31 and look like an extended key.
    int result;
  } cases[] = {
      {platform::charKey(13), 13},
      {platform::charKey(27), 27},
      {platform::charKey('d'), 'd'},
      {platform::charKey(0xE1), 0xE1},
      {ext(kHome), -71},
      {ext(kPgUp), -73},
      {ext(kPgDn), -81},
      {ext(kF1), -59},
      {ext(kDel), -83},
  };
  for (const auto& c : cases) {
    // The Down before the tested key moves the pick from 4 to 5, so the answer must carry the
    // current entry and not the start.
    KitRig rig({ext(kDown), c.key});
    const PickResult pick = runPick(rig, entries(12), 4);
    EXPECT_EQ(pick, (PickResult{c.result, 5})) << c.result;
  }
}

// A refusal answers kPickNoGrid with the start entry unchanged. It must come before any other
// effect: the scripted key stays unread, no page is presented and no cell is touched.
TEST(PickFromList, AGridWithoutSlotsIsRefused) {
  struct Case {
    int rows, columns;
  } cases[] = {{0, 5}, {9, 0}, {0, 0}, {-1, 5}, {9, -2}};
  for (const auto& c : cases) {
    KitRig rig({platform::charKey(13)});
    PickLayout layout = kBrowser;
    layout.rows = c.rows;
    layout.columns = c.columns;
    const PickResult pick = runPick(rig, entries(12), 4, layout);
    EXPECT_EQ(pick, (PickResult{kPickNoGrid, 4})) << c.rows << "x" << c.columns;
    EXPECT_EQ(rig.backend.keysLeft(), 1u) << c.rows << "x" << c.columns;
    EXPECT_EQ(rig.backend.presentCount(), 0) << c.rows << "x" << c.columns;
    // A layout with 0 rows makes expectedPage return the untouched page. entries(1) is passed only
    // because that helper reads the length of the first entry.
    EXPECT_EQ(differences(rig.kit.page(), expectedPage({.rows = 0,
                                                        .columns = 0,
                                                        .gap = 0,
                                                        .top = 1,
                                                        .left = 1,
                                                        .normalAttribute = 0,
                                                        .highlightAttribute = 0},
                                                       entries(1), 0, 0)),
              "")
        << c.rows << "x" << c.columns;
  }

  // A refused pick leaves the previous one to resume; without one, resume is refused too.
  KitRig rig({ext(kDown), platform::charKey(13), ext(kDown), platform::charKey(13)});
  const auto list = entries(12);
  EXPECT_EQ(runPick(rig, list, 2), (PickResult{13, 3}));
  PickLayout none = kBrowser;
  none.rows = 0;
  EXPECT_EQ(runPick(rig, list, 7, none), (PickResult{kPickNoGrid, 7}));
  // The refused pick read no key, so the second Down and Enter are still there. The resume goes on
  // from entry 3 to 4 and ignores both the start of 7 and the layout without rows.
  EXPECT_EQ(runPick(rig, list, 7, none, kPickResume), (PickResult{13, 4}));
  // With nothing to resume the arguments count again, so the layout without rows is refused.
  KitRig fresh;
  EXPECT_EQ(runPick(fresh, list, 7, none, kPickResume), (PickResult{kPickNoGrid, 7}));
}

TEST(PickFromList, BlankSlotsAfterTheLastEntry) {
  KitRig rig({platform::charKey(13)});
  const auto list = entries(60);
  // The start of 50 opens the grid at 46, which puts entry 55 in slot 9, at the top of the second
  // grid column. The row read below is 5 * 12 + 4 * 2 = 68 characters long, and its gaps must
  // still be dots.
  runPick(rig, list, 50);
  // Entries 46-60 fill the first slots; columns 3-5 of the grid are blank.
  EXPECT_EQ(rig.kit.page().rowText(kBrowser.top).substr(kBrowser.left - 1, 68),
            "ENTRY46.MOD ..ENTRY55.MOD .." + std::string(12, ' ') + ".." + std::string(12, ' ') +
                ".." + std::string(12, ' '));
  EXPECT_EQ(differences(rig.kit.page(), expectedPage(kBrowser, list, 50, 46)), "");
}

TEST(PickFromList, ResumeContinuesThePreviousPick) {
  // Home is not a move within the grid, so it ends the pick, but the position it leaves behind can
  // be resumed. Down has already scrolled the grid to first = 10.
  KitRig rig({ext(kDown), ext(kHome)});
  const auto list = entries(60);
  const PickResult pick = runPick(rig, list, 45);
  EXPECT_EQ(pick, (PickResult{-71, 46}));

  // The layout, n and position come from the previous pick; the arguments are not used.
  rig.backend.addKeys({ext(kDown), platform::charKey(13)});
  // Both variables work in two directions. selected goes in as the number of entries and comes out
  // as the chosen one; key goes in as new or resume and comes out as the key that ended the pick.
  int selected = 1;
  int key = kPickResume;
  pickFromList(rig.kit, list, 1, selected, key, 0x00, 0x00, 3, 1, 0, 1, 1);
  EXPECT_EQ(key, 13);
  EXPECT_EQ(selected, 47);
  // Slot 0 must hold entry 10; a grid that had gone back to entry 1 would show '0' here. Entry 47
  // is in slot 37, hence one row down and four grid columns of 14 cells across.
  EXPECT_EQ(rig.kit.page().cell(kBrowser.top, kBrowser.left + 5).character, '1');  // ENTRY10
  EXPECT_EQ(rig.kit.page().cell(kBrowser.top + 1, kBrowser.left + 4 * 14).attribute, kHighlight);

  // Without an earlier pick, resume starts a new one.
  KitRig fresh({platform::charKey(13)});
  EXPECT_EQ(runPick(fresh, list, 7, kBrowser, kPickResume), (PickResult{13, 7}));
  EXPECT_EQ(differences(fresh.kit.page(), expectedPage(kBrowser, list, 7, 1)), "");
}

TEST(PickFromList, ShortOrMissingEntriesShowBlanks) {
  KitRig rig({platform::charKey(13)});
  CellPage& page = rig.kit.page();
  // "XY" is shorter than entry 1, which sets the width to 6, and a third entry is announced below
  // but absent. expectedPage cannot serve here, as it would read past the end of "XY".
  const std::vector<std::string> list = {"ABCDEF", "XY"};
  int selected = 3;  // more entries than the array holds
  int key = kPickNew;
  pickFromList(rig.kit, list, 1, selected, key, kNormal, kHighlight, 2, 2, 1, 1, 1);
  // Thirteen cells cover two grid columns of 6 and the gap of 1. The third slot starts in column 8
  // of row 1 and must be blank.
  EXPECT_EQ(page.rowText(1).substr(0, 13), "ABCDEF       ");
  EXPECT_EQ(page.rowText(2).substr(0, 13), "XY           ");
  EXPECT_EQ(selected, 1);
}

}  // namespace
}  // namespace screenkit
