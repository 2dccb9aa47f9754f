/*
 * Checks the font loader against the installed console font files, read a second way by
 * readFontFile, and the parser against fonts built in memory. The helpers psf2 and gzipped make
 * the bytes given to parsePsfFont, so header fields, packing and length can be varied one at a
 * time. The loadCp437Font tests go through real paths, the last with a temporary directory in
 * place of the installed one. Errors are compared as whole messages, so rewording one in the
 * loader breaks a test here.
 */
#include "platform/graphics/bitmap_font.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/graphics/font_file.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

using test_fonts::FileFont;
using test_fonts::fontPath;
using test_fonts::readFontFile;

// Bit k moves to bit 7 - k, so the leftmost pixel becomes the rightmost: 0xC1 gives 0x83.
uint8_t mirrored(uint8_t bits) {
  uint8_t out = 0;
  for (int k = 0; k < 8; ++k) out = uint8_t(out | ((bits >> k & 1) << (7 - k)));
  return out;
}

// Where 865 and 437 differ, our own glyph stands: the cent sign holds the font's "c" with a bar
// through it, the yen its "Y" with bars across, the right guillemet is its left one mirrored.
// Everywhere else the glyphs are the file's.
TEST(BitmapFont, Cp437FontIsTheFilesWithOurThreeGlyphs) {
  for (int height : {14, 8}) {
    const FileFont file = readFontFile(height);
    ASSERT_EQ(file.height, height) << fontPath(height);
    auto loaded = loadCp437Font(height);
    ASSERT_TRUE(loaded) << loaded.error();
    const BitmapFont& font = loaded.value();
    ASSERT_EQ(font.height, height);
    for (int code = 0; code < 256; ++code) {
      if (code == 0x9B || code == 0x9D || code == 0xAF) continue;
      for (int y = 0; y < height; ++y)
        EXPECT_EQ(font.row(uint8_t(code), y), file.row(code, y))
            << "8x" << height << " code " << code << " row " << y;
    }
    struct Own {
      uint8_t code;
      int basis;  // the file's glyph it is built on
      bool mirror;
    };
    for (const Own& own : {Own{0x9B, 'c', false}, Own{0x9D, 'Y', false}, Own{0xAF, 0xAE, true}}) {
      bool differsFrom865 = false, extendsBasis = false;
      for (int y = 0; y < height; ++y) {
        const uint8_t ours = font.row(own.code, y), basis = file.row(own.basis, y);
        // Gathered over the whole glyph, because single rows may well be the same in both.
        differsFrom865 |= ours != file.row(own.code, y);
        if (own.mirror) {
          EXPECT_EQ(ours, mirrored(basis))
              << "8x" << height << " code " << int(own.code) << " row " << y;
        } else {
          // Each pixel of the letter must still be lit, and more may be: over a basis row of 0x3C,
          // 0x7E passes and 0x38 fails.
          EXPECT_EQ(ours & basis, basis)
              << "8x" << height << " code " << int(own.code) << " row " << y;
          extendsBasis |= ours != basis;
        }
      }
      EXPECT_TRUE(differsFrom865) << "8x" << height << " code " << int(own.code);
      if (!own.mirror) {
        // Without this the bare letter, with no bar added, would pass the check above.
        EXPECT_TRUE(extendsBasis) << "8x" << height << " code " << int(own.code);
      }
    }
  }
}

// Eight 32-bit header words, then the glyphs. The glyph size is passed apart from height and width
// so that a test can make them disagree. Byte b of glyph g is (g + b) & 0xFF, which shows up a
// glyph or row read from the wrong place.
std::string psf2(uint32_t count, uint32_t height, uint32_t width, uint32_t glyphBytes) {
  std::string out;
  auto put = [&](uint32_t v) {
    // Low byte first: 0x864AB572 goes out as 72 B5 4A 86.
    for (int k = 0; k < 4; ++k) out += char(v >> (8 * k) & 0xFF);
  };
  put(0x864AB572), put(0), put(32), put(0), put(count), put(glyphBytes), put(height), put(width);
  for (uint32_t g = 0; g < count; ++g)
    for (uint32_t b = 0; b < glyphBytes; ++b) out += char((g + b) & 0xFF);
  return out;
}

std::string gzipped(const std::string& bytes) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound is large enough for one Z_FINISH call to take everything; total_out then gives the
  // length to keep.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = (Bytef*)bytes.data();
  stream.avail_in = uInt(bytes.size());
  stream.next_out = (Bytef*)out.data();
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// PSF2 as well as PSF1, packed or plain; only the first 256 glyphs are kept.
TEST(BitmapFont, ReadsPsf2PlainAndPacked) {
  const std::string plain = psf2(512, 16, 8, 16);
  for (const std::string& bytes : {plain, gzipped(plain)}) {
    auto font = parsePsfFont(bytes, "test.psf");
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ(font.value().height, 16);
    // 4096 bytes are kept of the 8192 that follow the header.
    ASSERT_EQ(font.value().rows.size(), 256u * 16);
    EXPECT_EQ(font.value().row(0x41, 3), (0x41 + 3) & 0xFF);
    // The last glyph kept, in its last row: 270 & 0xFF is 14.
    EXPECT_EQ(font.value().row(255, 15), (255 + 15) & 0xFF);
  }
  // The length 4 is given because the header holds a zero byte, which would otherwise end the
  // string. Its last byte, 2, is the glyph size: 256 glyphs of 2 rows are the 512 bytes that
  // follow.
  const std::string psf1 = std::string("\x36\x04\x00\x02", 4) + std::string(512, '\x18');
  auto font = parsePsfFont(psf1, "plain.psf");
  ASSERT_TRUE(font) << font.error();
  EXPECT_EQ(font.value().height, 2);
}

TEST(BitmapFont, BadFontsAreErrorsThatSayWhy) {
  const std::string psf1 = std::string("\x36\x04\x00\x08", 4) + std::string(256 * 8, '\x18');
  const std::string packed = gzipped(psf1);
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // The PSF2 cases each break one thing. At 9 pixels wide a row takes 2 bytes, so 8 rows and 16
  // bytes agree and just the width is wrong; 9 bytes for 8 rows of one byte is the inconsistent
  // header.
  const Case cases[] = {
      {"empty", "", "f.psf is not a PSF font"},
      {"text", "hello world", "f.psf is not a PSF font"},
      {"psf1 cut short", psf1.substr(0, 1000), "f.psf is cut short"},
      {"psf2 of 128 glyphs", psf2(128, 8, 8, 8), "f.psf holds fewer than 256 glyphs"},
      {"psf2 9 pixels wide", psf2(256, 8, 9, 16), "f.psf has glyphs 9 pixels wide, not 8"},
      {"psf2 glyph size wrong", psf2(256, 8, 8, 9), "f.psf has an inconsistent PSF2 header"},
      {"gzip cut short", packed.substr(0, packed.size() / 2),
       "cannot unpack f.psf: not a whole gzip file"},
      {"gzip garbage", "\x1f\x8b" + std::string(40, 'x'),
       "cannot unpack f.psf: not a whole gzip file"},
  };
  for (const Case& c : cases) {
    auto font = parsePsfFont(c.bytes, "f.psf");
    EXPECT_FALSE(font) << c.what;
    if (!font) {
      EXPECT_EQ(font.error(), c.message) << c.what;
    }
  }
}

TEST(BitmapFont, MissingOrWrongFontFilesAreErrors) {
  test_support::TempDir dir;
  auto missing = loadCp437Font(14, dir.path().string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "cannot read the font " + dir.path().string() +
                                 "/cp865-8x14.psf.gz (is console-data installed?)");
  // An 8x8 font where the 8x14 one belongs.
  std::ifstream small(fontPath(8), std::ios::binary);
  // The name promises 14 rows while the content has 8, so the error can come only from looking at
  // the font itself.
  dir.write("cp865-8x14.psf.gz", {std::istreambuf_iterator<char>(small), {}});
  auto wrong = loadCp437Font(14, dir.path().string());
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(),
            "the font " + dir.path().string() + "/cp865-8x14.psf.gz is 8x8, not 8x14");
}

}  // namespace
}  // namespace platform
