// Running a program on the terminal or, on a key script, without one; dumping what it shows.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/cell_page.h"
#include "platform/result.h"
#include "platform/screen.h"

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
  std::string programName;          // starts the stderr lines; set by addSessionOptions
};

void addSessionOptions(CLI::App& app, SessionOptions& options);

// The display class an --adapter name stands for (any case): vga 7, ega 5, cga 3, hercules 2,
// mono 1.
Result<AdapterClass> parseAdapterName(std::string_view name);

// Runs the program on a Screen: headless on the script's keys when one is given, else on the
// terminal. When the keys run out while the program waits for one, or the program returns, the
// requested dumps are written and 0 is returned. Any failure is one line on stderr and status 1.
int runSession(const SessionOptions& options, const std::function<void(Screen&)>& program);

// 25 lines of 80 characters, UTF-8, each line ended by '\n'.
std::string textDump(const CellPage& page);
// 25 lines of 80 two-digit upper-case hex attribute bytes, no separators, each ended by '\n'.
std::string attributeDump(const CellPage& page);

}  // namespace platform
