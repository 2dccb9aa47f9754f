/*
 * Draws shadowed dialog windows, shows a message until a key is pressed and reads a yes or no
 * answer. showMessageWindow breaks the text into lines, sizes the window to them, saves the page,
 * draws through showWindow and puts the page back after the key. showWindow and answeredYes
 * restore nothing, so a caller using them directly must redraw what the window covered.
 */
#include "screenkit/message_window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace screenkit {
namespace {

constexpr int kShadowAttribute = 8;  // dark grey on black
constexpr std::size_t kTextWidth = 70;
constexpr std::size_t kMaxLines = 3;

// Long messages (a path and a reason) are broken at blanks.
std::vector<std::string> messageLines(std::string_view message) {
  std::vector<std::string> lines;
  std::string_view rest = message;
  while (!rest.empty() && lines.size() < kMaxLines) {
    std::size_t cut = rest.size();
    if (cut > kTextWidth) {
      // The search begins at index 70, just past a full line, so a blank there still allows 70
      // characters. Without a usable blank the word is cut at 70; a cut of 0 would add an empty
      // line.
      cut = rest.rfind(' ', kTextWidth);
      if (cut == std::string_view::npos || cut == 0) cut = kTextWidth;
    }
    lines.emplace_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return lines;
}

}  // namespace

void showWindow(ScreenKit& kit, WindowFrame frame, int attribute, int boxStyle) {
  const auto [top, left, bottom, right] = frame;
  kit.drawBox(top, left, bottom, right, boxStyle, attribute);
  kit.clearRect(top + 1, left + 1, bottom - 1, right - 1, attribute);
  // The shadow is shifted one cell down and right: this strip starts at left + 1, the next at top
  // + 1, and the second also covers the corner where they meet.
  kit.paintRect(bottom + 1, left + 1, bottom + 1, right, kShadowAttribute);
  kit.paintRect(top + 1, right + 1, bottom + 1, right + 1, kShadowAttribute);
}

void showMessageWindow(ScreenKit& kit, std::string_view message, const MessageWindowLook& look) {
  const std::vector<std::string> lines = messageLines(message);
  std::size_t widest = look.prompt.size();
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  // Two frame cells and a blank on either side make the 4. The default prompt of 24 characters
  // gives width 28 and left edge 27, leaving 26 columns free on both sides.
  const int width = static_cast<int>(widest) + 4;
  const int left = (80 - width) / 2 + 1;
  // Room for the text, an empty row, the prompt and the frame: with top 10 and two lines, the text
  // is on rows 11 and 12, the prompt on 14 and the bottom edge on 15.
  const int bottom = look.top + static_cast<int>(lines.size()) + 3;
  const auto saved = kit.page().cells();
  const platform::CursorShape savedShape = kit.page().cursorShape;
  showWindow(kit, {look.top, left, bottom, left + width - 1}, look.attribute, look.boxStyle);
  for (std::size_t i = 0; i < lines.size(); ++i)
    kit.writeText(lines[i], look.top + 1 + static_cast<int>(i), left + 2, look.attribute);
  kit.writeText(look.prompt, bottom - 1, left + 2, look.attribute);
  if (look.hideCursor)
    kit.page().cursorShape = platform::CursorShape{.startLine = 32, .endLine = 0};
  // Without this a key typed ahead would close the window before the user had seen it.
  kit.flushKeyboard();
  kit.screen().readKey();
  // The user returns to the screen as it was.
  for (int i = 0; i < platform::CellPage::kCells; ++i) kit.page().setCell(i, saved[i]);
  if (look.hideCursor) kit.page().cursorShape = savedShape;
}

// The comparison is with the capitals only; any other key, including a lower-case letter as its
// code, is dropped and the wait goes on.
bool answeredYes(ScreenKit& kit) {
  kit.flushKeyboard();
  for (;;) {
    const platform::KeyPress key = kit.screen().readKey();
    if (key.ascii == 'Y') return true;
    if (key.ascii == 'N') return false;
  }
}

}  // namespace screenkit
