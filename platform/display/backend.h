// What a display and keyboard must offer: the terminal and the headless backend both do.
#pragma once

#include <optional>

#include "platform/core/adapter_class.h"
#include "platform/core/cell_page.h"
#include "platform/core/keys.h"
#include "platform/devices/terminal_handover.h"
#include "platform/graphics/graphics_screen.h"

namespace platform {

// Raised by a scripted backend whose keys have run out, from a read or a poll alike; the
// session runner catches it, writes the dumps and ends with status 0. It is deliberately not a
// std::exception, so that a handler for errors cannot swallow the end of a session, and no
// program code may have a catch-all handler: tools/no_catch_all.sh checks that.
struct KeysExhausted final {};

class Backend : public TerminalHandover {
 public:
  virtual ~Backend() = default;
  // Shows the page; a terminal sends only what changed since the last call.
  virtual void present(const CellPage& page) = 0;
  // Shows the graphics screen while a graphics mode is set; a display that cannot show
  // pictures keeps the default, which shows nothing.
  virtual void presentGraphics(const GraphicsScreen& /*graphics*/) {}
  // Blocks until a key arrives.
  virtual KeyPress waitKey() = 0;
  // A key the user has typed ahead, without blocking; a flush drops these.
  virtual std::optional<KeyPress> pollKey() = 0;
  // True when waitKey would answer at once with a key that is not typed ahead (a script's next
  // key), which a flush keeps. A script that is used up ends the session here (KeysExhausted).
  virtual bool keyPending() { return false; }
  // The display class of this display (before any --adapter override).
  virtual AdapterClass detectAdapter() = 0;
  // suspend() and resume() hand the terminal to a child program and take it back afterwards.
};

}  // namespace platform
