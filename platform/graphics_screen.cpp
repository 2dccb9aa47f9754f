/*
 * Keeps a graphics screen in memory as one byte per pixel, each byte a palette index, and saves it
 * as a palette PNG through libpng. setMode fixes the size and blanks the pixels, so whatever was
 * drawn before is lost. setPixel and clear reduce colours to the mode's range, which keeps the
 * stored indices inside the table that palette() returns. writePng hands that table and the pixels
 * to writePalettePng, where a libpng failure jumps back by longjmp and comes out as an ordinary
 * error.
 */
#include "platform/graphics_screen.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace platform {

const std::array<Rgb, 16>& egaPalette() {
  static constexpr std::array<Rgb, 16> kPalette = {{
      {0x00, 0x00, 0x00},
      {0x00, 0x00, 0xAA},
      {0x00, 0xAA, 0x00},
      {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00},
      {0xAA, 0x00, 0xAA},
      {0xAA, 0x55, 0x00},
      {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55},
      {0x55, 0x55, 0xFF},
      {0x55, 0xFF, 0x55},
      {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55},
      {0xFF, 0x55, 0xFF},
      {0xFF, 0xFF, 0x55},
      {0xFF, 0xFF, 0xFF},
  }};
  return kPalette;
}

void GraphicsScreen::setMode(GraphicsMode mode) {
  mode_ = mode;
  switch (mode) {
    case GraphicsMode::kText:
      // A zero size makes every coordinate out of range, so setPixel returns before it would
      // divide by colours(), which is 0 here.
      width_ = height_ = 0;
      break;
    case GraphicsMode::kEga:
      width_ = 640, height_ = 350;
      break;
    case GraphicsMode::kCga:
      width_ = 640, height_ = 200;
      break;
    case GraphicsMode::kHercules:
      width_ = 720, height_ = 348;
      break;
  }
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
}

int GraphicsScreen::colours() const {
  switch (mode_) {
    case GraphicsMode::kText:
      return 0;
    case GraphicsMode::kEga:
      return 16;
    default:
      return 2;
  }
}

void GraphicsScreen::clear(uint8_t colour) {
  if (active()) pixels_.assign(pixels_.size(), static_cast<uint8_t>(colour % colours()));
}

uint8_t GraphicsScreen::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void GraphicsScreen::setPixel(int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // The remainder keeps the index below the palette's size: 15 stays 15 on EGA but becomes 1 in
  // the two-colour modes, where 14 becomes 0.
  pixels_[static_cast<std::size_t>(y) * width_ + x] = static_cast<uint8_t>(colour % colours());
}

std::vector<Rgb> GraphicsScreen::palette() const {
  if (mode_ == GraphicsMode::kEga) return {egaPalette().begin(), egaPalette().end()};
  if (active()) return {egaPalette()[0], egaPalette()[15]};
  return {};
}

namespace {

struct PngErrorText {
  char text[200];
};

// libpng requires that its error handler does not return. The message is copied before the jump,
// cut to 199 characters if longer.
void pngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// libpng reports failures by longjmp, so nothing with a destructor lives in here.
bool writePalettePng(std::FILE* file, int width, int height, int bitDepth, const png_color* palette,
                     int paletteSize, const uint8_t* pixels, PngErrorText& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp answers 0 at first and 1 when pngError jumps back. png and info are set before it and
  // not changed until they are destroyed, so both are still valid after the jump.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, paletteSize);
  png_write_info(png, info);
  // Rows hold one byte per pixel; libpng packs them to the bit depth.
  png_set_packing(png);
  for (int y = 0; y < height; ++y)
    png_write_row(png, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Status GraphicsScreen::writePng(const std::string& path) const {
  if (!active()) return failure("no graphics screen is shown");
  std::vector<png_color> entries;
  for (const Rgb& c : palette()) entries.push_back({c.red, c.green, c.blue});
  // Sixteen entries need 4 bits per pixel, two need only 1.
  const int bitDepth = entries.size() > 2 ? 4 : 1;

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return failure("cannot write " + path + ": " + std::strerror(errno));
  // This text stands when libpng fails without calling pngError.
  PngErrorText error{"out of memory"};
  bool written = writePalettePng(file, width_, height_, bitDepth, entries.data(),
                                 static_cast<int>(entries.size()), pixels_.data(), error);
  // stdio buffers its output, so a full disk may show only at this flush.
  if (written && (std::fflush(file) != 0 || std::ferror(file))) {
    std::snprintf(error.text, sizeof error.text, "%s", std::strerror(errno));
    written = false;
  }
  // fclose comes first in the condition so that the file is closed after a failure too; testing
  // written keeps the earlier error's text.
  if (std::fclose(file) != 0 && written) {
    std::snprintf(error.text, sizeof error.text, "%s", std::strerror(errno));
    written = false;
  }
  if (!written) return failure("cannot write " + path + ": " + error.text);
  return success();
}

}  // namespace platform
