#include "designer/designer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/session.h"
#include "tests/support/screen_match.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

// The plain screen until the menu exists: the title bar white on red (t), the rest light grey on
// black, as drawMenu writes it.
const test_support::ScreenGolden kMenu = {.text = R"(
 VANTOREX                                                         Version )" ZENTRA_VERSION R"(

  E  Exit
)",
                                          .attributes = R"(
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
)",
                                          .legend = {{' ', 0x07}, {'t', 0x4F}}};

// Exit leaves the screen cleared to light grey on black.
const test_support::ScreenGolden kCleared = {.text = "", .attributes = "", .legend = {{' ', 0x07}}};

TEST(Designer, ShowsItsMenuAndEndsOnE) {
  const struct {
    std::string keys;
    const test_support::ScreenGolden* screen;
  } cases[] = {{"", &kMenu}, {"x{Esc}{F1}", &kMenu}, {"xe", &kCleared}, {"E", &kCleared}};
  test_support::TempDir dir;
  for (const auto& c : cases) {
    platform::SessionOptions options;
    options.keys = c.keys;
    options.dump = (dir.path() / "page.txt").string();
    options.dumpAttrs = (dir.path() / "attrs.txt").string();
    const int status =
        platform::runSession(options, [](platform::Screen& screen, platform::Services& services) {
          Designer designer(screen, services);
          return runDesigner(designer);
        });
    EXPECT_EQ(status, 0) << c.keys;
    EXPECT_TRUE(test_support::dumpMatches(dir.read("page.txt"), dir.read("attrs.txt"), *c.screen))
        << c.keys;
  }
}

}  // namespace
}  // namespace designer
