// Running a program as the shell would, without a shell: the arguments go to it as they are.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct ProgramRun {
  // The exit status; 128 + the signal's number when a signal ended it; 127 when it could not be
  // started (`err` then says why).
  int status = -1;
  std::string out;
  std::string err;
};

struct RunOptions {
  std::filesystem::path directory = {};   // empty: the test's own
  std::optional<std::string> input = {};  // standard input; none: empty
  std::vector<std::pair<std::string, std::string>> environment =
      {};  // set on top of the test's own
};

// Runs `program` (a path, or a name looked up on PATH) with `arguments` and waits for it.
ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments, const RunOptions& options = {});

// The path of a program of this build: "zentra", "vantorex" or "kitdemo".
std::filesystem::path builtProgram(const std::string& name);

// runProgram on builtProgram(name).
ProgramRun runBuilt(const std::string& name, const std::vector<std::string>& arguments,
                    const RunOptions& options = {});

}  // namespace test_support
