/*
 * Plays back a prepared key list, throwing KeysExhausted at its end.
 */
#include "platform/headless_backend.h"

namespace platform {

KeyPress HeadlessBackend::waitKey() {
  if (next_ >= keys_.size()) throw KeysExhausted{};
  return keys_[next_++];
}

}  // namespace platform
