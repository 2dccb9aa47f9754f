// A ScreenKit on an in-memory page, fed by a list of keys.
#pragma once

#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/keys.h"
#include "platform/display/headless_backend.h"
#include "platform/display/screen.h"
#include "screenkit/screenkit.h"

namespace screenkit {

// What the typed front ends return, readable in a failure message.
inline void PrintTo(const FieldExit& exit, std::ostream* out) {
  *out << "{code " << exit.code << ", length " << exit.length << "}";
}
inline void PrintTo(const PickResult& pick, std::ostream* out) {
  *out << "{key " << pick.key << ", selected " << pick.selected << "}";
}

}  // namespace screenkit

namespace screenkit::testing {

// The headless backend that also keeps every page it was shown, so that a test can check what
// the screen looked like at each key and not only at the last.
class RecordingBackend : public platform::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void present(const platform::CellPage& page) override {
    HeadlessBackend::present(page);
    presented_.push_back(page);
  }
  const std::vector<platform::CellPage>& presented() const { return presented_; }

 private:
  std::vector<platform::CellPage> presented_;
};

struct KitRig {
  explicit KitRig(std::vector<platform::KeyPress> keys = {},
                  platform::AdapterClass adapterClass = platform::adapter::kVgaColour)
      : backend(std::move(keys), adapterClass), screen(backend), kit(screen) {}

  RecordingBackend backend;
  platform::Screen screen;
  ScreenKit kit;
};

// Every character of `text` as a typed key.
inline std::vector<platform::KeyPress> typed(std::string_view text) {
  std::vector<platform::KeyPress> keys;
  for (char c : text) keys.push_back(platform::charKey(static_cast<uint8_t>(c)));
  return keys;
}

inline std::vector<platform::KeyPress> operator+(std::vector<platform::KeyPress> a,
                                                 const std::vector<platform::KeyPress>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace screenkit::testing
