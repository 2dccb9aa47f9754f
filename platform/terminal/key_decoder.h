// Keys as the terminal reports them (decoded by libtermkey) turned into PC key codes.
#pragma once

#include <termkey.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/keys.h"

namespace platform {

class KeyDecoder {
 public:
  // How the terminal type lists its modified function keys in terminfo (as F13 and up).
  enum class Listing { kXterm, kShiftFromF11 };
  // `term` is the terminal type, for the listing of its modified function keys.
  explicit KeyDecoder(std::string_view term = {});

  // The PC key for one decoded terminal key; nothing for keys a PC keyboard cannot produce
  // (mouse reports, unknown sequences) and for the first half of a Linux console function key.
  std::optional<KeyPress> translate(TermKey* termKey, const TermKeyKey& key);

 private:
  // The Linux console sends F1-F5 as CSI [ A .. CSI [ E, which arrives as an unknown CSI "["
  // followed by the letter.
  bool linuxFunctionPrefix_ = false;
  Listing listing_ = Listing::kXterm;
};

// libtermkey 0.22 looks up the handler of a CSI sequence (ESC [ or the 8-bit 9B) that holds a
// private marker (< = > ?) or an intermediate byte outside its table, reads past it and may call
// what it finds there. No key arrives that way, so such a sequence is defused before libtermkey
// sees it: each byte of its body that is not a digit, ";" or ":" becomes ";", and its final byte
// "z", which no handler takes. The bytes keep their number and place, so the guard works in place.
class CsiGuard {
 public:
  void defuse(char* bytes, std::size_t count);
  // After a pause, when libtermkey has taken a sequence as far as it came as it stands.
  void reset() {
    state_ = State::kText;
    utf8Pending_ = 0;
  }

 private:
  enum class State { kText, kEscape, kBody, kBadBody };
  State state_ = State::kText;
  int utf8Pending_ = 0;  // continuation bytes still due to the current UTF-8 character
};

// Every key in `bursts` as a terminal of type `term` sends them, each burst arriving at once and
// followed by a pause longer than the Esc wait (so an Esc left waiting at the end of a burst
// counts as a lone Esc). An unknown terminal type still decodes the common CSI and SS3 forms.
std::vector<KeyPress> decodeKeyBursts(const std::string& term,
                                      const std::vector<std::string>& bursts);

}  // namespace platform
