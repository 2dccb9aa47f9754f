#include "screenkit/list_picker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit_rig.h"

namespace screenkit {
namespace {

using platform::CellPage;
using platform::KeyPress;
using namespace platform::scan;
using testing::KitRig;

// The file browser's layout.
constexpr int kGridRows = 9, kGridColumns = 5, kGap = 2, kGridTop = 11, kGridLeft = 7;
constexpr int kNormal = 0x17, kHighlight = 0x70;

KeyPress ext(uint8_t scan) {
  return platform::extendedKey(scan);
}

// n entries of 12 characters: "ENTRY01.MOD ", "ENTRY02.MOD " ...
std::vector<std::string> entries(int n) {
  std::vector<std::string> list;
  for (int i = 1; i <= n; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "ENTRY%02d.MOD ", i);
    list.push_back(text);
  }
  return list;
}

struct Pick {
  int selected;
  int key;
};

Pick runPick(KitRig& rig, const std::vector<std::string>& list, int start, int key = 0,
             int rows = kGridRows) {
  Pick pick{static_cast<int>(list.size()), key};
  pickFromList(rig.kit, list, start, pick.selected, pick.key, kNormal, kHighlight, rows,
               kGridColumns, kGap, kGridTop, kGridLeft);
  return pick;
}

// The entry shown in slot 0 of the grid, as its number.
int firstShown(const CellPage& page) {
  return std::stoi(page.rowText(kGridTop).substr(kGridLeft - 1 + 5, 2));
}

TEST(PickFromList, FileBrowserLayoutWithTwelveEntries) {
  KitRig rig({platform::charKey(13)});
  CellPage& page = rig.kit.page();
  page.fill({'.', 0x07});
  const Pick pick = runPick(rig, entries(12), 2);
  EXPECT_EQ(pick.key, 13);
  EXPECT_EQ(pick.selected, 2);

  const std::string blank(12, ' ');
  const auto row = [&](const std::string& a, const std::string& b) {
    return "......" + a + ".." + b + ".." + blank + ".." + blank + ".." + blank + "......";
  };
  EXPECT_EQ(page.rowText(10), std::string(80, '.'));
  for (int r = 0; r < 9; ++r) {
    const std::string second = r < 3 ? entries(12)[9 + r] : blank;
    EXPECT_EQ(page.rowText(kGridTop + r), row(entries(12)[r], second)) << "row " << kGridTop + r;
  }
  EXPECT_EQ(page.rowText(20), std::string(80, '.'));

  // Entry 2 highlighted, every other slot (blank ones too) in the normal attribute, gaps untouched.
  for (int r = 0; r < 9; ++r) {
    for (int column = 1; column <= 80; ++column) {
      const int x = column - kGridLeft;
      const bool inSlot = x >= 0 && x < 5 * 14 - 2 && x % 14 < 12;
      const int expected = !inSlot ? 0x07 : (r == 1 && x < 12 ? kHighlight : kNormal);
      ASSERT_EQ(page.cell(kGridTop + r, column).attribute, expected)
          << kGridTop + r << "," << column;
    }
  }
}

TEST(PickFromList, ArrowsMoveTheHighlightAndScrollByColumns) {
  struct Case {
    const char* name;
    int n, start;
    std::vector<KeyPress> keys;  // followed by Enter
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
    script.push_back(platform::charKey(13));
    KitRig rig(script);
    const Pick pick = runPick(rig, entries(c.n), c.start);
    EXPECT_EQ(pick.selected, c.selected) << c.name;
    EXPECT_EQ(pick.key, 13) << c.name;
    EXPECT_EQ(firstShown(rig.kit.page()), c.first) << c.name;
    // The highlight is where the selected entry is shown.
    const int slot = c.selected - c.first;
    const int row = kGridTop + slot % kGridRows, column = kGridLeft + slot / kGridRows * 14;
    EXPECT_EQ(rig.kit.page().cell(row, column).attribute, kHighlight) << c.name;
    EXPECT_EQ(rig.backend.presentCount(), static_cast<int>(script.size())) << c.name;
  }
}

TEST(PickFromList, OtherKeysEndThePick) {
  struct Case {
    KeyPress key;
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
    KitRig rig({ext(kDown), c.key});
    const Pick pick = runPick(rig, entries(12), 4);
    EXPECT_EQ(pick.key, c.result) << c.result;
    EXPECT_EQ(pick.selected, 5) << c.result;
  }
}

TEST(PickFromList, BlankSlotsAfterTheLastEntry) {
  KitRig rig({platform::charKey(13)});
  CellPage& page = rig.kit.page();
  page.fill({'.', 0x07});
  runPick(rig, entries(60), 50);
  // Entries 46-60 fill the first slots; columns 3-5 of the grid are blank.
  EXPECT_EQ(page.rowText(kGridTop).substr(kGridLeft - 1, 68),
            "ENTRY46.MOD ..ENTRY55.MOD .." + std::string(12, ' ') + ".." + std::string(12, ' ') +
                ".." + std::string(12, ' '));
  EXPECT_EQ(page.rowText(kGridTop + 6).substr(kGridLeft - 1, 28), "ENTRY52.MOD ..            ..");
  EXPECT_EQ(page.cell(kGridTop + 6, kGridLeft + 14).attribute, kNormal);
}

TEST(PickFromList, ResumeContinuesThePreviousPick) {
  KitRig rig({ext(kDown), ext(kHome)});
  const auto list = entries(60);
  Pick pick = runPick(rig, list, 45);
  ASSERT_EQ(pick.key, -71);
  ASSERT_EQ(pick.selected, 46);

  // The layout, n and position come from the previous pick; the arguments are not used.
  rig.backend.addKeys({ext(kDown), platform::charKey(13)});
  Pick resumed{1, kPickResume};
  pickFromList(rig.kit, list, 1, resumed.selected, resumed.key, 0x00, 0x00, 3, 1, 0, 1, 1);
  EXPECT_EQ(resumed.key, 13);
  EXPECT_EQ(resumed.selected, 47);
  EXPECT_EQ(firstShown(rig.kit.page()), 10);
  EXPECT_EQ(rig.kit.page().cell(kGridTop + 1, kGridLeft + 4 * 14).attribute, kHighlight);

  // Without an earlier pick, resume starts a new one.
  KitRig fresh({platform::charKey(13)});
  const Pick started = runPick(fresh, list, 7, kPickResume);
  EXPECT_EQ(started.selected, 7);
  EXPECT_EQ(firstShown(fresh.kit.page()), 1);
}

TEST(PickFromList, ShortOrMissingEntriesShowBlanks) {
  KitRig rig({platform::charKey(13)});
  CellPage& page = rig.kit.page();
  const std::vector<std::string> list = {"ABCDEF", "XY"};
  int selected = 3;  // more entries than the array holds
  int key = 0;
  pickFromList(rig.kit, list, 1, selected, key, kNormal, kHighlight, 2, 2, 1, 1, 1);
  EXPECT_EQ(page.rowText(1).substr(0, 13), "ABCDEF       ");
  EXPECT_EQ(page.rowText(2).substr(0, 13), "XY           ");
  EXPECT_EQ(selected, 1);
}

}  // namespace
}  // namespace screenkit
