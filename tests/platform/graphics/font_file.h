// The console font files read by the tests on their own: gunzip through zlib's file
// interface, then the PSF1 header (36 04, mode, bytes per glyph) and 256 one-byte-per-row
// glyphs. The code under test reads them another way.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/bitmap_font.h"

namespace platform::test_fonts {

struct FileFont {
  int height = 0;
  std::vector<uint8_t> rows;
  uint8_t row(int code, int y) const { return rows[static_cast<size_t>(code * height + y)]; }
};

inline std::string fontPath(int height) {
  return std::string(kConsoleFontDir) + "/cp865-8x" + std::to_string(height) + ".psf.gz";
}

inline FileFont readFontFile(int height) {
  FileFont font;
  gzFile file = gzopen(fontPath(height).c_str(), "rb");
  if (!file) return font;
  std::string bytes;
  char chunk[4096];
  for (int n; (n = gzread(file, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
  gzclose(file);
  if (bytes.size() < 4 || uint8_t(bytes[0]) != 0x36 || uint8_t(bytes[1]) != 0x04) return font;
  const int size = uint8_t(bytes[3]);
  if (bytes.size() < 4 + 256u * size) return font;
  font.height = size;
  font.rows.assign(bytes.begin() + 4, bytes.begin() + 4 + 256 * size);
  return font;
}

}  // namespace platform::test_fonts
