// Code page 437, the character set of the text screen and of every file the programs write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph a PC shows for the code, including the symbols of 0-31 and 127.
char32_t cp437ToUnicode(uint8_t code);
// UTF-8 text of a run of CP437 bytes.
std::string cp437ToUtf8(std::string_view bytes);
void appendUtf8(std::string& out, char32_t codepoint);
// The CP437 code of a Unicode character; '?' when the code page has no such glyph.
uint8_t unicodeToCp437(char32_t codepoint);

}  // namespace platform
