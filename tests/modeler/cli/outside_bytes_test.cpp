// ZENTRA meeting names, option values and environment values that hold bytes which act on a
// terminal or break a line, or that are far too long: every message and output header shows
// them quoted and cut short, and a message stays one line.
#include "tests/support/outside_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;
using test_support::OutsideName;
using test_support::ProgramRun;

// Read only as the source of copies: each test puts it in its own temporary folder under the names
// it needs, so the source tree is not written to.
const fs::path kSample = fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES" / "TWOWAY.MOD";

struct Case {
  std::string what;
  std::vector<std::string> args;  // "@" stands for the name
  // Only the values have their "@" filled in; the variable names are passed on as they stand.
  std::vector<std::pair<std::string, std::string>> environment = {};
};

// Puts `name` in place of the first "@" of each argument and leaves an argument without one
// unchanged: "nodir/@" with TWO.MOD gives "nodir/TWO.MOD". The filled text is not searched again,
// so a name that itself holds "@" goes in whole.
std::vector<std::string> withName(const std::vector<std::string>& args, const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& arg : args) {
    std::string filled = arg;
    if (const auto at = filled.find('@'); at != std::string::npos) filled.replace(at, 1, name);
    out.push_back(filled);
  }
  return out;
}

TEST(ZentraOutsideBytes, EveryMessageQuotesWhatCameFromOutside) {
  const test_support::TempDir temp;
  // A good model, so that the cases that name TWO.MOD are refused for the outside text and not for
  // a missing model.
  fs::copy_file(kSample, temp.path() / "TWO.MOD");
  // The folder is the sessions' workspace.
  fs::create_directory(temp.path() / "XFILES");
  // Each case has to fail whatever the name is. The folder "nodir" is not created here, so outputs
  // below it cannot be opened, and the port's command has its own "exit 3" ahead of the name.
  const Case cases[] = {
      {"show: no such model", {"show", "@"}},
      {"show --as-file: no such model", {"show", "--as-file", "@"}},
      {"response: no such model", {"response", "--format", "frd", "@"}},
      {"plot: no such model", {"plot", "@", "-o", "out.png"}},
      {"plot: no such overlay", {"plot", "TWO.MOD", "--overlay", "@", "-o", "out.png"}},
      {"plot: the output", {"plot", "TWO.MOD", "-o", "nodir/@"}},
      {"plot: --date", {"plot", "TWO.MOD", "-o", "out.png", "--date", "@"}},
      {"print: the output", {"print", "TWO.MOD", "--printer", "dot", "-o", "nodir/@"}},
      {"print: a port's path",
       {"print", "TWO.MOD", "--printer", "dot", "--port", "1"},
       {{"ZENTRA_LPT1", "/nodir/@"}}},
      {"print: a port's command",
       {"print", "TWO.MOD", "--printer", "dot", "--port", "1"},
       {{"ZENTRA_LPT1", "|exit 3; @"}}},
      {"an option's value", {"response", "TWO.MOD", "--resolution", "@"}},
      {"an argument not expected", {"show", "TWO.MOD", "@"}},
      {"a key name", {"--keys", "{@}"}},
      {"a key name without its end", {"--keys", "x{@"}},
      {"the key script file", {"--keys-file", "@"}},
      {"--adapter", {"--adapter", "@", "--keys", "x"}},
      {"--dump", {"--keys", "x", "--dump", "nodir/@"}},
      {"--dump-attrs", {"--keys", "x", "--dump-attrs", "nodir/@"}},
      {"--dump-png", {"--keys", "x", "--dump-png", "@"}},
  };
  for (const OutsideName& name : test_support::outsideNames())
    for (const Case& c : cases) {
      std::vector<std::pair<std::string, std::string>> environment;
      // withName works on lists, so the single value is wrapped in one and taken out again.
      for (const auto& [variable, value] : c.environment)
        environment.emplace_back(variable, withName({value}, name.name)[0]);
      const ProgramRun run =
          test_support::runBuilt("zentra", withName(c.args, name.name),
                                 {.directory = temp.path(), .environment = environment});
      test_support::expectOneCleanLine(run, c.what + ", " + name.what);
    }
}

// The name of a model that is there goes into the headers of `show` and of the FRD form: as one
// header line, whatever it holds.
TEST(ZentraOutsideBytes, OutputHeadersQuoteTheModelsName) {
  const test_support::TempDir temp;
  fs::copy_file(kSample, temp.path() / "TWO.MOD");
  // Counts line ends, which is enough to compare two outputs of the same form.
  auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  const std::vector<std::string> commands[] = {{"show", "@"}, {"response", "--format", "frd", "@"}};
  for (const std::vector<std::string>& command : commands) {
    // The same command on a harmless name gives the line count to compare with. If this run fails
    // there is nothing to measure against, hence the ASSERT.
    const ProgramRun plain =
        test_support::runBuilt("zentra", withName(command, "TWO.MOD"), {.directory = temp.path()});
    ASSERT_EQ(plain.status, 0) << command[0] << ": " << plain.err;
    for (const OutsideName& name : test_support::outsideNames()) {
      // These names have to exist on disk, unlike those of the test above, so the ones that cannot
      // be a file name are left out.
      if (!name.canBeAFile) continue;
      // The second command meets the files the first one left in the folder; without
      // overwrite_existing copy_file would throw on them.
      fs::copy_file(kSample, temp.path() / name.name, fs::copy_options::overwrite_existing);
      const ProgramRun run = test_support::runBuilt("zentra", withName(command, name.name),
                                                    {.directory = temp.path()});
      const std::string what = command[0] + ", " + name.what;
      EXPECT_EQ(run.status, 0) << what << ": " << run.err;
      EXPECT_EQ(test_support::rawControl(run.out), "") << what;
      EXPECT_EQ(lines(run.out), lines(plain.out)) << what << ": the name made lines of its own";
      // A name without control bytes would pass the check for them, so the unquoted, uncut name is
      // searched for as well.
      EXPECT_EQ(run.out.find(name.name), std::string::npos) << what << ": the name as it is";
    }
  }
}

}  // namespace
}  // namespace modeler
