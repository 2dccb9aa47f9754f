// The designer's message window and the shared one in the designer's look draw the same pages,
// so that the designer can take the shared one without a visible change.
#include "screenkit/message_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/ui/designer.h"
#include "platform/display/headless_backend.h"
#include "platform/display/screen.h"
#include "platform/session/services.h"
#include "tests/support/host_files.h"

namespace designer {
namespace {

class Recording : public platform::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void present(const platform::CellPage& page) override {
    HeadlessBackend::present(page);
    last = page;
  }
  platform::CellPage last;
};

constexpr screenkit::MessageWindowLook kDesignerLook{
    .top = 9, .boxStyle = 3, .prompt = "Press any key to continue.", .hideCursor = true};

TEST(SharedMessageWindow, DrawsTheDesignersWindow) {
  const std::string cases[] = {
      "",
      "No directory XFILES here: the design was not saved for ZENTRA.",
      "The design was not saved: XFILES\\PASSIVE.TMP: cannot replace the file: the disk is full "
      "and nothing was written",
      std::string(75, 'w') + " " + std::string(200, 'v'),
  };
  for (const std::string& message : cases) {
    const std::vector<platform::KeyPress> keys = {platform::charKey('x')};
    Recording theirs(keys), ours(keys);
    platform::Screen theirScreen(theirs), ourScreen(ours);
    platform::Services services = test_support::servicesWithHostFiles();
    Designer d(theirScreen, services);
    screenkit::ScreenKit kit(ourScreen);
    for (platform::Screen* screen : {&theirScreen, &ourScreen}) {
      screen->page().fill({'.', 0x1E});
      screen->page().cursorShape = platform::CursorShape{.startLine = 6, .endLine = 7};
    }
    showMessageWindow(d, message);
    screenkit::showMessageWindow(kit, message, kDesignerLook);
    EXPECT_EQ(theirs.last.cells(), ours.last.cells()) << message;
    EXPECT_EQ(theirs.last.cursorShape.startLine, ours.last.cursorShape.startLine) << message;
    EXPECT_EQ(theirScreen.page().cells(), ourScreen.page().cells()) << message;
    EXPECT_EQ(theirScreen.page().cursorShape.startLine, ourScreen.page().cursorShape.startLine)
        << message;
  }
}

}  // namespace
}  // namespace designer
