/*
 * Runs the designer on typed keys and compares the page dumped when the session ends with a golden
 * of the start menu or the cleared screen. A second test calls startDesigner directly on a model
 * with values already in it and reads back what it resets and what it sets.
 */
#include "designer/ui/designer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/session/session.h"
#include "tests/designer/designer_session.h"
#include "tests/support/screen_match.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

// Exit leaves the screen cleared to light grey on black.
const test_support::ScreenGolden kCleared = {.text = "", .attributes = "", .legend = {{' ', 0x07}}};

// The program as its main runs it: a session with dumps, the status at the end.
TEST(Designer, RunsItsMenuInASessionAndEndsOnE) {
  // A lower-case e leaves the menu, even after an unknown key, while E alone leaves the start menu
  // up. Running out of keys also ends with status 0.
  const struct {
    std::string keys;
    const test_support::ScreenGolden* screen;
  } cases[] = {{"", &kStartMenu},
               {"x{Esc}{F1}", &kStartMenu},
               {"xe", &kCleared},
               {"E", &kStartMenu},
               {"Ee", &kCleared}};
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

TEST(Designer, StartsWithNoDesignInApcAndKeepsTheDisplayClass) {
  DesignerSession session;
  // These values differ from the ones expected below, so an assignment missed by startDesigner
  // shows up.
  session.designer.model.driverCount = 3;
  session.designer.model.family = TopologyFamily::kCpc;
  session.designer.model.validForApc = 1;
  startDesigner(session.designer);
  const DesignModel& model = session.designer.model;
  EXPECT_EQ(model.driverCount, 0);
  EXPECT_EQ(model.modelExists, 0);
  EXPECT_EQ(model.family, TopologyFamily::kApc);
  EXPECT_EQ(model.validForApc, 0);
  EXPECT_EQ(model.validForCpc, 0);
  EXPECT_EQ(session.designer.adapterClass, platform::adapter::kVgaColour);
  EXPECT_TRUE(session.screen_.capsLock());
}

}  // namespace
}  // namespace designer
