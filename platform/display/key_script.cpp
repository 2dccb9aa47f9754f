/*
 * Turns script text into the key presses it stands for, or into an error that names the character
 * position. parseKeyScript walks the text once, keeping a byte offset and a character position
 * side by side. Plain characters become character keys, mapped to code page 437 when not ASCII; a
 * name in braces goes to namedKey, which tries the fixed table, then Alt with a letter, then the
 * function keys. The first error ends the parse, and the keys read so far are not returned.
 */
#include "platform/display/key_script.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "numtext/number_text.h"
#include "platform/core/cp437.h"

namespace platform {
namespace {

struct NamedKey {
  std::string_view name;
  KeyPress key;
};

// Names stand in lower case because namedKey lowers its input before comparing; an entry with a
// capital would never match.
constexpr NamedKey kNamedKeys[] = {
    {"enter", charKey(13)},
    {"esc", charKey(27)},
    {"tab", charKey(9)},
    {"bs", charKey(8)},
    {"up", extendedKey(scan::kUp)},
    {"down", extendedKey(scan::kDown)},
    {"left", extendedKey(scan::kLeft)},
    {"right", extendedKey(scan::kRight)},
    {"home", extendedKey(scan::kHome)},
    {"end", extendedKey(scan::kEnd)},
    {"pgup", extendedKey(scan::kPgUp)},
    {"pgdn", extendedKey(scan::kPgDn)},
    {"ins", extendedKey(scan::kIns)},
    {"del", extendedKey(scan::kDel)},
    {"s-tab", extendedKey(scan::kShiftTab)},
};

std::string lowered(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<KeyPress> namedKey(std::string_view name) {
  const std::string lower = lowered(name);
  // The table must come first: s-tab would otherwise be taken for Shift with a function key and
  // refused.
  for (const NamedKey& named : kNamedKeys)
    if (lower == named.name) return named.key;
  // Exactly three characters, as in a-x. The longer a-f1 falls through to the function keys.
  if (lower.size() == 3 && lower.starts_with("a-")) {
    if (uint8_t scanCode = altLetterScan(lower[2])) return extendedKey(scanCode);
    return std::nullopt;
  }
  // Function keys, alone or with s- (Shift), c- (Ctrl) or a- (Alt).
  std::string_view function = lower;
  FunctionModifier modifier = FunctionModifier::kPlain;
  // Splits c-f10 into kCtrl and f10. The size test ensures that something is left after the
  // prefix.
  if (function.size() > 2 && function[1] == '-') {
    switch (function[0]) {
      case 's':
        modifier = FunctionModifier::kShift;
        break;
      case 'c':
        modifier = FunctionModifier::kCtrl;
        break;
      case 'a':
        modifier = FunctionModifier::kAlt;
        break;
      default:
        return std::nullopt;
    }
    function.remove_prefix(2);
  }
  // One or two digits without a leading zero: f1 and f12 pass, f01 and f123 do not. The range is
  // left to functionKeyScan, where 0 means no such key.
  if (function.size() >= 2 && function.size() <= 3 && function[0] == 'f' && function[1] != '0') {
    int number = 0;
    for (char c : function.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    if (uint8_t scanCode = functionKeyScan(number, modifier)) return extendedKey(scanCode);
  }
  return std::nullopt;
}

Error scriptError(std::size_t position, const std::string& what) {
  return failure("key script, position " + std::to_string(position) + ": " + what);
}

}  // namespace

Result<std::vector<KeyPress>> parseKeyScript(std::string_view script) {
  std::vector<KeyPress> keys;
  std::size_t at = 0;        // byte offset
  std::size_t position = 1;  // character position of `at`, counted from 1
  while (at < script.size()) {
    const Utf8Character decoded = decodeUtf8(script, at);
    if (decoded.length == 0) return scriptError(position, "the bytes are not UTF-8 text");
    const char32_t c = decoded.codepoint;
    if (c == U'{') {
      // Tested before the search for a closing brace, since the second brace would otherwise be
      // read as part of a name.
      if (at + 1 < script.size() && script[at + 1] == '{') {
        keys.push_back(charKey('{'));
        at += 2, position += 2;
        continue;
      }
      // One search that stops at the name's end: looking for the line end on its own would
      // scan the rest of a one-line script at every name.
      const std::size_t close = script.find_first_of("}\r\n", at + 1);
      // A line end found before the brace also means an unclosed name; the message then quotes the
      // text up to that line end.
      if (close == std::string_view::npos || script[close] != '}') {
        const std::string_view rest =
            script.substr(at, close == std::string_view::npos ? close : close - at);
        return scriptError(position, "unterminated key name " + numtext::shownName(rest));
      }
      // For {Up} at offset 0, close is 3: name is Up, written is {Up} with its braces, and both
      // counters move on by 4.
      const std::string_view name = script.substr(at + 1, close - at - 1);
      const std::string written(script.substr(at, close - at + 1));
      if (name.empty()) return scriptError(position, "empty key name {}");
      const std::optional<KeyPress> key = namedKey(name);
      if (!key) return scriptError(position, "unknown key name " + numtext::shownName(written));
      keys.push_back(*key);
      // The name is checked against ASCII names, so every byte of a known name is one character.
      position += close - at + 1;
      at = close + 1;
      continue;
    }
    // Line breaks yield no key but still count as characters, so CR LF moves the position by two.
    if (c == U'\n' || c == U'\r') {
      // layout only
    } else if (c == 0) {
      return scriptError(position, "a NUL character is not a key");
    } else if (c < 0x80) {
      keys.push_back(charKey(static_cast<uint8_t>(c)));
    } else {
      const uint8_t code = unicodeToCp437(c);
      // A '?' here marks a character without a code. A real question mark is ASCII and was taken
      // by the branch before.
      if (code == '?')
        return scriptError(position, "character " + codepointName(c) + " is not in code page 437");
      keys.push_back(charKey(code));
    }
    at += decoded.length;
    ++position;
  }
  return keys;
}

}  // namespace platform
