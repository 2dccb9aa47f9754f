/*
 * Runs the field editor on scripted key presses and checks what comes back and what was drawn. A
 * rig is built with its keys first, then an edit reads them and changes the text, length and exit
 * code in place. Two pages are compared afterwards: the kit's own page holds the state after the
 * edit, while the backend's last presented page holds the screen as it stood when the last key was
 * read. Resume tests need two or more edits on the same rig, because the kit remembers the earlier
 * field.
 */
#include "screenkit/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "kit_rig.h"

namespace screenkit {
namespace {

using platform::CellPage;
using platform::CursorShape;
using platform::KeyPress;
using namespace platform::scan;
using testing::KitRig;
using testing::typed;
using testing::operator+;

// Columns count from 1, while the string from rowText counts from 0, so column 10 is index 9
// there.
constexpr int kRow = 5, kColumn = 10;
// The two colours differ so that a test can tell a cell drawn during the edit from one repainted
// at its end.
constexpr int kEditColour = 0x70, kExitColour = 0x1E;

// An extended key that ends the edit comes back as its negated scan code: Up, scan code 72, gives
// -72.
KeyPress ext(uint8_t scan) {
  return platform::extendedKey(scan);
}
// A character that ends the edit comes back as its own positive code, so Enter gives 13 and Esc
// 27.
KeyPress key(uint8_t code) {
  return platform::charKey(code);
}
// A bare braced list cannot be an operand of +, so this makes a vector that can be joined to the
// result of typed().
std::vector<KeyPress> keys(std::initializer_list<KeyPress> list) {
  return list;
}

struct Edit {
  std::string text;
  // No finished edit yields -1, as a blank field has length 0, so -1 afterwards means the length
  // was never written.
  int length = -1;
  // Works both ways: the entry mode goes in here and the code of the key that ended the edit comes
  // out.
  int exitCode = 0;
};

// Takes the text by value, so a case table's own string stays as it was and can be compared with
// the result. The column can be changed for tests that place the field elsewhere.
Edit runEdit(KitRig& rig, std::string text, int numericOnly = 0, int upperCase = 0,
             int exitCode = kEditNew, int column = kColumn) {
  Edit edit{std::move(text), -1, exitCode};
  editField(rig.kit, edit.text, edit.length, edit.exitCode, numericOnly, upperCase, kExitColour,
            kEditColour, kRow, column);
  return edit;
}

// Position of the cursor in the field, counted from 1.
int cursorPosition(const CellPage& page, int row = kRow, int column = kColumn) {
  // EXPECT is needed here, since the ASSERT macros return without a value and do not compile in a
  // function that returns int. A wrong row is reported and the column is still worked out.
  EXPECT_EQ(page.cursorRow, row);
  // With the field starting in column 10, a cursor in column 12 is on position 3.
  return page.cursorColumn - column + 1;
}

// The text's size is the field's width, so the result is padded or cut to the same size. In the
// first case two Rights reach position 3, x is refused without moving the cursor, and 5 lands on
// position 3 and moves it to 4. The length runs to the last non-blank, so "125 " has length 3.
TEST(EditField, KeysAndExitCodes) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<KeyPress> keys;
    int numericOnly, upperCase;
    bool insertShape;  // the cursor shape before the edit is a tall block
    std::string out;
    // After a character on the last position the cursor stays there, so "xy" typed into a field of
    // two leaves it on 2, not 3.
    int exitCode, length, cursor;
  } cases[] = {
      {"numeric field refuses a letter, overwrites on position 3", "12  ",
       keys({ext(kRight), ext(kRight), key('x'), key('5'), key(13)}), 1, 0, false, "125 ", 13, 3,
       4},
      {"numeric field takes + - . E e", "      ", typed("+-.Ee") + keys({key(13)}), 1, 0, false,
       "+-.Ee ", 13, 5, 6},
      {"character on the last position ends the edit", "AB", typed("xy"), 0, 0, false, "xy", 'y', 2,
       2},
      {"Backspace on position 1", "ABCD", keys({key(8)}), 0, 0, false, "ABCD", 8, 4, 1},
      {"Backspace on position 3", "ABCD", keys({ext(kRight), ext(kRight), key(8), key(13)}), 0, 0,
       false, "ACD ", 13, 3, 2},
      {"insert mode pushes the rest right, the last is lost", "ABCD",
       keys({ext(kRight), key('X'), key(13)}), 0, 0, true, "AXBC", 13, 4, 3},
      {"insert on the last position ends the edit", "ABCD", keys({ext(kEnd), key('Z')}), 0, 0, true,
       "ABCZ", 'Z', 4, 4},
      {"Esc returns the changed text", "ABCD", keys({key('Z'), key(27)}), 0, 0, false, "ZBCD", 27,
       4, 2},
      {"Enter", "AB", keys({key(13)}), 0, 0, false, "AB", 13, 2, 1},
      {"Tab", "AB", keys({key(9)}), 0, 0, false, "AB", 9, 2, 1},
      {"Ctrl+Enter", "AB", keys({key(10)}), 0, 0, false, "AB", 10, 2, 1},
      {"Up", "AB", keys({ext(kUp)}), 0, 0, false, "AB", -72, 2, 1},
      {"Down", "AB", keys({ext(kDown)}), 0, 0, false, "AB", -80, 2, 1},
      {"F1", "AB", keys({ext(kF1)}), 0, 0, false, "AB", -59, 2, 1},
      {"F10", "AB", keys({ext(kF10)}), 0, 0, false, "AB", -68, 2, 1},
      {"Page Down", "AB", keys({ext(kPgDn)}), 0, 0, false, "AB", -81, 2, 1},
      {"Shift+Tab", "AB", keys({ext(kShiftTab)}), 0, 0, false, "AB", -15, 2, 1},
      {"Left on position 1", "AB", keys({ext(kLeft)}), 0, 0, false, "AB", -75, 2, 1},
      {"Left moves back", "AB", keys({ext(kRight), ext(kLeft), ext(kLeft)}), 0, 0, false, "AB", -75,
       2, 1},
      {"Right on the last position", "AB", keys({ext(kRight), ext(kRight)}), 0, 0, false, "AB", -77,
       2, 2},
      {"upper case shows and returns capitals", "ab c", keys({key(13)}), 0, 1, false, "AB C", 13, 4,
       1},
      {"upper case on typed letters and the exit code", "..", typed("qz"), 0, 1, false, "QZ", 'Z',
       2, 2},
      {"upper case off keeps the case", "ab", typed("Qz"), 0, 0, false, "Qz", 'z', 2, 2},
      {"all blank has length 0, End goes to position 1", "    ", keys({ext(kEnd), key(13)}), 0, 0,
       false, "    ", 13, 0, 1},
      {"End goes after the last non-blank", "AB  ", keys({ext(kEnd), key('x'), key(13)}), 0, 0,
       false, "ABx ", 13, 3, 4},
      {"End on a full field stays on the last position", "ABCD", keys({ext(kEnd), key(13)}), 0, 0,
       false, "ABCD", 13, 4, 4},
      {"only code 32 is blank: 0 and 255 count", std::string("A\xFF\0 ", 4),
       keys({ext(kEnd), key(13)}), 0, 0, false, std::string("A\xFF\0 ", 4), 13, 3, 4},
      {"Home", "ABCD", keys({ext(kEnd), ext(kHome), key('h'), key(13)}), 0, 0, false, "hBCD", 13, 4,
       2},
      {"Del pulls the rest left, cursor stays", "ABCD", keys({ext(kRight), ext(kDel), key(13)}), 0,
       0, false, "ACD ", 13, 3, 2},
      {"Del on the last position", "ABCD", keys({ext(kEnd), ext(kDel), key(13)}), 0, 0, false,
       "ABC ", 13, 3, 4},
      {"Alt+C clears and goes home", "ABCD", keys({ext(kEnd), ext(kAltC), key('x'), key(13)}), 0, 0,
       false, "x   ", 13, 1, 2},
      {"Alt+R restores the text, cursor stays", "ABCD",
       keys({key('x'), key('y'), ext(kDel), ext(kAltR), key(13)}), 0, 0, false, "ABCD", 13, 4, 3},
      {"Alt+R restores in capitals", "abcd", keys({ext(kAltC), ext(kAltR), key(13)}), 0, 1, false,
       "ABCD", 13, 4, 1},
      {"Ins switches to insert mode", "ABCD", keys({ext(kIns), key('X'), key(13)}), 0, 0, false,
       "XABC", 13, 4, 2},
      {"Ins switches to overwrite mode", "ABCD", keys({ext(kIns), key('X'), key(13)}), 0, 0, true,
       "XBCD", 13, 4, 2},
      {"unhandled extended key without a scan code", "AB", keys({ext(0)}), 0, 0, false, "AB", 0, 2,
       1},
  };
  for (const auto& c : cases) {
    // A new rig for each case keeps the remembered field and leftover keys of one case out of the
    // next.
    KitRig rig(c.keys);
    rig.kit.page().cursorShape = c.insertShape ? CursorShape{6, 13} : CursorShape{6, 7};
    const Edit edit = runEdit(rig, c.text, c.numericOnly, c.upperCase);
    EXPECT_EQ(edit.text, c.out) << c.name;
    EXPECT_EQ(edit.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(edit.length, c.length) << c.name;
    EXPECT_EQ(cursorPosition(rig.kit.page()), c.cursor) << c.name;
    // A key left over means that the edit ended too early, even if the text happens to match.
    EXPECT_EQ(rig.backend.keysLeft(), 0u) << c.name;
  }
}

// Codes 128-255 are characters like any other: typed on the last position they end the edit
// with the code itself, never a negative number from a signed char.
TEST(EditField, HighCharacterOnTheLastPositionEndsWithItsCode) {
  struct Case {
    uint8_t code;
    // Codes 0x81 and 0xE1 run with upper case on and must still come back unchanged.
    int numericOnly, upperCase;
  } cases[] = {{128, 0, 0}, {0x81, 0, 1}, {0xC4, 0, 0}, {0xE1, 0, 1}, {0xFE, 0, 0}, {0xFF, 0, 0}};
  for (const auto& c : cases) {
    // End on a full field stops on the last position, so the next character ends the edit without
    // Enter.
    KitRig rig(keys({ext(kEnd), key(c.code)}));
    const Edit edit = runEdit(rig, "AB", c.numericOnly, c.upperCase);
    // The cast to int makes a failure print a number, as a uint8_t is streamed as a character.
    EXPECT_EQ(edit.exitCode, c.code) << int(c.code);
    // Where char is signed, 0xE1 would read as -31 and never equal 225, hence the cast.
    EXPECT_EQ(static_cast<uint8_t>(edit.text[1]), c.code) << int(c.code);
    EXPECT_EQ(edit.length, 2) << int(c.code);
    EXPECT_EQ(rig.kit.page().cell(kRow, kColumn + 1).character, c.code) << int(c.code);
  }
  // Elsewhere in the field such a code is typed and the edit goes on; a numeric field refuses it.
  KitRig rig(keys({key(0xE1), key(0xB0), key(13)}));
  // The literal is in two pieces because a hex escape takes in all hex digits that follow, and C
  // is one.
  EXPECT_EQ(runEdit(rig, "ABC").text,
            "\xE1\xB0"
            "C");
  KitRig numeric(keys({key(0xE1), key('7'), key(13)}));
  // The refused 0xE1 leaves the cursor on position 1, so 7 replaces the 1 and "12" becomes "72".
  const Edit refused = runEdit(numeric, "12", 1);
  EXPECT_EQ(refused.text, "72");
  EXPECT_EQ(refused.exitCode, 13);
}

TEST(EditField, FieldLayoutMembersGoWhereTheyBelong) {
  // Every member different, so that any two swapped show.
  const FieldLayout layout{.row = 3,
                           .column = 7,
                           .editAttribute = 0x4E,
                           .exitAttribute = 0x2F,
                           .numericOnly = true,
                           .upperCase = true};
  // The numeric switch refuses x and the upper case switch turns b into B, so the result "5B  "
  // depends on both.
  KitRig rig(keys({key('x'), key('5'), key(13)}));
  CellPage& page = rig.kit.page();
  // Starts in overwrite mode. In insert mode the 5 would push the rest right and give "5AB " with
  // length 3.
  page.cursorShape = {6, 7};
  std::string text = "ab  ";
  EXPECT_EQ(editField(rig.kit, text, layout), (FieldExit{13, 2}));
  EXPECT_EQ(text, "5B  ");
  const CellPage& shown = rig.backend.lastPresented();
  // The field's column 7 is index 6 in the row string.
  EXPECT_EQ(shown.rowText(3).substr(6, 4), "5B  ");
  EXPECT_EQ(shown.cursorRow, 3);
  EXPECT_EQ(shown.cursorColumn, 8);
  // The same four cells are read from both pages: the presented one still has the edit colour, the
  // kit's page already has the exit colour.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(shown.cell(3, 7 + k).attribute, 0x4E) << k;
    EXPECT_EQ(page.cell(3, 7 + k).attribute, 0x2F) << k;
  }

  // The switches off, and a resume through the entry code.
  KitRig plain(keys({key('x'), key(27), ext(kF1)}));
  std::string word = "ab";
  const FieldLayout off{.row = 1, .column = 1, .editAttribute = 0x70, .exitAttribute = 0x07};
  // With both switches off x is accepted and stays small. Typing it moves the cursor to position
  // 2, where the resume below must find it.
  EXPECT_EQ(editField(plain.kit, word, off), (FieldExit{27, 2}));
  EXPECT_EQ(word, "xb");
  // Runs on the same kit as the edit before it and reads the F1 left in the script.
  EXPECT_EQ(editField(plain.kit, word, off, kEditResumeCursor), (FieldExit{-59, 2}));
  EXPECT_EQ(cursorPosition(plain.backend.lastPresented(), 1, 1), 2);

  // An empty text comes back at once with the entry code.
  KitRig none;
  std::string empty;
  // This form reports length 0 for an empty text, whereas the form with separate arguments leaves
  // the caller's length alone.
  EXPECT_EQ(editField(none.kit, empty, layout, kEditResumeColumn),
            (FieldExit{kEditResumeColumn, 0}));
}

// Checked while compiling, so making either class copyable breaks the build before a test can run.
static_assert(!std::is_copy_constructible_v<platform::Screen>);
static_assert(!std::is_copy_assignable_v<platform::Screen>);
static_assert(!std::is_copy_constructible_v<ScreenKit>);
static_assert(!std::is_copy_assignable_v<ScreenKit>);

TEST(EditField, EmptyTextReturnsAtOnce) {
  KitRig rig;  // no keys: reading one would throw
  Edit edit = runEdit(rig, "");
  EXPECT_EQ(edit.exitCode, 0);
  EXPECT_EQ(edit.length, -1);
  EXPECT_EQ(edit.text, "");
  // A cell equal to a default one shows that nothing was drawn, not even the exit colour.
  EXPECT_EQ(rig.kit.page().cell(kRow, kColumn), platform::Cell{});
}

TEST(EditField, AttributesWhileEditingAndAfter) {
  KitRig rig(keys({key('q'), ext(kRight), key(13)}));
  CellPage& page = rig.kit.page();
  // Dots in another colour surround the field, so a write outside its four cells would show.
  page.fill({'.', 0x07});
  page.cursorShape = {6, 7};
  const Edit edit = runEdit(rig, "ab c", 0, 1);
  EXPECT_EQ(edit.text, "QB C");

  // While the last key was read: the field in capitals and the edit colour, cursor on it.
  const CellPage& shown = rig.backend.lastPresented();
  // The slice starts one column before the field and ends one after it, so it takes in both
  // neighbours.
  EXPECT_EQ(shown.rowText(kRow).substr(kColumn - 2, 6), ".QB C.");
  EXPECT_EQ(shown.cursorRow, kRow);
  EXPECT_EQ(shown.cursorColumn, kColumn + 2);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(shown.cell(kRow, kColumn + k).attribute, kEditColour);

  // After: the exit colour on the field only, the cursor left where it was.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(page.cell(kRow, kColumn + k).attribute, kExitColour);
  EXPECT_EQ(page.cell(kRow, kColumn - 1), (platform::Cell{'.', 0x07}));
  EXPECT_EQ(page.cell(kRow, kColumn + 4), (platform::Cell{'.', 0x07}));
  EXPECT_EQ(page.cursorColumn, kColumn + 2);
}

// The shape before the edit picks the starting mode, each Ins flips it, and the mode and display
// together pick the shape shown. For example, 4 to 7 spans 3, less than 4, so it counts as
// overwrite and shows as 6 to 7 on VGA.
TEST(EditField, CursorShapeFollowsTheModeAndIsRestored) {
  struct Case {
    platform::AdapterClass display;
    CursorShape before;
    int insKeys;
    CursorShape during;
  } cases[] = {
      {platform::adapter::kVgaColour, {6, 7}, 0, {6, 7}},
      {platform::adapter::kVgaColour, {6, 7}, 1, {3, 7}},
      {platform::adapter::kVgaColour, {6, 7}, 2, {6, 7}},
      {platform::adapter::kVgaColour, {3, 7}, 0, {3, 7}},  // 7 - 3 >= 4: insert
      {platform::adapter::kVgaColour, {4, 7}, 0, {6, 7}},
      {platform::adapter::kCga, {0, 7}, 1, {6, 7}},
      {platform::adapter::kMonochrome, {11, 12}, 0, {12, 13}},
      {platform::adapter::kMonochrome, {11, 12}, 1, {6, 13}},
      {platform::adapter::kHercules, {6, 13}, 0, {6, 13}},
      {platform::adapter::kHercules, {6, 13}, 1, {12, 13}},
      {platform::adapter::kEgaMono, {6, 13}, 0, {3, 7}},
  };
  for (const auto& c : cases) {
    std::vector<KeyPress> script(static_cast<std::size_t>(c.insKeys), ext(kIns));
    // Esc ends the edit without touching the mode, so the page presented for it shows the shape
    // after the last Ins.
    script.push_back(key(27));
    KitRig rig(script, c.display);
    rig.kit.page().cursorShape = c.before;
    runEdit(rig, "ABC");
    EXPECT_EQ(rig.backend.lastPresented().cursorShape, c.during)
        << c.display << " " << int(c.before.startLine) << "-" << int(c.before.endLine) << " x"
        << c.insKeys;
    EXPECT_EQ(rig.kit.page().cursorShape, c.before) << c.display;
  }
}

// Every case starts from the same first edit (cursor moved to position 3, insert mode on, upper
// case, ended by Tab) and checks what its own exit remembers: a further resume with the cursor
// where the edit ended shows the cursor on that position.
TEST(EditField, ResumeContinuesTheLastField) {
  struct Case {
    const char* name;
    int mode;
    // Goes in as the column argument. Mode 1 ignores it; mode 2 takes it as the screen column for
    // the cursor and holds it within the field, so 2 gives position 1 and 70 gives position 4.
    int column;
    std::vector<KeyPress> keys;
    std::string out;
    int exitCode;
    int remembered;  // position (from 1) the next resume starts on
  } cases[] = {
      // Insert mode and upper case stay from the edit that is resumed.
      {"1: cursor where the edit ended", kEditResumeCursor, 1, typed("x") + keys({key(13)}), "ABXC",
       13, 4},
      {"2: cursor on the column", kEditResumeColumn, kColumn + 1, typed("y") + keys({key(13)}),
       "AYBC", 13, 3},
      {"2: column before the field", kEditResumeColumn, 2, typed("z") + keys({key(13)}), "ZABC", 13,
       2},
      {"2: column after the field", kEditResumeColumn, 70, typed("w"), "ABCW", 'W', 4},
      {"1: Left back to the first position", kEditResumeCursor, 1,
       keys({ext(kLeft), ext(kLeft), ext(kLeft)}), "ABCD", -75, 1},
      {"1: End, then Esc", kEditResumeCursor, 1, keys({ext(kHome), ext(kEnd), key(27)}), "ABCD", 27,
       4},
      {"2: Home, then a key the field does not take", kEditResumeColumn, kColumn + 3,
       keys({ext(kHome), ext(kF1)}), "ABCD", -59, 1},
  };
  for (const auto& c : cases) {
    // Two Rights reach position 3, Ins turns insert mode on because the shape set below starts in
    // overwrite, and code 9 is Tab. Resuming there with x inserts X before C and pushes D out,
    // giving "ABXC" with the cursor on 4.
    KitRig rig(keys({ext(kRight), ext(kRight), ext(kIns), key(9)}));
    CellPage& page = rig.kit.page();
    page.cursorShape = {6, 7};
    const Edit first = runEdit(rig, "abcd", 0, 1);
    EXPECT_EQ(first.exitCode, 9) << c.name;
    EXPECT_EQ(first.text, "ABCD") << c.name;

    // The first edit has used up its script by now, so these keys go to the resumed one.
    rig.backend.addKeys(c.keys);
    // The field shows its exit colour now; resuming gives it the remembered edit colour.
    page.setAttribute(CellPage::indexOf(kRow, kColumn), 0x44);
    Edit edit{"ABCD", -1, c.mode};
    // Passes upper case off and edit colour 0x11 on purpose: the checks below expect capitals and
    // the first edit's colour, so the remembered values must win over the arguments.
    editField(rig.kit, edit.text, edit.length, edit.exitCode, 0, 0, kExitColour, 0x11, kRow,
              c.column);
    EXPECT_EQ(edit.text, c.out) << c.name;
    EXPECT_EQ(edit.exitCode, c.exitCode) << c.name;
    // The page's shape is back to 6 to 7 before the resume, so a tall block here can only come
    // from the remembered insert mode.
    EXPECT_EQ(rig.backend.lastPresented().cursorShape, (CursorShape{3, 7})) << c.name;
    EXPECT_EQ(rig.backend.lastPresented().cell(kRow, kColumn).attribute, kEditColour) << c.name;
    EXPECT_EQ(page.cursorShape, (CursorShape{6, 7})) << c.name;

    rig.backend.addKeys({key(27)});
    Edit again{edit.text, -1, kEditResumeCursor};
    editField(rig.kit, again.text, again.length, again.exitCode, 0, 0, kExitColour, kEditColour,
              kRow, kColumn);
    // Esc does not move the cursor, so the page presented for it shows where this second resume
    // began.
    EXPECT_EQ(cursorPosition(rig.backend.lastPresented()), c.remembered) << c.name;
    EXPECT_EQ(again.text, c.out) << c.name;
  }
}

TEST(EditField, ResumeWithoutAnEarlierFieldIsANewEdit) {
  for (int mode : {kEditResumeCursor, kEditResumeColumn}) {
    KitRig rig(keys({key('x'), key(13)}));
    rig.kit.page().cursorShape = {6, 7};
    // With nothing to resume, the arguments count: upper case applies, and the column is where the
    // field starts, not a cursor position within a field. So x replaces the first letter and gives
    // "XBC" in both modes.
    const Edit edit = runEdit(rig, "abc", 0, 1, mode, kColumn + 2);
    EXPECT_EQ(edit.text, "XBC") << mode;
    EXPECT_EQ(edit.exitCode, 13) << mode;
  }
}

}  // namespace
}  // namespace screenkit
