// Running a program on the terminal or, on a key script, without one; dumping what it shows.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/cell_page.h"
#include "platform/core/result.h"
#include "platform/display/screen.h"
#include "platform/session/services.h"

namespace CLI {
class App;
}

namespace platform {

struct SessionOptions {
  std::optional<std::string> keys;  // --keys SCRIPT: run without a terminal on these keys
  std::string keysFile;             // --keys-file FILE: the same, the script read from a file
  std::string dump;                 // --dump FILE: the text page, UTF-8
  std::string dumpAttrs;            // --dump-attrs FILE: the attributes in hex
  std::string dumpPng;              // --dump-png FILE: the graphics screen
  std::string adapter;              // --adapter vga|ega|cga|hercules|mono
  std::string workspace;            // --workspace DIR: the folder the program works in
  std::string programName;          // starts the stderr lines; set by addSessionOptions
};

void addSessionOptions(CLI::App& app, SessionOptions& options);

// The display class an --adapter name stands for (any case): vga 7, ega 5, cga 3, hercules 2,
// mono 1.
Result<AdapterClass> parseAdapterName(std::string_view name);

// A program run by a session: its screen and services in, its exit status out.
using SessionProgram = std::function<int(Screen&, Services&)>;

// Runs the program on a Screen with the host's services (`replaceServices`, when given, may
// put stand-ins in before the program starts): headless on the script's keys when one is
// given, else on the terminal. When the program returns, or the script is used up, the
// requested dumps are written; the answer is the program's status (0 when the script ended
// it). Any failure is one line on stderr: options that cannot go together (two dumps to
// standard output, "-") and a --keys script that is no script are kUsageStatus, anything else
// (a key file, a dump that cannot be written, no terminal) kFailedStatus.
int runSession(const SessionOptions& options, const SessionProgram& program,
               const std::function<void(Services&)>& replaceServices = {});

// 25 lines of 80 characters, UTF-8, each line ended by '\n'.
std::string textDump(const CellPage& page);
// 25 lines of 80 two-digit upper-case hex attribute bytes, no separators, each ended by '\n'.
std::string attributeDump(const CellPage& page);

}  // namespace platform
