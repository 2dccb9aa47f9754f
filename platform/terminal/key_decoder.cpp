#include "platform/terminal/key_decoder.h"

#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/core/cp437.h"

namespace platform {
namespace {

enum Modifier { kPlain, kShift, kCtrl, kAlt };

Modifier modifierOf(int modifiers) {
  if (modifiers & TERMKEY_KEYMOD_ALT) return kAlt;
  if (modifiers & TERMKEY_KEYMOD_CTRL) return kCtrl;
  if (modifiers & TERMKEY_KEYMOD_SHIFT) return kShift;
  return kPlain;
}

// PC scan codes of the cursor block: plain (also with Shift), Ctrl, Alt.
struct CursorScans {
  uint8_t plain, ctrl, alt;
};

std::optional<CursorScans> cursorScans(TermKeySym sym) {
  switch (sym) {
    case TERMKEY_SYM_UP:
      return CursorScans{scan::kUp, 141, 152};
    case TERMKEY_SYM_DOWN:
      return CursorScans{scan::kDown, 145, 160};
    case TERMKEY_SYM_LEFT:
      return CursorScans{scan::kLeft, 115, 155};
    case TERMKEY_SYM_RIGHT:
      return CursorScans{scan::kRight, 116, 157};
    // VT220 keyboards label the keys above the arrows Find and Select; terminals in that
    // tradition send them (CSI 1~, CSI 4~) for Home and End.
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND:
      return CursorScans{scan::kHome, 119, 151};
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT:
      return CursorScans{scan::kEnd, 117, 159};
    case TERMKEY_SYM_PAGEUP:
      return CursorScans{scan::kPgUp, 132, 153};
    case TERMKEY_SYM_PAGEDOWN:
      return CursorScans{scan::kPgDn, 118, 161};
    case TERMKEY_SYM_INSERT:
      return CursorScans{scan::kIns, 146, 162};
    case TERMKEY_SYM_DELETE:
      return CursorScans{scan::kDel, 147, 163};
    default:
      return std::nullopt;
  }
}

std::optional<KeyPress> functionKey(int number, Modifier modifier) {
  if (uint8_t scanCode = functionKeyScan(number, static_cast<FunctionModifier>(modifier)))
    return extendedKey(scanCode);
  return std::nullopt;
}

// Terminfo has no modifiers: a terminal's modified function keys are listed as F13 and up, and
// libtermkey reports them so. xterm and its followers (tmux, screen, VTE) list Shift with F1-F12
// as F13-F24, Ctrl as F25-F36, Ctrl+Shift as F37-F48, Alt as F49-F60 and Alt+Shift as F61-F63;
// rxvt and the Linux console list Shift with F3-F10 as F13-F20 (Shift with F1 and F2 sends the
// same as F11 and F12 there). rxvt's own forms for the other modifiers (CSI 11^, CSI 23$) are
// not in its terminfo and stay undecoded.
std::optional<KeyPress> listedFunctionKey(int number, KeyDecoder::Listing listing) {
  if (number <= 12) return functionKey(number, kPlain);
  if (listing == KeyDecoder::Listing::kShiftFromF11) {
    if (number <= 20) return functionKey(number - 10, kShift);
    return std::nullopt;
  }
  constexpr Modifier kGroups[] = {kShift, kCtrl, kCtrl, kAlt, kAlt};
  const int group = (number - 13) / 12;
  if (group >= 5) return std::nullopt;
  return functionKey((number - 13) % 12 + 1, kGroups[group]);
}

std::optional<KeyPress> symbolKey(TermKeySym sym, int modifiers) {
  const Modifier modifier = modifierOf(modifiers);
  switch (sym) {
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL:
      return charKey(8);
    case TERMKEY_SYM_TAB:
      return modifiers & TERMKEY_KEYMOD_SHIFT ? extendedKey(scan::kShiftTab) : charKey(9);
    case TERMKEY_SYM_ENTER:
      return charKey(modifier == kCtrl ? 10 : 13);
    case TERMKEY_SYM_ESCAPE:
      return charKey(27);
    case TERMKEY_SYM_SPACE:
      return charKey(' ');
    default:
      break;
  }
  if (auto scans = cursorScans(sym)) {
    if (modifier == kCtrl) return extendedKey(scans->ctrl);
    if (modifier == kAlt) return extendedKey(scans->alt);
    return extendedKey(scans->plain);
  }
  return std::nullopt;
}

std::optional<KeyPress> characterKey(long codepoint, int modifiers) {
  if (modifiers & TERMKEY_KEYMOD_ALT) {
    if (codepoint < 0 || codepoint > 127) return std::nullopt;
    if (uint8_t scanCode = altLetterScan(static_cast<char>(codepoint)))
      return extendedKey(scanCode);
    return std::nullopt;
  }
  if (modifiers & TERMKEY_KEYMOD_CTRL) {
    // Control codes 1-31: Ctrl with a letter or one of @ [ \ ] ^ _ (Ctrl+@ and Ctrl+space,
    // code 0, have no character of their own).
    if (codepoint >= 'a' && codepoint <= 'z') return charKey(static_cast<uint8_t>(codepoint - 96));
    if (codepoint >= 'A' && codepoint <= '_' && codepoint != '@')
      return charKey(static_cast<uint8_t>(codepoint & 31));
    return std::nullopt;
  }
  if (codepoint < 32 || codepoint == 127) return std::nullopt;
  return charKey(unicodeToCp437(static_cast<char32_t>(codepoint)));
}

// The bits of an enumeration field as an integer, whatever they hold.
template <class Enum>
int enumValue(const Enum& field) {
  std::underlying_type_t<Enum> bits;
  std::memcpy(&bits, &field, sizeof bits);
  return static_cast<int>(bits);
}

// rxvt sends Shift with the arrows as CSI a, b, c, d.
std::optional<KeyPress> unknownCsiKey(unsigned long command) {
  switch (command) {
    case 'a':
      return extendedKey(scan::kUp);
    case 'b':
      return extendedKey(scan::kDown);
    case 'c':
      return extendedKey(scan::kRight);
    case 'd':
      return extendedKey(scan::kLeft);
    default:
      return std::nullopt;
  }
}

}  // namespace

KeyDecoder::KeyDecoder(std::string_view term) {
  if (term.starts_with("rxvt") || term == "linux" || term.starts_with("linux-"))
    listing_ = Listing::kShiftFromF11;
}

std::optional<KeyPress> KeyDecoder::translate(TermKey* termKey, const TermKeyKey& key) {
  const bool linuxPrefix = linuxFunctionPrefix_;
  linuxFunctionPrefix_ = false;
  // libtermkey 0.22 leaves fields unset for some malformed sequences (CSI ; 5 u): the type and
  // the symbol are taken as plain integers, and a value outside its enumeration is no key.
  const int type = enumValue(key.type);
  switch (type) {
    case TERMKEY_TYPE_UNICODE:
      if (linuxPrefix && key.modifiers == 0 && key.code.codepoint >= 'A' &&
          key.code.codepoint <= 'E')
        return functionKey(static_cast<int>(key.code.codepoint - 'A' + 1), kPlain);
      return characterKey(key.code.codepoint, key.modifiers);
    case TERMKEY_TYPE_KEYSYM: {
      const int sym = enumValue(key.code.sym);
      if (sym < 0 || sym >= TERMKEY_N_SYMS) return std::nullopt;
      return symbolKey(static_cast<TermKeySym>(sym), key.modifiers);
    }
    case TERMKEY_TYPE_FUNCTION:
      // A modifier that came with the sequence itself (CSI 15;5~) is decoded already.
      if (key.modifiers != 0 || key.code.number <= 12)
        return functionKey(key.code.number, modifierOf(key.modifiers));
      return listedFunctionKey(key.code.number, listing_);
    case TERMKEY_TYPE_UNKNOWN_CSI: {
      long args[16];
      size_t argCount = 16;
      unsigned long command = 0;
      if (termkey_interpret_csi(termKey, &key, args, &argCount, &command) != TERMKEY_RES_KEY)
        return std::nullopt;
      if (command == '[') {
        linuxFunctionPrefix_ = true;
        return std::nullopt;
      }
      return unknownCsiKey(command);
    }
    default:
      return std::nullopt;
  }
}

void CsiGuard::defuse(char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    switch (state_) {
      case State::kText:
      case State::kEscape: {
        const bool escaped = state_ == State::kEscape;
        state_ = State::kText;
        if (c == 0x1B) {
          state_ = State::kEscape;
          utf8Pending_ = 0;
        } else if (escaped && c == '[') {
          state_ = State::kBody;
        } else if (c >= 0x80 && c < 0xC0 && utf8Pending_ > 0) {
          --utf8Pending_;
        } else if (c == 0x9B) {
          // The 8-bit CSI: a byte of 80-9F that continues no UTF-8 character is a C1 control.
          state_ = State::kBody;
          utf8Pending_ = 0;
        } else {
          // As libtermkey counts them: a lead byte up to FD announces its continuation bytes.
          utf8Pending_ = c >= 0xFC && c < 0xFE   ? 5
                         : c >= 0xF8 && c < 0xFC ? 4
                         : c >= 0xF0 && c < 0xF8 ? 3
                         : c >= 0xE0 && c < 0xF0 ? 2
                         : c >= 0xC0 && c < 0xE0 ? 1
                                                 : 0;
        }
        break;
      }
      case State::kBody:
      case State::kBadBody:
        // Like libtermkey, everything up to a byte of 40-7F hex belongs to the sequence.
        if (c >= 0x40 && c < 0x80) {
          if (state_ == State::kBadBody) bytes[i] = 'z';
          state_ = State::kText;
          utf8Pending_ = 0;
        } else if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) {
          bytes[i] = ';';
          state_ = State::kBadBody;
        }
        break;
    }
  }
}

std::vector<KeyPress> decodeKeyBursts(const std::string& term,
                                      const std::vector<std::string>& bursts) {
  std::unique_ptr<TermKey, void (*)(TermKey*)> termKey(
      termkey_new_abstract(term.c_str(), TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CONVERTKP),
      termkey_destroy);
  std::vector<KeyPress> keys;
  if (!termKey) return keys;
  KeyDecoder decoder(term);
  CsiGuard guard;
  for (std::string burst : bursts) {
    guard.defuse(burst.data(), burst.size());
    std::string_view rest = burst;
    bool more = true;
    while (more) {
      rest.remove_prefix(termkey_push_bytes(termKey.get(), rest.data(), rest.size()));
      TermKeyKey key;
      TermKeyResult result;
      while ((result = termkey_getkey(termKey.get(), &key)) == TERMKEY_RES_KEY) {
        if (auto pc = decoder.translate(termKey.get(), key)) keys.push_back(*pc);
      }
      more = !rest.empty() && termkey_get_buffer_remaining(termKey.get()) > 0;
      // The pause after the burst: what is still waiting is taken as it stands.
      if (!more && result == TERMKEY_RES_AGAIN) {
        guard.reset();
        while (termkey_getkey_force(termKey.get(), &key) == TERMKEY_RES_KEY) {
          if (auto pc = decoder.translate(termKey.get(), key)) keys.push_back(*pc);
        }
      }
    }
  }
  return keys;
}

}  // namespace platform
