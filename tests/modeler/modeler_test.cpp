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

std::string menuScreen(const std::string& messageLine = "") {
  std::string screen =
      " ZENTRA                                                           Version " ZENTRA_VERSION
      " \n";
  const std::vector<std::string> lines = {"", "  C  Crossover program", "  B  Box program",
                                          "  F  Free", "  E  Exit"};
  for (const std::string& line : lines) screen += line + std::string(80 - line.size(), ' ') + "\n";
  for (int row = 7; row <= 25; ++row) {
    const std::string line = row == 20 ? messageLine : "";
    screen += line + std::string(80 - line.size(), ' ') + "\n";
  }
  return screen;
}

struct SessionRun {
  int status;
  std::string screen;
};

// A headless modeler session on `keys` with the stand-in runner.
SessionRun runModelerOn(const std::string& keys, const std::shared_ptr<RecordingRunner>& runner) {
  test_support::TempDir dir;
  const fs::path dump = dir.path() / "page.txt";
  platform::SessionOptions options;
  options.keys = keys;
  options.dump = dump.string();
  const int status = platform::runSession(
      options,
      [](platform::Screen& screen, platform::Services& services) {
        Modeler modeler(screen, services);
        return runModeler(modeler);
      },
      [&](platform::Services& services) { services.runner = runner; });
  return {status, fileText(dump)};
}

TEST(Modeler, MenuKeysRunTheBatchFilesThroughTheRunner) {
  struct Case {
    std::string keys;
    std::vector<std::string> batches;
    std::string screen;
  };
  const std::string blank = std::string(80, ' ') + "\n";
  std::string cleared;
  for (int row = 0; row < 25; ++row) cleared += blank;
  const Case cases[] = {
      {"", {}, menuScreen()},
      {"xq{F1}{Enter}", {}, menuScreen()},  // keys without a command are ignored
      {"C", {"PASNET.BAT"}, menuScreen()},
      {"cBf", {"PASNET.BAT", "CABNET.BAT", "SPARE.BAT"}, menuScreen()},
      {"CE", {"PASNET.BAT"}, cleared},  // Exit clears the screen
      {"e", {}, cleared},
  };
  for (const Case& c : cases) {
    auto runner = std::make_shared<RecordingRunner>();
    const SessionRun run = runModelerOn(c.keys, runner);
    EXPECT_EQ(run.status, 0) << c.keys;
    EXPECT_EQ(runner->names, c.batches) << c.keys;
    EXPECT_EQ(run.screen, c.screen) << c.keys;
  }
}

TEST(Modeler, ABatchFileThatCannotRunIsSaidBelowTheMenu) {
  auto runner = std::make_shared<RecordingRunner>();
  runner->refuse = true;
  const SessionRun run = runModelerOn("F", runner);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.screen, menuScreen("  cannot run SPARE.BAT: No such file or directory"));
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

}  // namespace
}  // namespace modeler
