// The 8-pixel-wide bitmap fonts of the graphics screen's text: the console fonts of code page
// 865, read at run time, with the three glyphs where 437 differs drawn by us.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace platform {

// Where Debian's console-data puts its fonts.
inline constexpr std::string_view kConsoleFontDir = "/usr/share/consolefonts";

// 256 glyphs of 8 x height pixels.
struct BitmapFont {
  int height = 0;
  std::vector<uint8_t> rows;  // height bytes per glyph, bit 7 the leftmost pixel

  uint8_t row(uint8_t code, int y) const {
    return rows[static_cast<std::size_t>(code) * static_cast<std::size_t>(height) +
                static_cast<std::size_t>(y)];
  }
};

// The bytes of a gzip stream, unpacked; `name` names it in the error.
Result<std::string> gunzip(std::string_view packed, std::string_view name);

// A PSF1 or PSF2 font, gzip-packed or plain, of 8-pixel-wide glyphs and at least 256 of them;
// glyphs past 255 and any Unicode table are ignored.
Result<BitmapFont> parsePsfFont(std::string_view bytes, std::string_view name);
Result<BitmapFont> loadPsfFont(const std::string& path);

// The CP437 font of 8 x cellHeight cells (14 or 8): cp865-8x<h>.psf.gz from `dir`, with our
// own cent, yen and right guillemet at 9B, 9D and AF, where 865 has its Danish letters. A font
// of another height is an error.
Result<BitmapFont> loadCp437Font(int cellHeight, std::string_view dir = kConsoleFontDir);

}  // namespace platform
