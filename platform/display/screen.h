// The machine a program runs on: the text page, the keyboard with its type-ahead and Caps Lock,
// the timer and the display class. Screens and tests drive everything through it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/core/cell_page.h"
#include "platform/core/keys.h"
#include "platform/display/backend.h"
#include "platform/graphics/graphics_screen.h"

namespace platform {

// How screens read keys. A screen reads keys only through its Screen, never from the backend:
//   - readKey waits for a key, typed-ahead keys first;
//   - keyWaiting answers whether readKey would return at once, and keeps the key;
//   - flushKeyboard drops the keys the user typed ahead.
// A key script is not typed ahead: each of its keys counts as waiting (so a screen that polls
// sees it) and a flush keeps it (so a screen that flushes before it reads still gets it). Once
// the script is used up, the next readKey or keyWaiting ends the session by throwing
// KeysExhausted, which only the session runner catches; a screen polling in a loop on the
// scripted clock therefore ends at once instead of spinning.
class Screen {
 public:
  using Clock = std::function<std::chrono::nanoseconds()>;
  using Sleeper = std::function<void(std::chrono::nanoseconds)>;
  // The clock defaults to the monotonic clock and the sleeper to a real sleep; tests and
  // scripted sessions pass their own, so that time passes only while the program waits.
  explicit Screen(Backend& backend, Clock clock = {}, Sleeper sleeper = {});
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  CellPage& page() { return page_; }
  const CellPage& page() const { return page_; }
  Backend& backend() { return backend_; }

  // Shows the page, then waits for a key (typed-ahead keys first). While Caps Lock is on,
  // letters arrive with their case inverted, as on a PC keyboard.
  KeyPress readKey();
  // True when a key is waiting; the key stays where it is.
  bool keyWaiting();
  // Drops every typed-ahead key.
  void flushKeyboard();
  bool capsLock() const { return capsLock_; }
  void setCapsLock(bool on) { capsLock_ = on; }

  // Timer ticks (1193182 / 65536 per second) since the screen was made.
  uint32_t ticks() const;
  // Sleeps until the tick count differs from `tick` (a tick is about 55 ms).
  void waitForTickChange(uint32_t tick);

  // Display class: the override of --adapter when set, else the backend's answer, asked once.
  AdapterClass adapterClass();
  void setAdapterOverride(std::optional<AdapterClass> adapterClass) { override_ = adapterClass; }

  // The graphics screen of the plots; text mode until a graphics mode is set. The text page
  // keeps its cells while a graphics mode is shown.
  GraphicsScreen& graphics() { return graphics_; }
  const GraphicsScreen& graphics() const { return graphics_; }
  void setGraphicsMode(GraphicsMode mode) { graphics_.setMode(mode); }

  // Shows the text page, or the graphics screen while a graphics mode is set.
  void present();

 private:
  KeyPress applyCapsLock(KeyPress key) const;

  Backend& backend_;
  Clock clock_;
  Sleeper sleeper_;
  std::chrono::nanoseconds start_{};
  CellPage page_;
  GraphicsScreen graphics_;
  std::deque<KeyPress> typeAhead_;
  bool capsLock_ = false;
  std::optional<AdapterClass> override_;
  std::optional<AdapterClass> detected_;
};

}  // namespace platform
