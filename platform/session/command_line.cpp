#include "platform/session/command_line.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "numtext/number_text.h"

namespace platform {

CLI::Validator nonEmptyPath() {
  return CLI::Validator(
      [](const std::string& path) {
        return path.empty() ? std::string("an empty file name names no file") : std::string();
      },
      "FILE", "non-empty path");
}

namespace {

CLI::Validator numberFrom(bool zeroTaken) {
  const char* wanted = zeroTaken ? "a number of at least 0" : "a number above 0";
  return CLI::Validator(
      [zeroTaken, wanted](const std::string& text) {
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(text.c_str(), &end);
        const bool whole = !text.empty() && end == text.c_str() + text.size() && errno == 0;
        if (whole && std::isfinite(value) && (value > 0 || (zeroTaken && value == 0)))
          return std::string();
        return std::string("expected ") + wanted + ", not \"" + text + "\"";
      },
      "NUMBER", wanted);
}

}  // namespace

CLI::Validator positiveNumber() {
  return numberFrom(false);
}

CLI::Validator nonNegativeNumber() {
  return numberFrom(true);
}

std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv) {
  // A reader of standard output that has gone (`| head`) makes the writes fail, so that the
  // command ends through finishOutput with a message and status 1, not killed by SIGPIPE. The
  // programs this one starts get the default back.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and version go to standard output as CLI11 writes them; a mistake is one line.
    if (error.get_exit_code() == 0) return finishOutput(app.get_name(), app.exit(error));
    // One status for every mistake on the command line, as shells' own tools do.
    // CLI11 puts the words typed into its messages as they came.
    std::cerr << app.get_name() << ": " << numtext::shownMessage(error.what()) << '\n';
    return finishOutput(app.get_name(), kUsageStatus);
  }
  return std::nullopt;
}

int finishOutput(const std::string& program, int status) {
  errno = 0;
  std::cout.flush();
  bool lost = std::cout.fail();
  int error = errno;
  if (std::fflush(stdout) != 0) {
    lost = true;
    error = errno;
  }
  if (std::ferror(stdout)) lost = true;
  // Closing reports what only the close can tell (a file system that writes late).
  errno = 0;
  if (std::fclose(stdout) != 0) {
    if (!lost) error = errno;
    lost = true;
  }
  if (!lost) return status;
  std::cerr << program << ": cannot write standard output"
            << (error ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
  return kFailedStatus;
}

}  // namespace platform
