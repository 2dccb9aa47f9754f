/*
 * Turns PSF console font files into 256-glyph tables eight pixels wide. Data flows in one
 * direction: loadCp437Font builds a path, loadPsfFont reads the file whole, parsePsfFont unpacks
 * it through gunzip when it is compressed and checks the header, and the result comes back to
 * loadCp437Font, which overwrites three glyphs with the drawings held here. Failures travel back
 * up the same chain as error results that carry the file's name. Nothing is cached, so a call with
 * the same height reads the file again.
 */
#include "platform/graphics/bitmap_font.h"

#include <zlib.h>

#include <array>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

// Works from the highest byte down, so the bytes 72 B5 4A 86 give 0x864AB572. The cast to uint8_t
// keeps a char above 0x7F from sign-extending into the higher bytes. The caller must have checked
// that four bytes exist at the offset.
uint32_t littleEndian32(std::string_view bytes, std::size_t at) {
  uint32_t value = 0;
  for (int k = 3; k >= 0; --k)
    value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(k)]);
  return value;
}

bool isGzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0x1F &&
         static_cast<uint8_t>(bytes[1]) == 0x8B;
}

// The glyphs code page 437 has and 865 replaced, in the console fonts' bold two-pixel strokes:
// the cent sign is their "c" with a bar through it, the yen their "Y" with bars across, the
// right guillemet the mirror of their left one.
struct OwnGlyph {
  uint8_t code;
  int height;
  // An 8-row glyph fills only the first eight entries; the rest are not read, because
  // loadCp437Font stops at the cell height.
  std::array<std::string_view, 14> rows;
};

// Codes appear once per height, and loadCp437Font picks by height, so a new cell size needs its
// own set of entries here.
constexpr OwnGlyph kOwnGlyphs[] = {
    {0x9B,
     14,
     {"........", "........", "........", "........", "........", "...##...", ".#####..",
      "##.####.", "##.##...", "##.##...", "##.####.", ".#####..", "...##...", "........"}},
    {0x9D,
     14,
     {"........", "........", "........", ".##..##.", ".##..##.", ".##..##.", ".##..##.",
      "..####..", ".######.", "...##...", ".######.", "..####..", "........", "........"}},
    {0xAF,
     14,
     {"........", "........", "........", "........", "........", ".##.##..", "..##.##.",
      "...##.##", "..##.##.", ".##.##..", "........", "........", "........", "........"}},
    {0x9B,
     8,
     {"........", "...##...", ".#####..", "##.####.", "##.##...", "##.####.", ".#####..",
      "...##..."}},
    {0x9D,
     8,
     {".##..##.", ".##..##.", ".##..##.", "..####..", ".######.", "...##...", "..####..",
      "........"}},
    {0xAF,
     8,
     {"........", "##..##..", ".##..##.", "..##..##", ".##..##.", "##..##..", "........",
      "........"}},
};

// The first character ends up in bit 7, the leftmost pixel: "...##..." becomes 0x18. A row must
// have exactly eight characters, since a ninth would push the first one out of the byte.
uint8_t rowBits(std::string_view row) {
  uint8_t bits = 0;
  for (char c : row) bits = static_cast<uint8_t>(bits << 1 | (c == '#' ? 1 : 0));
  return bits;
}

}  // namespace

Result<std::string> gunzip(std::string_view packed, std::string_view name) {
  // Zeroed because zlib reads the allocator and input fields during initialisation; null
  // allocators select its defaults.
  z_stream stream{};
  // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
    return failure("cannot unpack " + std::string(name) + ": zlib did not start");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  std::array<char, 16384> chunk;
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    // Appended before the status is judged, so the last chunk, which arrives together with
    // Z_STREAM_END, is kept. What is left in avail_out tells how much of the chunk is unused.
    out.append(chunk.data(), chunk.size() - stream.avail_out);
    // Input used up before the stream's end: a cut file.
    if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0))
      status = Z_DATA_ERROR;
  }
  // Comes before the outcome is examined, so that zlib's state is released on failure as well as
  // on success.
  inflateEnd(&stream);
  if (status != Z_STREAM_END)
    return failure("cannot unpack " + std::string(name) + ": not a whole gzip file");
  return out;
}

Result<BitmapFont> parsePsfFont(std::string_view bytes, std::string_view name) {
  // Declared outside the block because bytes becomes a view of it and is read until the end of the
  // function.
  std::string unpacked;
  if (isGzip(bytes)) {
    auto result = gunzip(bytes, name);
    if (!result) return failure(result.error());
    unpacked = std::move(result).value();
    bytes = unpacked;
  }
  const std::string label(name);
  int glyphs = 0, height = 0, width = 8;
  std::size_t start = 0, glyphBytes = 0;
  if (bytes.size() >= 4 && static_cast<uint8_t>(bytes[0]) == 0x36 &&
      static_cast<uint8_t>(bytes[1]) == 0x04) {
    // PSF1: magic, mode (bit 0: 512 glyphs), bytes per glyph; always 8 pixels wide.
    glyphs = (static_cast<uint8_t>(bytes[2]) & 1) ? 512 : 256;
    height = static_cast<uint8_t>(bytes[3]);
    glyphBytes = static_cast<std::size_t>(height);
    start = 4;
  } else if (bytes.size() >= 32 && littleEndian32(bytes, 0) == 0x864AB572) {
    const uint32_t headerSize = littleEndian32(bytes, 8);
    const uint32_t count = littleEndian32(bytes, 16);
    glyphBytes = littleEndian32(bytes, 20);
    const uint32_t rows = littleEndian32(bytes, 24);
    const uint32_t columns = littleEndian32(bytes, 28);
    // The limits are tested before the product, which therefore stays at 512 or less and cannot
    // overflow, and the later casts to int fit. Rows are padded to whole bytes: 8 columns take one
    // byte, 9 would take two.
    if (count > 65536 || rows > 64 || columns > 64 || glyphBytes != rows * ((columns + 7) / 8))
      return failure(label + " has an inconsistent PSF2 header");
    glyphs = static_cast<int>(count);
    height = static_cast<int>(rows);
    width = static_cast<int>(columns);
    start = headerSize;
  } else {
    return failure(label + " is not a PSF font");
  }
  // With a width of 8 a row is one byte, so glyphBytes equals the height; BitmapFont::row relies
  // on that spacing.
  if (width != 8)
    return failure(label + " has glyphs " + std::to_string(width) + " pixels wide, not 8");
  if (glyphs < 256 || height < 1) return failure(label + " holds fewer than 256 glyphs");
  // The start is compared first, because the unsigned subtraction would wrap if the header claimed
  // to end beyond the data. An 8 x 14 font needs 256 * 14 = 3584 bytes after its start.
  if (start > bytes.size() || (bytes.size() - start) < 256 * glyphBytes)
    return failure(label + " is cut short");
  BitmapFont font;
  font.height = height;
  // Copies the glyph bytes, so the font does not depend on the unpacked buffer, which dies on
  // return.
  font.rows.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                   bytes.begin() + static_cast<std::ptrdiff_t>(start + 256 * glyphBytes));
  return font;
}

Result<BitmapFont> loadPsfFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return failure("cannot read the font " + path + " (is console-data installed?)");
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return failure("cannot read the font " + path);
  return parsePsfFont(bytes, path);
}

Result<BitmapFont> loadCp437Font(int cellHeight, std::string_view dir) {
  const std::string path = std::string(dir) + "/cp865-8x" + std::to_string(cellHeight) + ".psf.gz";
  auto loaded = loadPsfFont(path);
  if (!loaded) return loaded;
  BitmapFont font = std::move(loaded).value();
  // The patching below computes its indexes from cellHeight, so this equality is what keeps them
  // inside the font's rows.
  if (font.height != cellHeight)
    return failure("the font " + path + " is 8x" + std::to_string(font.height) + ", not 8x" +
                   std::to_string(cellHeight));
  for (const OwnGlyph& glyph : kOwnGlyphs) {
    if (glyph.height != cellHeight) continue;
    // For 9B at height 14 the glyph starts at 155 * 14 = 2170, and bytes 2170 to 2183 are
    // replaced.
    for (int y = 0; y < cellHeight; ++y)
      font.rows[static_cast<std::size_t>(glyph.code) * static_cast<std::size_t>(cellHeight) +
                static_cast<std::size_t>(y)] = rowBits(glyph.rows[static_cast<std::size_t>(y)]);
  }
  return font;
}

}  // namespace platform
