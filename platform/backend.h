// What a display and keyboard must offer: the terminal and the headless backend both do.
#pragma once

#include <optional>

#include "platform/cell_page.h"
#include "platform/graphics_screen.h"
#include "platform/keys.h"

namespace platform {

// Display class codes; the plots choose their graphics mode from them.
using AdapterClass = int;
namespace adapter {
constexpr AdapterClass kMonochrome = 1, kHercules = 2, kCga = 3, kEgaMono = 4, kEgaColour = 5;
constexpr AdapterClass kVgaMono = 6, kVgaColour = 7, kMcgaMono = 8, kMcgaColour = 9;
constexpr AdapterClass kEga200Line = 10, kVgaMonoOnColour = 11;
}  // namespace adapter

// Raised by a scripted backend whose keys have run out, from a read or a poll alike; the
// session runner catches it, writes the dumps and ends with status 0. It is deliberately not a
// std::exception, so that a handler for errors cannot swallow the end of a session, and no
// program code may have a catch-all handler: tools/no_catch_all.sh checks that.
struct KeysExhausted final {};

class Backend {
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
  // Hands the terminal to a child program and takes it back afterwards.
  virtual void suspend() {}
  virtual void resume() {}
};

}  // namespace platform
