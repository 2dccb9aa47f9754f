#include "platform/terminal_backend.h"

namespace platform {

// Replaced by the ncursesw / libtermkey backend.
std::unique_ptr<Backend> openTerminalBackend(std::string& error) {
  error = "the terminal display is not available in this build";
  return nullptr;
}

}  // namespace platform
