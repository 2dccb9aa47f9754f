// Running the companion programs' batch files, the way the programs wait for them.
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/result.h"

namespace platform {

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs the batch file `name` of the current directory and waits until it has ended; the
  // answer is its exit status. A missing batch file, or one that cannot be started, is an
  // error.
  virtual Result<int> runBatch(const std::string& name) = 0;
};

// The host's runner: the batch file runs through the command processor named by COMSPEC (as
// "COMSPEC /C NAME") or else /bin/sh ("/bin/sh NAME"), with the folder of the running program
// first on its PATH, so that a batch file starts the other program by name. With a terminal the
// terminal is handed to it (the backend suspended, then resumed); without one (`terminal` null)
// its standard input is /dev/null and it has no controlling terminal.
class HostProgramRunner : public ProgramRunner {
 public:
  explicit HostProgramRunner(Backend* terminal) : terminal_(terminal) {}
  Result<int> runBatch(const std::string& name) override;

 private:
  Backend* terminal_;
};

// The folder of the running executable; empty when it cannot be found.
std::string executableFolder();

}  // namespace platform
