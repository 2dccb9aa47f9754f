#include "platform/session/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>

#include "numtext/number_text.h"
#include "platform/core/cp437.h"
#include "platform/display/headless_backend.h"
#include "platform/display/key_script.h"
#include "platform/files/file_layer.h"
#include "platform/session/command_line.h"
#include "platform/session/services.h"
#include "platform/terminal/terminal_backend.h"

namespace platform {
namespace {

struct AdapterName {
  std::string_view name;
  AdapterClass adapterClass;
};
constexpr AdapterName kAdapterNames[] = {
    {"vga", adapter::kVgaColour},     {"ega", adapter::kEgaColour},   {"cga", adapter::kCga},
    {"hercules", adapter::kHercules}, {"mono", adapter::kMonochrome},
};

// A key script is typed by hand or written by a test; this bounds what a wrong path can load.
constexpr std::size_t kMaxKeyScriptBytes = std::size_t(16) << 20;

// What the screen showed when the program stopped, kept after the display is gone, and the
// program's exit status.
struct Shown {
  CellPage page;
  GraphicsScreen graphics;
  int status = 0;
};

// One line on stderr; the answer is `status`, a failed job unless told otherwise.
int report(const SessionOptions& options, const std::string& message, int status = kFailedStatus) {
  if (!options.programName.empty()) std::cerr << options.programName << ": ";
  std::cerr << message << '\n';
  return status;
}

// The dumps that go to standard output: one at most, or their texts would run together.
int standardOutputDumps(const SessionOptions& options) {
  int count = 0;
  for (const std::string* name : {&options.dump, &options.dumpAttrs, &options.dumpPng})
    if (*name == kStandardStreamName) ++count;
  return count;
}

// Runs the program until it returns or the keys run out; an error escaping it is returned.
Result<Shown> runOn(Backend& backend, std::optional<AdapterClass> adapterClass,
                    const SessionProgram& program, bool scripted,
                    const std::function<void(Services&)>& replaceServices) {
  // A scripted session runs on its own clock, which moves only while the program sleeps: tick
  // waits cost no real time and every run sees the same ticks.
  auto virtualNow = std::make_shared<std::chrono::nanoseconds>(0);
  Screen::Clock clock;
  Screen::Sleeper sleeper;
  if (scripted) {
    clock = [virtualNow] { return *virtualNow; };
    sleeper = [virtualNow](std::chrono::nanoseconds duration) { *virtualNow += duration; };
  } else {
    clock = [] {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::steady_clock::now().time_since_epoch());
    };
    sleeper = [](std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); };
  }
  Screen screen(backend, clock, sleeper);
  screen.setAdapterOverride(adapterClass);
  Services services = hostServices(scripted ? nullptr : &backend, clock, sleeper);
  if (scripted) services.today = [clock] { return dateAfter(kScriptedStartDate, clock()); };
  if (replaceServices) replaceServices(services);
  // Every screen reaches its files through here: a stand-in may replace them, not take them away.
  assert(services.files);
  int status = 0;
  try {
    status = program(screen, services);
  } catch (const KeysExhausted&) {
  } catch (const std::exception& e) {
    // Its text may carry what it was given (a path in a filesystem error) as it came.
    return failure(numtext::shownMessage(e.what()));
  }
  return Shown{screen.page(), screen.graphics(), status};
}

}  // namespace

Result<AdapterClass> parseAdapterName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const AdapterName& entry : kAdapterNames)
    if (lower == entry.name) return entry.adapterClass;
  return failure("unknown adapter " + numtext::shownName(name) +
                 " (vga, ega, cga, hercules or mono)");
}

void addSessionOptions(CLI::App& app, SessionOptions& options) {
  options.programName = app.get_name();
  auto* keys = app.add_option("--keys", options.keys,
                              "Run without a terminal on these keys; {Enter}, {Esc}, {F1} ... "
                              "name the other keys, {{ is a brace")
                   ->type_name("SCRIPT");
  auto* keysFile =
      app.add_option("--keys-file", options.keysFile,
                     "Run without a terminal on the key script in FILE (- for standard input)")
          ->type_name("FILE")
          ->check(nonEmptyPath());
  keys->excludes(keysFile);
  app.add_option("--dump", options.dump,
                 "At the end write the text screen to FILE (UTF-8; - for standard output)")
      ->type_name("FILE")
      ->check(nonEmptyPath());
  app.add_option("--dump-attrs", options.dumpAttrs,
                 "At the end write the screen attributes to FILE (hex; - for standard output)")
      ->type_name("FILE")
      ->check(nonEmptyPath());
  app.add_option("--dump-png", options.dumpPng,
                 "At the end write the graphics screen to FILE (PNG; - for standard output)")
      ->type_name("FILE")
      ->check(nonEmptyPath());
  app.add_option("--adapter", options.adapter,
                 "Display class to act as: vga, ega, cga, hercules or mono")
      ->type_name("NAME")
      ->check([](const std::string& name) {
        auto parsed = parseAdapterName(name);
        return parsed ? std::string() : parsed.error();
      });
  app.add_option("--workspace", options.workspace,
                 "Work in DIR (default: ZENTRA_WORKSPACE, else the current directory when it "
                 "holds XFILES, else the user's own, made on first use)")
      ->type_name("DIR")
      ->check(nonEmptyPath());
}

int runSession(const SessionOptions& options, const SessionProgram& program,
               const std::function<void(Services&)>& replaceServices) {
  std::optional<AdapterClass> adapterClass;
  if (!options.adapter.empty()) {
    auto parsed = parseAdapterName(options.adapter);
    if (!parsed) return report(options, parsed.error(), kUsageStatus);
    adapterClass = parsed.value();
  }
  if (options.keys && !options.keysFile.empty())
    return report(options, "--keys and --keys-file cannot be used together", kUsageStatus);
  if (standardOutputDumps(options) > 1)
    return report(options,
                  "--dump, --dump-attrs, --dump-png: only one can go to standard output (-)",
                  kUsageStatus);

  std::optional<Result<Shown>> shown;
  if (options.keys || !options.keysFile.empty()) {
    std::string script;
    if (options.keys) {
      script = *options.keys;
    } else {
      auto text =
          hostFiles().readFile(options.keysFile, kMaxKeyScriptBytes, FileRole::kNamedStream);
      if (!text) return report(options, text.error());
      script = std::move(text.value());
    }
    auto keys = parseKeyScript(script);
    if (!keys) {
      // A script typed on the command line is a usage mistake; one read from a file, a bad file.
      if (options.keys) return report(options, keys.error(), kUsageStatus);
      return report(options, numtext::shownName(options.keysFile) + ": " + keys.error());
    }
    HeadlessBackend backend(std::move(keys.value()));
    shown.emplace(runOn(backend, adapterClass, program, true, replaceServices));
  } else {
    std::string error;
    std::unique_ptr<Backend> terminal = openTerminalBackend(error);
    if (!terminal) return report(options, error);
    shown.emplace(runOn(*terminal, adapterClass, program, false, replaceServices));
    // The terminal is given back before anything is said on stderr.
    terminal.reset();
  }
  if (!shown->ok()) return report(options, shown->error());

  const Shown& screen = shown->value();
  int status = screen.status;
  if (!options.dump.empty())
    if (Status written =
            hostFiles().replaceFile(options.dump, textDump(screen.page), FileRole::kNamedStream);
        !written)
      status = report(options, written.error());
  if (!options.dumpAttrs.empty())
    if (Status written = hostFiles().replaceFile(options.dumpAttrs, attributeDump(screen.page),
                                                 FileRole::kNamedStream);
        !written)
      status = report(options, written.error());
  if (!options.dumpPng.empty()) {
    // Asked for a picture that is not there: the file is not written and the caller is told.
    if (!screen.graphics.active())
      status = report(options, "no graphics screen is shown; " +
                                   numtext::shownName(options.dumpPng) + " not written");
    else if (Status written = screen.graphics.writePng(options.dumpPng, hostFiles()); !written)
      status = report(options, written.error());
  }
  return status;
}

std::string textDump(const CellPage& page) {
  std::string out;
  out.reserve(CellPage::kCells * 3 + CellPage::kRows);
  for (int row = 1; row <= CellPage::kRows; ++row) {
    out += cp437ToUtf8(page.rowText(row));
    out += '\n';
  }
  return out;
}

std::string attributeDump(const CellPage& page) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(CellPage::kCells * 2 + CellPage::kRows);
  for (int row = 1; row <= CellPage::kRows; ++row) {
    for (int column = 1; column <= CellPage::kColumns; ++column) {
      const uint8_t attribute = page.cell(row, column).attribute;
      out += kHex[attribute >> 4];
      out += kHex[attribute & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace platform
