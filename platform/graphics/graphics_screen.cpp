/*
 * Holds the emulated screen in memory and exports it as a palette PNG. setMode fixes the size and
 * allocates two parallel stores: one byte per pixel, and a grid of the text cells written. Drawing
 * code fills them through setPixel and putText, which are independent, so a caller that draws a
 * character must update both. encodePng turns the pixels and the mode's palette into a file image
 * in memory, and writePng passes that to the file layer.
 */
#include "platform/graphics/graphics_screen.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>

namespace platform {

// The position in the table is the colour number stored in a pixel, so the order must not change.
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

// Both stores are rebuilt, so setting the current mode again also wipes the screen. Text mode has
// a size of 0 x 0 and therefore no pixels.
void GraphicsScreen::setMode(GraphicsMode mode) {
  mode_ = mode;
  switch (mode) {
    case GraphicsMode::kText:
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
  text_.assign(kTextColumns * kTextRows, std::nullopt);
}

// Text mode gives 0, and callers use the result as a divisor, so they must rule that mode out
// first.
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

// The text cells are forgotten along with the pixels; otherwise textAt would report characters
// that are no longer visible.
void GraphicsScreen::clear(uint8_t colour) {
  if (!active()) return;
  pixels_.assign(pixels_.size(), static_cast<uint8_t>(colour % colours()));
  text_.assign(text_.size(), std::nullopt);
}

// Nine pixels across 720 and eight across 640 both give 80 columns.
int GraphicsScreen::textCellWidth() const {
  return mode_ == GraphicsMode::kHercules ? 9 : 8;
}

// 350 / 14 and 200 / 8 both give 25 rows; 348 lines hold 24 whole rows and most of another.
int GraphicsScreen::textCellHeight() const {
  return mode_ == GraphicsMode::kCga ? 8 : 14;
}

namespace {
// Codes whose glyph has no ink.
bool blank(uint8_t code) {
  return code == ' ' || code == 0 || code == 0xFF;
}
}  // namespace

void GraphicsScreen::putText(int row, int column, TextCell cell) {
  if (!active() || row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return;
  std::optional<TextCell>& slot =
      text_[static_cast<std::size_t>(row - 1) * kTextColumns + (column - 1)];
  // A visible character replaces the cell. A blank with a background paints over what was there,
  // so the record is erased; a transparent blank leaves the old ink showing, so the record stays
  // too.
  if (!blank(cell.code))
    slot = cell;
  else if (cell.background)
    slot.reset();
}

std::optional<TextCell> GraphicsScreen::textAt(int row, int column) const {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns || text_.empty())
    return std::nullopt;
  return text_[static_cast<std::size_t>(row - 1) * kTextColumns + (column - 1)];
}

uint8_t GraphicsScreen::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void GraphicsScreen::setPixel(int x, int y, uint8_t colour) {
  // In text mode the width is 0, so each call returns here, before the modulo below could divide
  // by zero.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = static_cast<uint8_t>(colour % colours());
}

// Entry n must be the colour of pixel value n. In the two-colour modes, value 1 is therefore given
// the white of entry 15.
std::vector<Rgb> GraphicsScreen::palette() const {
  if (mode_ == GraphicsMode::kEga) return {egaPalette().begin(), egaPalette().end()};
  if (active()) return {egaPalette()[0], egaPalette()[15]};
  return {};
}

namespace {

// A fixed buffer, so that recording a message needs no allocation and leaves nothing to destroy
// when libpng jumps.
struct PngErrorText {
  char text[200];
};

// libpng requires its error handler not to return. The message is copied first, cut to 199
// characters, and the jump then lands at the setjmp in encodePalettePng.
void pngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// The encoded file grows in memory; it reaches the disk through the file layer in one piece.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  // An exception must not unwind through libpng's C frames, so a failed append is turned into a
  // libpng error.
  try {
    out->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::exception&) {
    png_error(png, "out of memory");
  }
}
// Passed because libpng replaces a null flush function with its own, which would treat the string
// pointer as a FILE.
void flushNothing(png_structp) {}

// libpng reports failures by longjmp, so nothing with a destructor lives in here.
bool encodePalettePng(std::string& out, int width, int height, int bitDepth,
                      const png_color* palette, int paletteSize, const uint8_t* pixels,
                      PngErrorText& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Any libpng error below resumes here with a non-zero result, so this must come before the first
  // call that can fail. The string may then hold part of a file, and the caller has to discard it.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendToString, flushNothing);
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

Result<std::string> GraphicsScreen::encodePng() const {
  if (!active()) return failure("no graphics screen is shown");
  std::vector<png_color> entries;
  for (const Rgb& c : palette()) entries.push_back({c.red, c.green, c.blue});
  // Sixteen entries need 4 bits per pixel and two need 1, so a 640-pixel row packs into 320 bytes
  // and a 720-pixel row into 90.
  const int bitDepth = entries.size() > 2 ? 4 : 1;
  std::string out;
  // This first text is what the caller sees if libpng cannot create its structures and reports no
  // message of its own.
  PngErrorText error{"out of memory"};
  if (!encodePalettePng(out, width_, height_, bitDepth, entries.data(),
                        static_cast<int>(entries.size()), pixels_.data(), error))
    return failure(std::string("cannot encode the PNG image (") + error.text + ")");
  return out;
}

Status GraphicsScreen::writePng(const std::string& path, FileLayer& files) const {
  // The image is complete before the file layer is called, so an encoding failure leaves an
  // existing file untouched.
  auto encoded = encodePng();
  if (!encoded) return failure(encoded.error());
  return files.replaceFile(path, encoded.value(), FileRole::kNamedStream);
}

}  // namespace platform
