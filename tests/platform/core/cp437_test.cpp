#include "platform/core/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(Cp437, EveryCodeHasItsOwnGlyph) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
    EXPECT_EQ(unicodeToCp437(glyph), code) << "code " << code;
  }
  // Code 0 shows as a blank; a blank is typed as 32.
  EXPECT_EQ(cp437ToUnicode(0), U' ');
  EXPECT_EQ(unicodeToCp437(U' '), 32);
  EXPECT_EQ(unicodeToCp437(U'\u4E2D'), '?');
}

// 128-255 checked against python3's cp437 codec; the control-range glyphs (1, 24, 27, 127) are
// the PC's screen glyphs for those codes.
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

TEST(Cp437, FromUtf8) {
  struct Case {
    std::string utf8;
    std::string cp437;  // empty with an error
    std::string error;
  };
  // The bytes checked against python3's cp437 codec, but for the glyphs 1 and 127 as above.
  const Case cases[] = {
      {"Plain ASCII ~", "Plain ASCII ~", ""},
      {"\u00C7\u00FC\u2554\u2550\u03A9\u00A0\u2302", "\x80\x81\xC9\xCD\xEA\xFF\x7F", ""},
      {"\u263A", "\x01", ""},  // a glyph of the control range has its code
      {"", "", ""},
      {"tab\t", "", "holds the control character U+0009"},
      {"\u0085", "", "holds the control character U+0085"},
      {"\u4E2D", "", "holds U+4E2D, which code page 437 has not"},
      {"?\U0001F600", "", "holds U+1F600, which code page 437 has not"},
      {"\xC0\xAF", "", "byte 1 is not UTF-8 text"},        // overlong '/'
      {"ab\xED\xA0\x80", "", "byte 3 is not UTF-8 text"},  // a surrogate
      {"\xFF", "", "byte 1 is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    auto converted = utf8ToCp437(c.utf8);
    if (c.error.empty()) {
      EXPECT_TRUE(converted) << c.utf8 << ": " << (converted ? "" : converted.error());
      if (converted) {
        EXPECT_EQ(converted.value(), c.cp437) << c.utf8;
      }
    } else if (converted) {
      ADD_FAILURE() << c.utf8 << ": accepted";
    } else {
      EXPECT_EQ(converted.error(), c.error) << c.utf8;
    }
  }
}

}  // namespace
}  // namespace platform
