#include "modeler/ui/modeler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/headless_backend.h"
#include "platform/session/session.h"
#include "tests/support/host_files.h"
#include "tests/support/program_runner.h"
#include "tests/support/screen_match.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

TEST(Modeler, StartsWithTheDefaultSettingsAndEmptyState) {
  platform::HeadlessBackend backend;
  platform::Screen screen(backend);
  platform::Services services = test_support::servicesWithHostFiles();
  Modeler modeler(screen, services);
  EXPECT_FALSE(modeler.settings.qMode);
  EXPECT_FALSE(modeler.settings.interpolate);
  EXPECT_EQ(modeler.settings.resolution, Resolution::kLow);
  EXPECT_EQ(modeler.settings.lowLimitHz, 11.52001f);
  EXPECT_EQ(modeler.settings.highLimitHz, 40000.0f);
  EXPECT_EQ(modeler.settings.printerPort, 0);
  EXPECT_EQ(modeler.settings.printerKind, PrinterKind::kNone);
  EXPECT_EQ(modeler.files.count, 0);
}

// The batch files an installation ships, run for real from a session started in the shell (the
// script's lower case arrives as capitals, Caps Lock being on): the children get no terminal,
// PASNET.BAT finds the designer by name on a PATH without the build folder, and the session goes on
// to its end after each.
TEST(Modeler, TheShippedBatchFilesRunFromAHeadlessSession) {
  test_support::TempDir dir;
  for (const char* name : {"PASNET.BAT", "CABNET.BAT", "SPARE.BAT"})
    fs::copy_file(fs::path(ZENTRA_SOURCE_DIR) / "share" / name, dir.path() / name);
  const test_support::ProgramRun run =
      test_support::runBuilt("zentra", {"--keys", "cbfe"},
                             {.directory = dir.path(), .environment = {{"PATH", "/usr/bin:/bin"}}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "No program is installed for CABNET.BAT.\nPress Enter to return to ZENTRA. "
            "No program is installed for SPARE.BAT.\nPress Enter to return to ZENTRA. ");
  // The designer started, and without a terminal refused to run.
  EXPECT_NE(run.err.find("vantorex: "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace modeler
