// The user's terminal as the PC's screen and keyboard: ncursesw for output, libtermkey for keys.
#pragma once

#include <memory>
#include <string>

#include "platform/display/backend.h"

namespace platform {

// Takes over the terminal (restored when the backend is destroyed, and on SIGINT, SIGTERM,
// SIGHUP and crash signals). Returns null with a message in `error` when there is no terminal.
std::unique_ptr<Backend> openTerminalBackend(std::string& error);

}  // namespace platform
