#include "modeler/modeler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/session.h"
#include "tests/support/program_runner.h"
#include "tests/support/screen_match.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

// A runner that only writes down which batch files it was asked to run.
struct RecordingRunner : platform::ProgramRunner {
  platform::Result<int> runBatch(const std::string& name) override {
    names.push_back(name);
    if (refuse) return platform::failure("cannot run " + name + ": No such file or directory");
    return 0;
  }
  std::vector<std::string> names;
  bool refuse = false;
};

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The menu, the title bar white on red (t), the rest light grey on black.
const test_support::ScreenGolden kMenu = {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(

  C  Crossover program
  B  Box program
  F  Free
  E  Exit
)",
                                          .attributes = R"(
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt
)",
                                          .legend = {{' ', 0x07}, {'t', 0x4F}}};

const test_support::ScreenGolden kCleared = {.text = "", .attributes = "", .legend = {{' ', 0x07}}};

struct SessionRun {
  int status;
  std::string text, attributes;
};

// A headless modeler session on `keys` with the stand-in runner.
SessionRun runModelerOn(const std::string& keys, const std::shared_ptr<RecordingRunner>& runner) {
  test_support::TempDir dir;
  platform::SessionOptions options;
  options.keys = keys;
  options.dump = (dir.path() / "page.txt").string();
  options.dumpAttrs = (dir.path() / "attrs.txt").string();
  const int status = platform::runSession(
      options,
      [](platform::Screen& screen, platform::Services& services) {
        Modeler modeler(screen, services);
        return runModeler(modeler);
      },
      [&](platform::Services& services) { services.runner = runner; });
  return {status, fileText(dir.path() / "page.txt"), fileText(dir.path() / "attrs.txt")};
}

TEST(Modeler, MenuKeysRunTheBatchFilesThroughTheRunner) {
  struct Case {
    std::string keys;
    std::vector<std::string> batches;
    const test_support::ScreenGolden* screen;
  };
  const Case cases[] = {
      {"", {}, &kMenu},
      {"xq{F1}{Enter}", {}, &kMenu},  // keys without a command are ignored
      {"C", {"PASNET.BAT"}, &kMenu},
      {"cBf", {"PASNET.BAT", "CABNET.BAT", "SPARE.BAT"}, &kMenu},
      {"CE", {"PASNET.BAT"}, &kCleared},  // Exit clears the screen
      {"e", {}, &kCleared},
  };
  for (const Case& c : cases) {
    auto runner = std::make_shared<RecordingRunner>();
    const SessionRun run = runModelerOn(c.keys, runner);
    EXPECT_EQ(run.status, 0) << c.keys;
    EXPECT_EQ(runner->names, c.batches) << c.keys;
    EXPECT_TRUE(test_support::dumpMatches(run.text, run.attributes, *c.screen)) << c.keys;
  }
}

TEST(Modeler, ABatchFileThatCannotRunIsSaidBelowTheMenu) {
  auto runner = std::make_shared<RecordingRunner>();
  runner->refuse = true;
  const SessionRun run = runModelerOn("F", runner);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(test_support::dumpMatches(run.text, run.attributes,
                                        {.text = R"(
 ZENTRA                                                           Version )" ZENTRA_VERSION R"(

  C  Crossover program
  B  Box program
  F  Free
  E  Exit













  cannot run SPARE.BAT: No such file or directory
)",
                                         .attributes = R"(
tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt


















  mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
)",
                                         .legend = {{' ', 0x07}, {'t', 0x4F}, {'m', 0x0C}}}));
}

TEST(Modeler, StartsWithTheDefaultSettingsAndEmptyState) {
  platform::HeadlessBackend backend;
  platform::Screen screen(backend);
  platform::Services services;
  Modeler modeler(screen, services);
  EXPECT_EQ(modeler.settings.qMode, 0);
  EXPECT_EQ(modeler.settings.interpolate, 0);
  EXPECT_EQ(modeler.settings.resolution, "LOW ");
  EXPECT_EQ(modeler.settings.lowLimitHz, 11.52001f);
  EXPECT_EQ(modeler.settings.highLimitHz, 40000.0f);
  EXPECT_EQ(modeler.settings.printerPort, 0);
  EXPECT_EQ(modeler.settings.printerKind, " ");
  EXPECT_EQ(modeler.files.count, 0);
}

// The batch files an installation ships, run for real from a session started in the shell: the
// children get no terminal, PASNET.BAT finds the designer by name on a PATH without the build
// folder, and the session goes on to its end after each.
TEST(Modeler, TheShippedBatchFilesRunFromAHeadlessSession) {
  test_support::TempDir dir;
  for (const char* name : {"PASNET.BAT", "CABNET.BAT", "SPARE.BAT"})
    fs::copy_file(fs::path(ZENTRA_SOURCE_DIR) / "share" / name, dir.path() / name);
  const test_support::ProgramRun run =
      test_support::runBuilt("zentra", {"--keys", "CBFE"},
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
