// A ScreenKit on an in-memory page, fed by a list of keys.
#pragma once

#include <string_view>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "screenkit/screenkit.h"

namespace screenkit::testing {

struct KitRig {
  explicit KitRig(std::vector<platform::KeyPress> keys = {},
                  platform::AdapterClass adapterClass = platform::adapter::kVgaColour)
      : backend(std::move(keys), adapterClass), screen(backend), kit(screen) {}

  platform::HeadlessBackend backend;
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
