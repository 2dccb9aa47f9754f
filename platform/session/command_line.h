// What every program's command line shares: the exit statuses, refusing empty file names and
// making sure that standard output really was written.
#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
class Validator;
}  // namespace CLI

namespace platform {

// A CLI11 check for options that name a file: the empty name is refused.
CLI::Validator nonEmptyPath();

// CLI11 checks for options that take a physical quantity: a finite number above 0 (at least 0).
CLI::Validator positiveNumber();
CLI::Validator nonNegativeNumber();

// The exit statuses of every command of both programs, as shells' own tools give them.
constexpr int kDoneStatus = 0;
// The job failed: a file, a device or a printer did not do what was asked.
constexpr int kFailedStatus = 1;
// A usage mistake: an unknown option, a refused or missing value, a command line that cannot
// be taken as a whole (two models from standard input).
constexpr int kUsageStatus = 2;

// Parses the command line. When that ends the program the answer is its exit status: --help
// and --version print as CLI11 does (the output checked by finishOutput), a mistake is one
// line on stderr, "PROGRAM: MESSAGE", and status kUsageStatus.
std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv);

// Flushes and closes standard output (std::cout and stdout). When anything written to it was
// lost (a full disk, a closed pipe), says so in one line on stderr, "PROGRAM: cannot write
// standard output: REASON", and answers 1; otherwise answers `status`. Every command ends
// through it.
int finishOutput(const std::string& program, int status);

}  // namespace platform
