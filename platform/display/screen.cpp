/*
 * Joins keyboard, display and timer over one Backend. keyWaiting parks a polled key in typeAhead_,
 * and readKey serves that queue before it asks the backend. readKey and waitForTickChange show the
 * current picture before they wait. Ticks are measured from start_, read once at construction.
 */
#include "platform/display/screen.h"

#include <thread>

namespace platform {
namespace {

std::chrono::nanoseconds steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void realSleep(std::chrono::nanoseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace

// start_ calls clock_, so clock_ must stay declared before it: members are initialised in
// declaration order.
Screen::Screen(Backend& backend, Clock clock, Sleeper sleeper)
    : backend_(backend),
      clock_(clock ? std::move(clock) : Clock(steadyNow)),
      sleeper_(sleeper ? std::move(sleeper) : Sleeper(realSleep)),
      start_(clock_()) {}

KeyPress Screen::applyCapsLock(KeyPress key) const {
  if (!capsLock_ || key.extended()) return key;
  if (key.ascii >= 'a' && key.ascii <= 'z')
    key.ascii -= 32;
  else if (key.ascii >= 'A' && key.ascii <= 'Z')
    key.ascii += 32;
  return key;
}

void Screen::present() {
  if (graphics_.active())
    backend_.presentGraphics(graphics_);
  else
    backend_.present(page_);
}

KeyPress Screen::readKey() {
  present();
  if (!typeAhead_.empty()) {
    KeyPress key = typeAhead_.front();
    typeAhead_.pop_front();
    // The queue holds keys unchanged; the Caps Lock state at the time of reading decides their
    // case.
    return applyCapsLock(key);
  }
  return applyCapsLock(backend_.waitKey());
}

bool Screen::keyWaiting() {
  if (!typeAhead_.empty()) return true;
  if (auto key = backend_.pollKey()) {
    typeAhead_.push_back(*key);
    return true;
  }
  return backend_.keyPending();
}

void Screen::flushKeyboard() {
  typeAhead_.clear();
  while (backend_.pollKey()) {
  }
}

uint32_t Screen::ticks() const {
  // 1193182 / 65536 ticks a second, counted in integers so that nothing drifts.
  const auto elapsed = (clock_() - start_).count();
  // One second gives 18 ticks, the fraction cut off. The product needs 128 bits: in 64 it would
  // overflow after little more than two hours.
  return static_cast<uint32_t>(static_cast<__int128>(elapsed) * 1193182 / (65536LL * 1000000000LL));
}

void Screen::waitForTickChange(uint32_t tick) {
  present();
  while (ticks() == tick) sleeper_(std::chrono::milliseconds(2));
}

AdapterClass Screen::adapterClass() {
  if (override_) return *override_;
  if (!detected_) detected_ = backend_.detectAdapter();
  return *detected_;
}

}  // namespace platform
