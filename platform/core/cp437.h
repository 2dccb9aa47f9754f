// Code page 437, the character set of the text screen and of every file the programs write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace platform {

// The glyph a PC shows for the code, including the symbols of 0-31 and 127.
char32_t cp437ToUnicode(uint8_t code);
// UTF-8 text of a run of CP437 bytes.
std::string cp437ToUtf8(std::string_view bytes);
void appendUtf8(std::string& out, char32_t codepoint);

// One character of UTF-8 text: its code point and its length in bytes.
struct Utf8Character {
  char32_t codepoint = 0;
  std::size_t length = 0;  // 0 when the bytes at that place are not UTF-8
};
// The character that starts at byte `at` (below text.size()). Overlong forms, surrogates and
// values past Unicode are not UTF-8.
Utf8Character decodeUtf8(std::string_view text, std::size_t at);
// "U+00E9".
std::string codepointName(char32_t codepoint);
// The CP437 code of a Unicode character; '?' when the code page has no such glyph.
uint8_t unicodeToCp437(char32_t codepoint);
// The same, empty when the code page has no such glyph.
std::optional<uint8_t> cp437CodeOf(char32_t codepoint);

// CP437 bytes of UTF-8 text (one byte a character), ASCII as itself. Fails naming the first
// character that is a control character (U+0000-001F, U+007F-009F) or has no CP437 glyph, or the
// first byte that is not UTF-8, as "holds U+20AC, which code page 437 has not"; nothing stands in
// for it.
Result<std::string> utf8ToCp437(std::string_view text);

}  // namespace platform
