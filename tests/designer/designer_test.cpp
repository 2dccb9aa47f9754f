#include "designer/designer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/session.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

TEST(Designer, ShowsItsMenuAndEndsOnE) {
  std::string menu =
      " VANTOREX                                                         Version " ZENTRA_VERSION
      " \n";
  const std::string blank = std::string(80, ' ') + "\n";
  menu += blank + "  E  Exit" + std::string(71, ' ') + "\n";
  std::string cleared;
  for (int row = 4; row <= 25; ++row) menu += blank;
  for (int row = 1; row <= 25; ++row) cleared += blank;
  const struct {
    std::string keys;
    std::string screen;
  } cases[] = {{"", menu}, {"x{Esc}{F1}", menu}, {"xe", cleared}, {"E", cleared}};
  test_support::TempDir dir;
  for (const auto& c : cases) {
    platform::SessionOptions options;
    options.keys = c.keys;
    options.dump = (dir.path() / "page.txt").string();
    const int status =
        platform::runSession(options, [](platform::Screen& screen, platform::Services& services) {
          Designer designer(screen, services);
          return runDesigner(designer);
        });
    EXPECT_EQ(status, 0) << c.keys;
    EXPECT_EQ(dir.read("page.txt"), c.screen) << c.keys;
  }
}

}  // namespace
}  // namespace designer
