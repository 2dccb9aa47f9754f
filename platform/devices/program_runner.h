// Running the companion programs' batch files, the way the programs wait for them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/devices/terminal_handover.h"

namespace platform {

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs the batch file `name` of the current directory and waits until it has ended; the
  // answer is its exit status. A missing batch file, or one that cannot be started, is an
  // error.
  virtual Result<int> runBatch(const std::string& name) = 0;
};

// The folder of the running executable, read from the link `selfLink`; empty when it cannot
// be read (no /proc, for one).
std::string executableFolder(const std::string& selfLink = "/proc/self/exe");

// The environment a batch file gets: `parent` with `folder` first on PATH (PATH made when there
// was none). A folder that PATH cannot hold (empty, relative, with a colon) leaves `parent` as
// it is.
std::vector<std::string> childEnvironment(const std::vector<std::string>& parent,
                                          const std::string& folder);

// The host's runner: the batch file runs through the command processor named by COMSPEC (as
// "COMSPEC /C NAME") or else /bin/sh ("/bin/sh NAME"), with the folder of the running program
// (as `findFolder` answers it) first on its PATH, so that a batch file starts the other program
// by name. With a terminal the terminal is handed to it (the display suspended, then resumed);
// without one (`terminal` null) its standard input is /dev/null and it has no controlling
// terminal.
class HostProgramRunner : public ProgramRunner {
 public:
  using FolderLookup = std::function<std::string()>;
  explicit HostProgramRunner(
      TerminalHandover* terminal, FolderLookup findFolder = [] { return executableFolder(); })
      : terminal_(terminal), findFolder_(std::move(findFolder)) {}
  Result<int> runBatch(const std::string& name) override;

 private:
  TerminalHandover* terminal_;
  FolderLookup findFolder_;
};

}  // namespace platform
