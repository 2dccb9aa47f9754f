// Frames in every style and colour, the glyphs of the low codes, blinking text and one text
// field. After each edit the exit code and the text are shown; Esc writes a numbered marker;
// after Enter, q quits, g shows a test picture on the graphics screen until a key is pressed,
// and any other key edits again.
#include <CLI/CLI.hpp>
#include <string>

#include "platform/session/command_line.h"
#include "platform/session/session.h"
#include "screenkit/screenkit.h"

namespace {

constexpr int kFieldRow = 14, kFieldColumn = 12;

void drawScreen(screenkit::ScreenKit& kit) {
  kit.clearRect(1, 1, 25, 80, 0x07);
  kit.clearRect(1, 1, 1, 80, 0x70);
  kit.writeText("kitdemo: the screen toolkit on this terminal", 1, 3, 0x70);
  struct Frame {
    int style, attribute;
    const char* label;
  };
  const Frame frames[] = {{1, 0x1F, "style 1"},
                          {2, 0x4E, "style 2"},
                          {3, 0x2A, "style 3"},
                          {4, 0x3C, "style 4"},
                          {177, 0x06, "style 177"}};
  int left = 2;
  for (const Frame& frame : frames) {
    kit.drawBox(3, left, 7, left + 13, frame.style, frame.attribute);
    kit.clearRect(4, left + 1, 6, left + 12, frame.attribute & 0x70);
    kit.writeText(frame.label, 5, left + 2, frame.attribute);
    left += 16;
  }
  // All sixteen foregrounds on black, then on grey, and the eight backgrounds.
  for (int colour = 0; colour < 16; ++colour) {
    kit.writeText("\xDB\xDB", 9, 3 + colour * 3, colour);
    kit.writeText("Ab", 10, 3 + colour * 3, 0x70 | colour);
  }
  for (int colour = 0; colour < 8; ++colour) kit.writeText("  ", 11, 3 + colour * 3, colour * 16);
  kit.writeText("Blinking", 11, 30, 0x8C);
  std::string glyphs;
  for (int code : {1,   2,   3,   4,   5,   6,   14,  15,  16,  17,  18,  24,  25,  26,
                   27,  29,  30,  31,  127, 176, 177, 178, 219, 220, 221, 222, 223, 224,
                   225, 227, 228, 230, 234, 236, 241, 246, 248, 251, 253, 254})
    glyphs += static_cast<char>(code);
  kit.writeText(glyphs, 11, 40, 0x0F);
  kit.writeText("Field:", kFieldRow, 4, 0x07);
  kit.writeText("Home End Del Ins and the arrows edit; Enter, then q, quits.", 22, 3, 0x08);
}

// The EGA screen's left half blue, its right half yellow, a white diagonal across both.
void showTestPicture(platform::Screen& screen) {
  screen.setGraphicsMode(platform::GraphicsMode::kEga);
  platform::GraphicsScreen& graphics = screen.graphics();
  for (int y = 0; y < graphics.height(); ++y)
    for (int x = 0; x < graphics.width(); ++x)
      graphics.setPixel(x, y, x < graphics.width() / 2 ? 1 : 14);
  for (int x = 0; x < graphics.width(); ++x)
    graphics.setPixel(x, x * graphics.height() / graphics.width(), 15);
  screen.readKey();
  screen.setGraphicsMode(platform::GraphicsMode::kText);
}

int run(platform::Screen& screen, platform::Services&) {
  screenkit::ScreenKit kit(screen);
  drawScreen(kit);
  std::string text = "HELLO WORLD         ";
  int escapes = 0;
  for (;;) {
    kit.flushKeyboard();
    const auto [exitCode, length] = screenkit::editField(
        kit, text,
        {.row = kFieldRow, .column = kFieldColumn, .editAttribute = 0x70, .exitAttribute = 0x1F});
    kit.clearRect(16, 1, 18, 80, 0x07);
    kit.writeText("Exit code: " + std::to_string(exitCode) + "  length: " + std::to_string(length),
                  16, 4, 0x0E);
    kit.writeText("Text: [" + text + "]", 17, 4, 0x0E);
    if (exitCode == 27) {
      kit.clearRect(19, 1, 19, 80, 0x07);
      kit.writeText("Esc answered " + std::to_string(++escapes), 19, 4, 0x4F);
    }
    if (exitCode == 13) {
      kit.writeText("q quits, g shows a picture, any other key edits again", 18, 4, 0x0B);
      const platform::KeyPress key = screen.readKey();
      if (key == platform::charKey('q')) return 0;
      if (key == platform::charKey('g')) showTestPicture(screen);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Shows the screen toolkit on the terminal", "kitdemo");
  platform::SessionOptions options;
  addSessionOptions(app, options);
  if (auto ended = platform::parseCommandLine(app, argc, argv)) return *ended;
  return platform::finishOutput("kitdemo", platform::runSession(options, run));
}
