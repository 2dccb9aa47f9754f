// The key script parser: a script gives PC key codes or an error naming a position inside it,
// and the keys written back as a script parse to the same keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/display/key_script.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/pc_keys.h"

namespace {

using platform::KeyPress;

// A script for the keys, built independently of the parser's name table.
std::string scriptOf(const std::vector<KeyPress>& keys) {
  std::string out;
  for (const KeyPress& key : keys) {
    if (key.extended()) {
      out += "{";
      // The brace opened above is closed after the switch, so a scan code that nothing here
      // matches would leave a bare {}.
      switch (key.scan) {
        case 15:
          out += "S-Tab";
          break;
        case 71:
          out += "Home";
          break;
        case 72:
          out += "Up";
          break;
        case 73:
          out += "PgUp";
          break;
        case 75:
          out += "Left";
          break;
        case 77:
          out += "Right";
          break;
        case 79:
          out += "End";
          break;
        case 80:
          out += "Down";
          break;
        case 81:
          out += "PgDn";
          break;
        case 82:
          out += "Ins";
          break;
        case 83:
          out += "Del";
          break;
        default: {
          // Scan codes are turned back into names by trying each letter, then each function key.
          // Neither loop stops at a match, so two keys sharing a scan code would put two names
          // into one pair of braces.
          for (char c = 'A'; c <= 'Z'; ++c)
            if (platform::altLetterScan(c) == key.scan) out += std::string("A-") + c;
          // The index m is also cast to FunctionModifier, so this order must agree with the enum's
          // values: m = 2 with f = 5 writes C-F5.
          const char* prefixes[] = {"", "S-", "C-", "A-"};
          for (int m = 0; m < 4; ++m)
            for (int f = 1; f <= 12; ++f)
              if (platform::functionKeyScan(f, static_cast<platform::FunctionModifier>(m)) ==
                  key.scan)
                out += prefixes[m] + std::string("F") + std::to_string(f);
        }
      }
      out += "}";
    } else if (key.ascii == 13) {
      out += "{Enter}";
    } else if (key.ascii == '{') {
      // A single brace opens a key name, so the character itself is written doubled.
      out += "{{";
    } else if (key.ascii >= 0x20 && key.ascii < 0x7F) {
      out += static_cast<char>(key.ascii);
    } else {  // the glyph: a control code written as itself might be a line break
      platform::appendUtf8(out, platform::cp437ToUnicode(key.ascii));
    }
  }
  return out;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): C3 A9 counts as one. Stray
// continuation bytes add nothing.
std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

}  // namespace

// The raw bytes are the script itself, so a corpus file can be read and written as plain text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  auto keys = platform::parseKeyScript(script);
  if (!keys) {
    const std::string& error = keys.error();
    constexpr std::string_view kHead = "key script, position ";
    fuzz::require(error.starts_with(kHead), "the error names a position", error);
    // stoul stops at the first non-digit and throws when no digit follows the head, which also
    // ends the run.
    const std::size_t position = std::stoul(error.substr(kHead.size()));
    // Positions count characters from 1, and one past the end is allowed: {Ho accepts 1 to 4, an
    // empty script only 1.
    fuzz::require(position >= 1 && position <= characterCount(script) + 1,
                  "the position lies in the script", error);
    return 0;
  }
  for (const KeyPress& key : keys.value())
    fuzz::require(fuzz::isPcKey(key), "a PC key code", std::to_string(key.scan));
  const std::string written = scriptOf(keys.value());
  auto again = platform::parseKeyScript(written);
  // Keys are compared rather than texts, since scriptOf may spell a key differently from the
  // input. ok() comes first so that value() is not read from a failed parse.
  fuzz::require(again.ok() && again.value() == keys.value(), "the keys written back parse alike",
                written);
  return 0;
}
