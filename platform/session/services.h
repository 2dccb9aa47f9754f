// What a program reaches outside the process through: the file layer, printer ports, the
// batch-file runner, the clock and the calendar. The session builds the host's; tests put in
// stand-ins and inspect them.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "platform/core/calendar.h"
#include "platform/devices/printer_port.h"
#include "platform/devices/program_runner.h"
#include "platform/display/screen.h"
#include "platform/files/file_layer.h"

namespace platform {

struct Services : PrinterPorts {
  std::shared_ptr<ProgramRunner> runner;
  // The clock the Screen runs on: the monotonic clock on a terminal, the session's virtual
  // clock in a scripted session.
  Screen::Clock clock;
  Screen::Sleeper sleeper;
  // Today's date: the host's calendar, or in a scripted session a fixed day moved on by the
  // virtual clock, so that a script's screens come out the same on every run.
  std::function<CivilDate()> today;
  // The host's files (hostFiles()) unless a test puts in its own; never null in a session, and
  // whoever builds Services for a command fills it: nothing below falls back to the disk.
  std::shared_ptr<FileLayer> files;
};

// The host's services: the host's files, ports from the environment, the runner on `terminal` (null
// when the session has no terminal), the given clock.
Services hostServices(Backend* terminal, Screen::Clock clock, Screen::Sleeper sleeper);

}  // namespace platform
