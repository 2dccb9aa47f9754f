/*
 * Draws a plain menu on the 80 by 25 text screen and runs the key loop. runDesigner draws once,
 * then waits in readKey, passing over other keys until E or e clears the screen and ends the run
 * with status 0.
 */
#include "designer/designer.h"

#include <string>

namespace designer {
namespace {

constexpr int kTitleAttribute = 79;  // white on red
constexpr int kTextAttribute = 7;    // light grey on black

void drawMenu(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  kit.clearRect(1, 1, 25, 80, kTextAttribute);
  kit.clearRect(1, 1, 1, 80, kTitleAttribute);
  kit.writeText("VANTOREX", 1, 2, kTitleAttribute);
  const std::string version = "Version " ZENTRA_VERSION;
  // Right-aligned with one blank column: "Version 1.0" has 11 characters, so it starts at column
  // 69 and ends at 79.
  kit.writeText(version, 1, 80 - static_cast<int>(version.size()), kTitleAttribute);
  kit.writeText("E  Exit", 3, 3, kTextAttribute);
}

}  // namespace

int runDesigner(Designer& designer) {
  drawMenu(designer);
  for (;;) {
    const platform::KeyPress key = designer.kit.screen().readKey();
    if (key == platform::charKey('E') || key == platform::charKey('e')) {
      designer.kit.clearRect(1, 1, 25, 80, kTextAttribute);
      return 0;
    }
  }
}

}  // namespace designer
