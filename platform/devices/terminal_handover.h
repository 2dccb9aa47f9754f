// What a child program needs of the display: the terminal handed to it and taken back.
#pragma once

namespace platform {

class TerminalHandover {
 public:
  virtual ~TerminalHandover() = default;
  virtual void suspend() {}
  virtual void resume() {}
};

}  // namespace platform
