#include "platform/display/headless_backend.h"

namespace platform {

KeyPress HeadlessBackend::waitKey() {
  if (next_ >= keys_.size()) throw KeysExhausted{};
  return keys_[next_++];
}

bool HeadlessBackend::keyPending() {
  // A poll on a used-up script ends the session as a read does: a screen that polls in a loop
  // on the virtual clock would otherwise never end.
  if (next_ >= keys_.size()) throw KeysExhausted{};
  return true;
}

}  // namespace platform
