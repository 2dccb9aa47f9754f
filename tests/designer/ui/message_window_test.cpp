// The designer's message window: the shared window in the designer's look, over the page it
// gives back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/ui/designer.h"
#include "platform/display/headless_backend.h"
#include "platform/display/screen.h"
#include "platform/session/services.h"
#include "tests/support/host_files.h"
#include "tests/support/screen_match.h"

namespace designer {
namespace {

// Keeps the page shown last: the window as it waits for its key.
class Recording : public platform::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void present(const platform::CellPage& page) override {
    HeadlessBackend::present(page);
    last = page;
  }
  platform::CellPage last;
};

struct Rig {
  Recording backend{std::vector<platform::KeyPress>{platform::charKey('x')}};
  platform::Screen screen{backend};
  platform::Services services = test_support::servicesWithHostFiles();
  Designer designer{screen, services};
};

// The menu's frame (double across, single down) at row 9, centred around the message and the
// designer's prompt, white on red with the shadow below and to the right.
TEST(DesignerMessageWindow, FramesTheMessageAtRowNine) {
  Rig rig;
  showMessageWindow(rig.designer, "No directory XFILES here: the design was not saved for ZENTRA.");
  EXPECT_TRUE(test_support::screenMatches(rig.backend.last,
                                          {.text = R"(








       ╒════════════════════════════════════════════════════════════════╕
       │ No directory XFILES here: the design was not saved for ZENTRA. │
       │                                                                │
       │ Press any key to continue.                                     │
       ╘════════════════════════════════════════════════════════════════╛
)",
                                           .attributes = R"(








       rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
       rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrs
       rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrs
       rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrs
       rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrs
        ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss
)",
                                           .legend = {{' ', 0x07}, {'r', 0x4F}, {'s', 0x08}}}));
}

// Whatever the message, the cursor is hidden while the window waits, and after the key the page
// and the cursor are as they were, so that the entry goes on where it stood.
TEST(DesignerMessageWindow, GivesThePageAndTheCursorBack) {
  const std::string cases[] = {
      "",
      "No directory XFILES here: the design was not saved for ZENTRA.",
      "The design was not saved: XFILES\\PASSIVE.TMP: cannot replace the file: the disk is full "
      "and nothing was written",
      std::string(75, 'w') + " " + std::string(200, 'v'),
  };
  for (const std::string& message : cases) {
    Rig rig;
    rig.screen.page().fill({'.', 0x1E});
    rig.screen.page().cursorShape = platform::CursorShape{.startLine = 6, .endLine = 7};
    const platform::CellPage before = rig.screen.page();
    showMessageWindow(rig.designer, message);
    EXPECT_EQ(rig.backend.last.cursorShape.startLine, 32) << message;
    EXPECT_NE(rig.backend.last.cells(), before.cells()) << message;
    EXPECT_EQ(rig.screen.page().cells(), before.cells()) << message;
    EXPECT_EQ(rig.screen.page().cursorShape.startLine, 6) << message;
    EXPECT_EQ(rig.screen.page().cursorShape.endLine, 7) << message;
  }
}

}  // namespace
}  // namespace designer
