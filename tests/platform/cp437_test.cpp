/*
 * Checks the mapping between code page 437 and Unicode in both directions, first as a round trip
 * over the codes, then with known glyphs and a string converted to UTF-8.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(Cp437, EveryCodeHasItsOwnGlyph) {
  std::set<char32_t> seen;
  // Starts at 1 because code 0 gives the same blank as 32, so the set would report a repeat.
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
    EXPECT_EQ(unicodeToCp437(glyph), code) << "code " << code;
  }
  // Code 0 shows as a blank; a blank is typed as 32.
  EXPECT_EQ(cp437ToUnicode(0), U' ');
  EXPECT_EQ(unicodeToCp437(U' '), 32);
  // A character outside the page comes back as a question mark.
  EXPECT_EQ(unicodeToCp437(U'\u4E2D'), '?');
}

TEST(Cp437, KnownGlyphsAndUtf8) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x01, U'\u263A'}, {0x18, U'\u2191'}, {0x1B, U'\u2190'}, {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
      {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'},
      {0xE6, U'\u00B5'}, {0xF0, U'\u2261'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (auto [code, glyph] : cases) EXPECT_EQ(cp437ToUnicode(code), glyph) << "code " << +code;
  EXPECT_EQ(cp437ToUtf8("A\xC9\xCD\xBB"), "A\u2554\u2550\u2557");
}

}  // namespace
}  // namespace platform
