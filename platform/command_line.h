// What every program's command line shares: refusing empty file names and making sure that
// standard output really was written.
#pragma once

#include <string>

namespace CLI {
class Validator;
}

namespace platform {

// A CLI11 check for options that name a file: the empty name is refused.
CLI::Validator nonEmptyPath();

// Flushes and closes standard output (std::cout and stdout). When anything written to it was
// lost (a full disk, a closed pipe), says so in one line on stderr, "PROGRAM: cannot write
// standard output: REASON", and answers 1; otherwise answers `status`. Every command ends
// through it.
int finishOutput(const std::string& program, int status);

}  // namespace platform
