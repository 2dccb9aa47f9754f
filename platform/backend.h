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

// Raised by a backend whose keys have run out while the program waits for one (a scripted
// session); the session runner catches it, writes the screen and ends with status 0.
struct KeysExhausted {};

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
  // A key that is already waiting, without blocking. A scripted session types nothing ahead.
  virtual std::optional<KeyPress> pollKey() = 0;
  // The display class of this display (before any --adapter override).
  virtual AdapterClass detectAdapter() = 0;
  // Hands the terminal to a child program and takes it back afterwards.
  virtual void suspend() {}
  virtual void resume() {}
};

}  // namespace platform
