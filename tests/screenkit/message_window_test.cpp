#include "screenkit/message_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_rig.h"
#include "tests/support/screen_match.h"

namespace screenkit {
namespace {

using platform::CellPage;
using testing::KitRig;
using testing::typed;

// The page as the window waits for its key: the last one shown.
const CellPage& waitingPage(const KitRig& rig) {
  return rig.backend.presented().back();
}

// A double frame at row 10 around one line and the prompt, centred: 28 columns from column 27,
// the shadow one row below and one column right.
TEST(MessageWindow, DrawsTheMessageFramedAndCentred) {
  KitRig rig(typed("x"));
  const MessageWindowLook look{.top = 10, .boxStyle = 2, .prompt = "Press any key to return."};
  showMessageWindow(rig.kit, "Not saved.", look);
  EXPECT_TRUE(test_support::screenMatches(waitingPage(rig),
                                          {.text = R"(









                          ╔══════════════════════════╗
                          ║ Not saved.               ║
                          ║                          ║
                          ║ Press any key to return. ║
                          ╚══════════════════════════╝
)",
                                           .attributes = R"(









                          rrrrrrrrrrrrrrrrrrrrrrrrrrrr
                          rrrrrrrrrrrrrrrrrrrrrrrrrrrrs
                          rrrrrrrrrrrrrrrrrrrrrrrrrrrrs
                          rrrrrrrrrrrrrrrrrrrrrrrrrrrrs
                          rrrrrrrrrrrrrrrrrrrrrrrrrrrrs
                           ssssssssssssssssssssssssssss
)",
                                           .legend = {{' ', 0x07}, {'r', 0x4F}, {'s', 0x08}}}));
}

// The other program's look: a frame of double lines across and single lines down at row 9, its
// own prompt, the cursor hidden while it waits.
TEST(MessageWindow, TakesEachProgramsLook) {
  KitRig rig(typed("x"));
  rig.kit.page().cursorShape = platform::CursorShape{.startLine = 6, .endLine = 7};
  const MessageWindowLook look{
      .top = 9, .boxStyle = 3, .prompt = "Press any key to continue.", .hideCursor = true};
  showMessageWindow(rig.kit, "Not saved.", look);
  const CellPage& shown = waitingPage(rig);
  EXPECT_TRUE(
      test_support::screenMatches(shown, {.text = R"(








                         ╒════════════════════════════╕
                         │ Not saved.                 │
                         │                            │
                         │ Press any key to continue. │
                         ╘════════════════════════════╛
)",
                                          .attributes = R"(








                         rrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
                         rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrs
                         rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrs
                         rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrs
                         rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrs
                          ssssssssssssssssssssssssssssss
)",
                                          .legend = {{' ', 0x07}, {'r', 0x4F}, {'s', 0x08}}}));
  EXPECT_EQ(shown.cursorShape.startLine, 32);
  EXPECT_EQ(rig.kit.page().cursorShape.startLine, 6);
  EXPECT_EQ(rig.kit.page().cursorShape.endLine, 7);
}

// Long messages break at the last blank within 70 characters, a word longer than that is cut,
// and a fourth line is left out; the window grows with its widest line.
TEST(MessageWindow, BreaksLongMessagesIntoThreeLines) {
  const std::string word70(70, 'w');
  struct Case {
    std::string message;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {std::string(68, 'a') + " b", {std::string(68, 'a') + " b"}},
      {std::string(69, 'a') + " b", {std::string(69, 'a'), "b"}},
      {std::string(70, 'a') + " b", {std::string(70, 'a'), "b"}},
      {std::string(75, 'a'), {std::string(70, 'a'), "aaaaa"}},
      {"x " + word70 + " " + word70 + " " + word70 + " y", {"x", word70, word70}},
  };
  for (const Case& c : cases) {
    KitRig rig(typed("x"));
    showMessageWindow(rig.kit, c.message, MessageWindowLook{});
    const CellPage& shown = waitingPage(rig);
    std::size_t widest = std::string_view("Press any key to return.").size();
    for (const std::string& line : c.lines) widest = std::max(widest, line.size());
    const int width = static_cast<int>(widest) + 4;
    const int left = (80 - width) / 2 + 1;
    const int bottom = 10 + static_cast<int>(c.lines.size()) + 3;
    EXPECT_EQ(shown.cell(10, left).character, 201) << c.message;
    EXPECT_EQ(shown.cell(bottom, left + width - 1).character, 188) << c.message;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      std::string row;
      for (int k = 0; k < width - 4; ++k)
        row += static_cast<char>(shown.cell(11 + static_cast<int>(i), left + 2 + k).character);
      EXPECT_EQ(row, c.lines[i] + std::string(width - 4 - c.lines[i].size(), ' '))
          << c.message << " line " << i;
    }
  }
}

// What stood on the page comes back after the key, cell for cell; one key closes the window.
TEST(MessageWindow, GivesThePageBackAfterAKey) {
  KitRig rig(typed("ab"));
  rig.kit.writeText(std::string(80, '.'), 12, 1, 0x1E);
  const CellPage before = rig.kit.page();
  showMessageWindow(rig.kit, "Not saved.", MessageWindowLook{});
  EXPECT_EQ(rig.kit.page().cells(), before.cells());
  EXPECT_EQ(rig.screen.readKey().ascii, 'b');  // 'a' closed the window
}

TEST(AnsweredYes, ReadsUntilYOrN) {
  struct Case {
    std::string keys;
    bool yes;
    char next;  // the key left after the answer
  };
  const Case cases[] = {
      {"Y.", true, '.'},    {"N.", false, '.'},  {"xyzY.", true, '.'},
      {"ynN.", false, '.'}, {"\rY.", true, '.'}, {"nY.", true, '.'},
  };
  for (const Case& c : cases) {
    KitRig rig(typed(c.keys));
    EXPECT_EQ(answeredYes(rig.kit), c.yes) << c.keys;
    EXPECT_EQ(rig.screen.readKey().ascii, c.next) << c.keys;
  }
}

}  // namespace
}  // namespace screenkit
