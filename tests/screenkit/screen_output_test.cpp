/*
 * Checks the drawing calls of ScreenKit by running them on an in-memory page and reading back
 * characters, attributes and the cursor. The same pattern covers display detection, whose result
 * the kit stores on first use, so those tests build a new rig for each adapter. Rows and columns
 * count from 1, while the substr offsets into a row's text count from 0. The keyboard and timing
 * tests at the end put their own backend or clock behind the Screen, so type-ahead and waiting can
 * be tested without a real keyboard or delay.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>

#include "kit_rig.h"
#include "screenkit/screenkit.h"

namespace screenkit {
namespace {

using platform::Cell;
using platform::CellPage;
using platform::KeyPress;
using testing::KitRig;

// Packs one attribute into each character, with both end columns included, so that a stretch of a
// row can be compared with a string literal.
std::string rowAttributes(const CellPage& page, int row, int from, int to) {
  std::string out;
  for (int column = from; column <= to; ++column)
    out += static_cast<char>(page.cell(row, column).attribute);
  return out;
}

// Of these classes only kCga sets the retrace flag. The segment is 0xB000 for the first two and
// kEgaMono, but kVgaMonoOnColour still gets 0xB800.
TEST(DetectDisplay, StoresTheClassOnceWithItsVideoSegmentAndRetraceFlag) {
  struct Case {
    platform::AdapterClass found;
    uint16_t segment;
    bool retrace;
  } cases[] = {
      {platform::adapter::kMonochrome, 0xB000, false},
      {platform::adapter::kHercules, 0xB000, false},
      {platform::adapter::kCga, 0xB800, true},
      {platform::adapter::kEgaMono, 0xB000, false},
      {platform::adapter::kVgaColour, 0xB800, false},
      {platform::adapter::kVgaMonoOnColour, 0xB800, false},
  };
  for (const auto& c : cases) {
    KitRig rig({}, c.found);
    // Class 0 means that nothing has been detected yet.
    EXPECT_EQ(rig.kit.state().displayClass, 0);
    EXPECT_EQ(rig.kit.detectDisplay(), c.found) << c.found;
    EXPECT_EQ(rig.kit.state().videoSegment, c.segment) << c.found;
    EXPECT_EQ(rig.kit.state().retraceWait, c.retrace) << c.found;
    // Later calls answer the stored class, even when the screen would now say otherwise.
    rig.screen.setAdapterOverride(platform::adapter::kHercules);
    EXPECT_EQ(rig.kit.detectDisplay(), c.found) << c.found;
  }
}

TEST(DetectDisplay, FirstOutputRunsIt) {
  KitRig rig({}, platform::adapter::kCga);
  // Clearing a single cell is enough to trigger the detection. With kCga the test can check the
  // retrace flag along with the class.
  rig.kit.clearRect(1, 1, 1, 1, 7);
  EXPECT_EQ(rig.kit.state().displayClass, platform::adapter::kCga);
  EXPECT_TRUE(rig.kit.state().retraceWait);
}

TEST(WriteText, RunsOnPastColumn80WithoutMovingTheCursor) {
  KitRig rig;
  CellPage& page = rig.kit.page();
  page.cursorRow = 5;
  page.cursorColumn = 9;
  rig.kit.writeText("abc", 1, 79, 0x1E);
  EXPECT_EQ(page.cell(1, 79), (Cell{'a', 0x1E}));
  EXPECT_EQ(page.cell(1, 80), (Cell{'b', 0x1E}));
  // Cells follow one another in row order, so the character after column 80 lands in column 1 of
  // the next row.
  EXPECT_EQ(page.cell(2, 1), (Cell{'c', 0x1E}));
  EXPECT_EQ(page.cell(2, 2), Cell{});
  EXPECT_EQ(page.cursorRow, 5);
  EXPECT_EQ(page.cursorColumn, 9);

  // Past the last cell of the page nothing is written and nothing breaks.
  rig.kit.writeText("xyz", 25, 79, 0x1E);
  EXPECT_EQ(page.cell(25, 80), (Cell{'y', 0x1E}));
  // The z has no cell left and is dropped. Row 1 is checked because a write that wrapped round
  // would have put it there.
  EXPECT_EQ(page.rowText(1).substr(0, 1), " ");
}

TEST(WriteText, AttributeKeepLeavesTheColoursOfTheArea) {
  KitRig rig;
  CellPage& page = rig.kit.page();
  rig.kit.clearRect(3, 1, 3, 80, 0x44);  // red on red
  rig.kit.writeText("Hello", 3, 10, kKeepAttribute);
  // Only the low byte of an attribute counts: 0x1FF is 255 as well.
  page.cursorRow = 3;
  page.cursorColumn = 20;
  rig.kit.writeTextAtCursor("at cursor", 0x1FF);
  // The slice begins at column 9: one blank, "Hello" from column 10, five blanks, then "at cursor"
  // from column 20.
  EXPECT_EQ(page.rowText(3).substr(8, 22), " Hello     at cursor  ");
  EXPECT_EQ(rowAttributes(page, 3, 1, 80), std::string(80, '\x44'));

  // This X lands in column 20 again, because the write before it did not move the cursor.
  rig.kit.writeTextAtCursor("X", 0x170);  // low byte 0x70
  EXPECT_EQ(page.cell(3, 20), (Cell{'X', 0x70}));
  // An empty text must not touch even the attribute of the cell it starts at, which stays 0x44 and
  // does not become 0x07.
  rig.kit.writeText("", 3, 1, 0x07);
  EXPECT_EQ(page.cell(3, 1), (Cell{' ', 0x44}));
}

TEST(DrawBox, FullScreenStyle1FramesThePageAndLeavesTheInside) {
  KitRig rig;
  CellPage& page = rig.kit.page();
  page.fill({'x', 0x07});
  rig.kit.drawBox(1, 1, 25, 80, 1, 0x1F);

  EXPECT_EQ(page.rowText(1), "\xDA" + std::string(78, '\xC4') + "\xBF");
  for (int row = 2; row <= 24; ++row)
    EXPECT_EQ(page.rowText(row), "\xB3" + std::string(78, 'x') + "\xB3") << row;
  EXPECT_EQ(page.rowText(25), "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(page.cell(1, 1).attribute, 0x1F);
  EXPECT_EQ(page.cell(13, 80).attribute, 0x1F);
  EXPECT_EQ(page.cell(13, 40).attribute, 0x07);
  // The kit also remembers the pieces of the box it drew.
  EXPECT_EQ(rig.kit.state().boxPieces, (BoxPieces{196, 179, 218, 191, 192, 217}));
}

// The code page 437 line characters: single 196 ─ 179 │ 218 ┌ 191 ┐ 192 └ 217 ┘, double 205 ═
// 186 ║ 201 ╔ 187 ╗ 200 ╚ 188 ╝, and the mixed corners 213 ╒ 184 ╕ 212 ╘ 190 ╛, 214 ╓ 183 ╖ 211 ╙
// 189 ╜.
TEST(DrawBox, StylesChooseTheirPieces) {
  struct Case {
    int style;
    // The order is horizontal line, vertical line, then the corners top left, top right, bottom
    // left and bottom right. Style 3 is double across and single down, style 4 the reverse. The
    // value 177 is not a style and becomes the character of all six pieces.
    BoxPieces pieces;
  } cases[] = {
      {1, {196, 179, 218, 191, 192, 217}},   {2, {205, 186, 201, 187, 200, 188}},
      {3, {205, 179, 213, 184, 212, 190}},   {4, {196, 186, 214, 183, 211, 189}},
      {177, {177, 177, 177, 177, 177, 177}}, {0x102, {205, 186, 201, 187, 200, 188}},  // low byte 2
  };
  for (const auto& c : cases) EXPECT_EQ(boxPiecesOf(c.style), c.pieces) << c.style;
}

TEST(DrawBox, OtherStyleDrawsEveryPieceWithItsCharacterAndKeepsAttributes) {
  KitRig rig;
  CellPage& page = rig.kit.page();
  page.fill({'.', 0x20});
  // The corners are row 2, column 3 and row 5, column 7, both part of the frame. The rows above
  // and below and two columns on each side are read too, to show that the frame does not spill
  // over.
  rig.kit.drawBox(2, 3, 5, 7, 177, kKeepAttribute);
  EXPECT_EQ(page.rowText(1).substr(0, 9), ".........");
  EXPECT_EQ(page.rowText(2).substr(0, 9), "..\xB1\xB1\xB1\xB1\xB1..");
  EXPECT_EQ(page.rowText(3).substr(0, 9), "..\xB1...\xB1..");
  EXPECT_EQ(page.rowText(4).substr(0, 9), "..\xB1...\xB1..");
  EXPECT_EQ(page.rowText(5).substr(0, 9), "..\xB1\xB1\xB1\xB1\xB1..");
  EXPECT_EQ(page.rowText(6).substr(0, 9), ".........");
  for (int row = 2; row <= 5; ++row)
    EXPECT_EQ(rowAttributes(page, row, 1, 9), "\x20\x20\x20\x20\x20\x20\x20\x20\x20");
}

TEST(Rectangles, ClearFillsBlanksAndPaintChangesOnlyAttributes) {
  KitRig rig;
  CellPage& page = rig.kit.page();
  page.fill({'t', 0x07});
  rig.kit.paintRect(25, 1, 25, 80, 8);
  EXPECT_EQ(page.rowText(25), std::string(80, 't'));
  EXPECT_EQ(rowAttributes(page, 25, 1, 80), std::string(80, '\x08'));
  EXPECT_EQ(rowAttributes(page, 24, 1, 80), std::string(80, '\x07'));

  // The first call sets blanks and attribute in rows 2 and 3. The second clears row 4 with the
  // keep value, so its characters go but its 0x07 stays.
  rig.kit.clearRect(2, 3, 3, 5, 0x30);
  rig.kit.clearRect(4, 3, 4, 5, kKeepAttribute);
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(page.rowText(row).substr(0, 7), "tt   tt") << row;
  EXPECT_EQ(rowAttributes(page, 2, 2, 6), "\x07\x30\x30\x30\x07");
  EXPECT_EQ(rowAttributes(page, 4, 2, 6), "\x07\x07\x07\x07\x07");

  // paintRect writes 255 like any other attribute.
  rig.kit.paintRect(1, 1, 1, 1, kKeepAttribute);
  EXPECT_EQ(page.cell(1, 1), (Cell{'t', 255}));
}

TEST(WriteTextLines, WindowOfEachElementPaddedWithBlanks) {
  KitRig rig;
  CellPage& page = rig.kit.page();
  page.fill({'.', 0x07});
  page.cursorRow = 3;
  page.cursorColumn = 10;
  const std::string elements[] = {"ab", "Hello world", "", "x", "not written"};
  // Up to 4 elements are written downwards from the cursor, each as 4 cells beginning with its
  // second character: "Hello world" gives "ello" and "ab" gives "b" and three blanks. Elements
  // with no second character become blank lines, and the fifth is beyond the count.
  rig.kit.writeTextLines(elements, 4, 2, 4, 0x1E);
  EXPECT_EQ(page.rowText(2).substr(8, 6), "......");
  EXPECT_EQ(page.rowText(3).substr(8, 6), ".b   .");
  EXPECT_EQ(page.rowText(4).substr(8, 6), ".ello.");
  EXPECT_EQ(page.rowText(5).substr(8, 6), ".    .");
  EXPECT_EQ(page.rowText(6).substr(8, 6), ".    .");
  EXPECT_EQ(page.rowText(7).substr(8, 6), "......");
  EXPECT_EQ(rowAttributes(page, 3, 9, 14), "\x07\x1E\x1E\x1E\x1E\x07");
  EXPECT_EQ(page.cursorRow, 3);

  // A count beyond the array stops at its end; 255 keeps the attributes.
  page.cursorRow = 10;
  // Nine lines are asked for but the span has two, so row 12 must keep its dots.
  rig.kit.writeTextLines(std::span(elements, 2), 9, 1, 3, kKeepAttribute);
  EXPECT_EQ(page.rowText(10).substr(9, 3), "ab ");
  EXPECT_EQ(page.rowText(11).substr(9, 3), "Hel");
  EXPECT_EQ(page.rowText(12).substr(9, 3), "...");
  EXPECT_EQ(page.cell(10, 10).attribute, 0x07);
}

TEST(ReadScreenText, CopiesAsManyCharactersAsTheDestinationHolds) {
  KitRig rig;
  rig.kit.writeText("tail", 1, 78, 0x70);
  std::string three(3, '?');
  rig.kit.readScreenText(1, 79, three);
  // The size of the string sets how much is read, and like writing, reading runs on from column 80
  // into the next row.
  EXPECT_EQ(three, "ail");
  std::string row(80, '?');
  rig.kit.readScreenText(2, 1, row);
  EXPECT_EQ(row, "l" + std::string(79, ' '));
  std::string none;
  rig.kit.readScreenText(1, 1, none);
  EXPECT_EQ(none, "");
}

TEST(ToPrintableAscii, LineAndBlockCharacters) {
  // Double lines turn into '=', single horizontal ones into '-', vertical lines and several blocks
  // into '|', and corners into '+'. The cases with 0x80 and 0xFF also expect '+', while 0x7F
  // passes through unchanged.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\xC9\xCD\xBB", "+=+"},
      {"\xB3 \xC4", "| -"},
      {"\xB0\xB1\xB2\xBA\xDB\xDC\xDD\xDE", "||||||||"},
      {"\xF0\xCD", "=="},
      {"\xDA\xBF\xDF\x80\xFF\xB4", "++++++"},
      {"Plain text 0-9 ~\x7F", "Plain text 0-9 ~\x7F"},
      {"", ""},
  };
  // The case is copied because toPrintableAscii rewrites the string in place; original keeps the
  // input for the failure message.
  for (auto c : cases) {
    const std::string original = c.in;
    toPrintableAscii(c.in);
    EXPECT_EQ(c.in, c.out) << original;
  }
}

// A backend whose keys can already be waiting, so that type-ahead exists.
class TypeAheadBackend : public platform::HeadlessBackend {
 public:
  // Answers at once, with an empty optional when nothing waits. Keys given to addKeys are kept
  // apart from this queue.
  std::optional<KeyPress> pollKey() override {
    if (waiting.empty()) return std::nullopt;
    KeyPress key = waiting.front();
    waiting.pop_front();
    return key;
  }
  std::deque<KeyPress> waiting;
};

TEST(KeyboardHelpers, FlushDropsTypedAheadKeys) {
  TypeAheadBackend backend;
  backend.addKeys({platform::charKey('z')});
  backend.waiting = {platform::charKey('a'), platform::charKey('b')};
  platform::Screen screen(backend);
  ScreenKit kit(screen);
  ASSERT_TRUE(screen.keyWaiting());  // 'a' now sits in the type-ahead buffer, 'b' still waits
  // The flush has to empty both places, the screen's buffer with 'a' and the backend's queue with
  // 'b'. Missing either would make the readKey below return that key in place of 'z'.
  kit.flushKeyboard();
  EXPECT_TRUE(screen.keyWaiting());  // only the script's z is left: a script is not typed ahead
  EXPECT_EQ(screen.readKey(), platform::charKey('z'));
}

TEST(KeyboardHelpers, CapsLockSwitches) {
  KitRig rig(testing::typed("aA"));
  rig.kit.capsLockOn();
  EXPECT_TRUE(rig.screen.capsLock());
  // The lock turns the typed 'a' into 'A'. Once it is off, the typed 'A' comes through as it is.
  EXPECT_EQ(rig.screen.readKey(), platform::charKey('A'));
  rig.kit.capsLockOff();
  EXPECT_FALSE(rig.screen.capsLock());
  EXPECT_EQ(rig.screen.readKey(), platform::charKey('A'));
}

TEST(WaitTicks, WaitsBetweenNMinusOneAndNTicks) {
  using namespace std::chrono;
  // Time passes only while the program sleeps, so nothing really waits.
  nanoseconds now{0};
  int sleeps = 0;
  platform::HeadlessBackend backend;
  // The clock and the sleeper share now by reference: each sleep moves the time on by what was
  // asked for. Without that the time would stand still during a wait.
  platform::Screen screen(
      backend, [&] { return now; },
      [&](nanoseconds slept) {
        ++sleeps;
        now += slept;
      });
  ScreenKit kit(screen);
  // One tick of the PC timer in nanoseconds, about 54.9 ms.
  const double tickNs = 65536.0 / 1193182.0 * 1e9;

  // These cases come first because they expect a sleep count of 0, which the waits below would
  // raise.
  for (int n : {0, -5}) {
    kit.waitTicks(n);
    EXPECT_EQ(sleeps, 0) << n;
  }
  // A wait begins inside a tick that has partly passed, so n ticks may last almost one tick less.
  // For n = 3 the range is about 109.9 to 164.8 ms, plus the 2 ms allowed for the last sleep.
  for (int n : {1, 3}) {
    now += milliseconds(30);  // somewhere inside a tick
    const nanoseconds before = now;
    kit.waitTicks(n);
    const double waited = static_cast<double>((now - before).count());
    EXPECT_GE(waited, (n - 1) * tickNs) << n;
    EXPECT_LE(waited, n * tickNs + 2e6) << n;  // the sleeper's 2 ms steps
  }
}

}  // namespace
}  // namespace screenkit
