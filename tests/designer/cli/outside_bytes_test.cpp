// VANTOREX meeting names and option values that hold bytes which act on a terminal or break a
// line, or that are far too long: every message shows them quoted and cut short, in one line.
#include "tests/support/outside_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

using test_support::OutsideName;

TEST(VantorexOutsideBytes, EveryMessageQuotesWhatCameFromOutside) {
  const test_support::TempDir temp;
  // The folder is the sessions' workspace.
  std::filesystem::create_directory(temp.path() / "XFILES");
  const std::vector<std::string> twoWay = {"design",      "--ways", "2",           "--order", "2",
                                           "--frequency", "2000",   "--impedance", "8,8"};
  const std::vector<std::string> threeWay = {"design", "--ways",      "3",    "--order",
                                             "3",      "--lower",     "500",  "--higher",
                                             "5000",   "--impedance", "8,8,8"};
  struct Case {
    std::string what;
    std::vector<std::string> base, args;  // "@" stands for the name
  };
  const Case cases[] = {
      {"--export", twoWay, {"--export", "nodir/@"}},
      {"--plot", twoWay, {"--plot", "nodir/@"}},
      {"--family", twoWay, {"--family", "@"}},
      {"--adapter", twoWay, {"--plot", "out.png", "--adapter", "@"}},
      {"--impedance", twoWay, {"--impedance", "8,@"}},
      {"--description", twoWay, {"--description", "@"}},
      {"--tables", threeWay, {"--tables", "@"}},
      {"an argument not expected", {"@"}, {}},
      {"a key name", {"--keys", "{@}"}, {}},
      {"the key script file", {"--keys-file", "@"}, {}},
  };
  for (const OutsideName& name : test_support::outsideNames())
    for (const Case& c : cases) {
      std::vector<std::string> args = c.base;
      args.insert(args.end(), c.args.begin(), c.args.end());
      for (std::string& arg : args)
        if (const auto at = arg.find('@'); at != std::string::npos) arg.replace(at, 1, name.name);
      const test_support::ProgramRun run =
          test_support::runBuilt("vantorex", args, {.directory = temp.path()});
      test_support::expectOneCleanLine(run, c.what + ", " + name.what);
    }
}

}  // namespace
}  // namespace designer
