// Both programs' command lines, run as built: output that cannot be written, empty file names
// and key files that are no scripts are refused with one line and a failure status.
#include "platform/session/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::builtProgram;
using test_support::ProgramRun;
using test_support::RunOptions;

struct Case {
  std::string what;
  std::string program;
  std::vector<std::string> arguments;
  std::string error;  // standard error, whole or (ending in "...") its start
};

const std::vector<std::string> kDesign = {"design",      "--ways", "2",           "--order", "2",
                                          "--frequency", "3000",   "--impedance", "8,8"};

std::vector<std::string> design(std::vector<std::string> more) {
  std::vector<std::string> arguments = kDesign;
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The program with its standard output on a full disk: /bin/sh only redirects, then becomes it.
ProgramRun runToFullDisk(const std::string& program, const std::vector<std::string>& arguments,
                         const RunOptions& options) {
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >/dev/full",
                                    builtProgram(program).string()};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return test_support::runProgram("/bin/sh", shell, options);
}

void expectError(const Case& c, const ProgramRun& run) {
  EXPECT_NE(run.status, 0) << c.what;
  if (c.error.ends_with("...")) {
    const std::string start = c.error.substr(0, c.error.size() - 3);
    EXPECT_EQ(run.err.substr(0, start.size()), start) << c.what << ": " << run.err;
  } else {
    EXPECT_EQ(run.err, c.error) << c.what;
  }
}

class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(ZENTRA_SOURCE_DIR) / "share", dir_.path(), fs::copy_options::recursive);
    options_.directory = dir_.path();
  }
  test_support::TempDir dir_;
  RunOptions options_;
};

TEST_F(CommandLine, OutputThatCannotBeWrittenIsAFailure) {
  const Case cases[] = {
      {"show", "zentra", {"show", "XFILES/TWOWAY.MOD"}, "zentra: cannot write standard output..."},
      {"show as file",
       "zentra",
       {"show", "--as-file", "XFILES/TWOWAY.MOD"},
       "zentra: cannot write standard output..."},
      {"help", "zentra", {"--help"}, "zentra: cannot write standard output..."},
      {"version", "vantorex", {"--version"}, "vantorex: cannot write standard output..."},
      {"parts list", "vantorex", design({"--parts"}), "vantorex: cannot write standard output..."},
      {"export", "vantorex", design({"--export", "-"}),
       "vantorex: cannot write standard output..."},
      {"zma",
       "zentra",
       {"zma", "--re", "6", "--le", "0.9", "--fs", "35", "--qms", "3", "--qes", "0.5"},
       "zentra: cannot write standard output..."},
      {"zobel",
       "vantorex",
       {"zobel", "--re", "6", "--le", "0.9"},
       "vantorex: cannot write standard output..."},
      {"notch",
       "vantorex",
       {"notch", "--fs", "35", "--qms", "3", "--qes", "0.5", "--re", "6"},
       "vantorex: cannot write standard output..."},
  };
  for (const Case& c : cases) expectError(c, runToFullDisk(c.program, c.arguments, options_));
}

TEST_F(CommandLine, EmptyFileNamesAndKeyFilesThatAreNoScriptsAreRefused) {
  dir_.write("nul.txt", std::string("ab\0", 3));
  dir_.write("latin1.txt", "E\xff");
  const std::string empty = ": an empty file name names no file\n";
  const Case cases[] = {
      {"export", "vantorex", design({"--export", ""}), "vantorex: --export" + empty},
      {"model", "zentra", {"show", ""}, "zentra: MODEL" + empty},
      {"dump", "zentra", {"--keys", "e", "--dump", ""}, "zentra: --dump" + empty},
      {"attribute dump",
       "vantorex",
       {"--keys", "E", "--dump-attrs", ""},
       "vantorex: --dump-attrs" + empty},
      {"picture dump", "zentra", {"--keys", "e", "--dump-png", ""}, "zentra: --dump-png" + empty},
      {"keys file", "vantorex", {"--keys-file", ""}, "vantorex: --keys-file" + empty},
      {"keys file is a folder",
       "zentra",
       {"--keys-file", "XFILES"},
       "zentra: XFILES: cannot read (Is a directory)\n"},
      {"keys file with a NUL",
       "vantorex",
       {"--keys-file", "nul.txt"},
       "vantorex: nul.txt: key script, position 3: a NUL character is not a key\n"},
      {"keys file not UTF-8",
       "zentra",
       {"--keys-file", "latin1.txt"},
       "zentra: latin1.txt: key script, position 2: the bytes are not UTF-8 text\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = test_support::runBuilt(c.program, c.arguments, options_);
    expectError(c, run);
    // Refused while the command line is read: the status of every usage mistake.
    if (c.error.ends_with(empty)) {
      EXPECT_EQ(run.status, platform::kUsageStatus) << c.what;
    }
  }
}

TEST_F(CommandLine, WrittenOutputAndHeadlessRunsSucceed) {
  const Case cases[] = {
      {"show", "zentra", {"show", "XFILES/TWOWAY.MOD"}, ""},
      {"design", "vantorex", design({}), ""},
      {"zentra headless", "zentra", {"--keys", "e", "--dump", "page.txt"}, ""},
      {"vantorex headless", "vantorex", {"--keys", "x"}, ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = test_support::runBuilt(c.program, c.arguments, options_);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
  }
}

}  // namespace
