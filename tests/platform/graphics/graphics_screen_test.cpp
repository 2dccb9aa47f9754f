/*
 * Exercises GraphicsScreen directly, without the Drawing layer: mode sizes, clipping and colour
 * masking, the palette and PNG output. A table of ModeCase rows drives both the mode test and the
 * PNG round trip, which writes a screen, checks raw header bytes, then decodes the file with
 * libpng and compares it pixel by pixel through the palette. Tests that write files get their
 * paths from scratchPath and remove its directory as their last step.
 */
#include "platform/graphics/graphics_screen.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

// The process id keeps test processes running side by side out of each other's files. The
// directory is made on every call, so it is there again after an earlier test has removed it.
std::filesystem::path scratchPath(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("graphics_screen_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

// The bit depth is what the PNG header must show, 4 bits for 16 colours and 1 for two; the mode
// test does not compare it.
struct ModeCase {
  GraphicsMode mode;
  int width, height, colours, bitDepth;
};

// The three plot modes of the PC adapters: 640 x 350 x 16, 640 x 200 x 2, 720 x 348 mono.
TEST(GraphicsScreen, ModesHaveTheirSizesAndStartCleared) {
  const ModeCase cases[] = {
      {GraphicsMode::kEga, 640, 350, 16, 4},
      {GraphicsMode::kCga, 640, 200, 2, 1},
      {GraphicsMode::kHercules, 720, 348, 2, 1},
      {GraphicsMode::kText, 0, 0, 0, 0},
  };
  GraphicsScreen screen;
  EXPECT_FALSE(screen.active());
  for (const ModeCase& c : cases) {
    // Filling the screen first gives the mode set something to wipe, even when it sets the same
    // mode again.
    screen.setMode(GraphicsMode::kEga);
    screen.clear(9);
    screen.setMode(c.mode);
    EXPECT_EQ(screen.width(), c.width) << "mode " << int(c.mode);
    EXPECT_EQ(screen.height(), c.height) << "mode " << int(c.mode);
    EXPECT_EQ(screen.colours(), c.colours) << "mode " << int(c.mode);
    EXPECT_EQ(screen.pixels().size(), size_t(c.width) * c.height) << "mode " << int(c.mode);
    const auto lit = std::count_if(screen.pixels().begin(), screen.pixels().end(),
                                   [](uint8_t p) { return p != 0; });
    EXPECT_EQ(lit, 0) << "mode " << int(c.mode) << ": pixels not cleared";
  }
}

TEST(GraphicsScreen, PixelsAreClippedAndKeepOnlyTheModesColours) {
  GraphicsScreen screen;
  screen.setMode(GraphicsMode::kEga);
  screen.setPixel(639, 349, 12);
  // 17 is 10001 in binary; the low four bits leave 1.
  screen.setPixel(0, 0, 17);  // only four planes
  screen.setPixel(640, 0, 5);
  screen.setPixel(-1, 3, 5);
  screen.setPixel(3, 350, 5);
  EXPECT_EQ(screen.pixel(639, 349), 12);
  EXPECT_EQ(screen.pixel(0, 0), 1);
  EXPECT_EQ(screen.pixel(640, 0), 0);
  EXPECT_EQ(screen.pixel(0, 1), 0);  // a write past the right edge does not wrap
  screen.setMode(GraphicsMode::kCga);
  // With two colours just the lowest bit counts, so 3 becomes 1 and 2 becomes 0. Drawing differs:
  // it turns every colour but 0 into 1 before it gets here.
  screen.setPixel(5, 5, 3);
  screen.setPixel(6, 5, 2);
  EXPECT_EQ(screen.pixel(5, 5), 1);
  EXPECT_EQ(screen.pixel(6, 5), 0);
}

// The PC's 16 colours: 0xAA for each component that is on, 0x55 added for the bright eight, and
// brown (6) with its green at 0x55.
TEST(GraphicsScreen, EgaPaletteIsThePcColours) {
  const auto& palette = egaPalette();
  EXPECT_EQ(palette[1], (Rgb{0x00, 0x00, 0xAA}));  // blue, not red
  EXPECT_EQ(palette[4], (Rgb{0xAA, 0x00, 0x00}));
  EXPECT_EQ(palette[6], (Rgb{0xAA, 0x55, 0x00}));  // brown
  EXPECT_EQ(palette[8], (Rgb{0x55, 0x55, 0x55}));
  // 14 is 8 + 4 + 2: red and green are on and brightened, 0xAA + 0x55 = 0xFF, while blue has the
  // added 0x55 alone.
  EXPECT_EQ(palette[14], (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(palette[15], (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(GraphicsScreen, WritesAPalettePngThatReadsBackPixelForPixel) {
  const ModeCase cases[] = {
      {GraphicsMode::kEga, 640, 350, 16, 4},
      {GraphicsMode::kCga, 640, 200, 2, 1},
      {GraphicsMode::kHercules, 720, 348, 2, 1},
  };
  for (const ModeCase& c : cases) {
    GraphicsScreen screen;
    screen.setMode(c.mode);
    // Lights the pixels where x and y leave the same remainder by 5, so the pattern shifts by one
    // on each row and a displaced row shows. The colour is x + y cut to the mode's bits: in two
    // colours (5,0) is lit and (10,0) stays 0.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if ((x * 7 + y * 3) % 5 == 0) screen.setPixel(x, y, static_cast<uint8_t>(x + y));
    const auto path = scratchPath("mode" + std::to_string(int(c.mode)) + ".png");
    const Status written = screen.writePng(path.string(), platform::hostFiles());
    EXPECT_TRUE(written.ok()) << "mode " << int(c.mode) << ": "
                              << (written.ok() ? "" : written.error());
    // Skips to the next mode where an ASSERT would leave the test, and with it the removal of the
    // directory at the end.
    if (!written.ok()) continue;

    // The header: signature, size, bit depth, palette colour type.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk, enough for every offset
    // read below.
    EXPECT_GT(bytes.size(), 33u) << "mode " << int(c.mode);
    if (bytes.size() <= 33u) continue;
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // PNG stores its numbers high byte first. The width is at 16, after the signature and the
    // chunk's length and type.
    const auto be32 = [&](size_t at) {
      return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
             (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint8_t(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), uint32_t(c.width));
    EXPECT_EQ(be32(20), uint32_t(c.height));
    EXPECT_EQ(int(bytes[24]), c.bitDepth);
    EXPECT_EQ(int(bytes[25]), PNG_COLOR_TYPE_PALETTE);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const bool begun = png_image_begin_read_from_file(&image, path.c_str());
    EXPECT_TRUE(begun) << "mode " << int(c.mode) << ": " << image.message;
    if (!begun) continue;
    // Set between the two calls: the begin call fills in the image's size, and PNG_IMAGE_SIZE
    // needs both size and format. RGB makes libpng expand palette indices to three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
    EXPECT_TRUE(read) << "mode " << int(c.mode) << ": " << image.message;
    if (!read) continue;
    // A wrong size is reported by the header checks above; the pixels cannot be compared then.
    if (int(image.width) != c.width || int(image.height) != c.height) continue;
    const std::vector<Rgb> palette = screen.palette();
    EXPECT_EQ(int(palette.size()), c.colours) << "mode " << int(c.mode);
    // The palette is indexed by pixel values below, so its size must be right first.
    if (int(palette.size()) != c.colours) continue;
    // Counted, so that a bad picture gives one failure and not up to 250560.
    int mismatches = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        // Rows follow each other without padding: at 640 wide, pixel (2,1) starts at byte 1926.
        const uint8_t* p = &rgb[(size_t(y) * c.width + x) * 3];
        if (Rgb{p[0], p[1], p[2]} != palette[screen.pixel(x, y)]) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0) << "mode " << int(c.mode);
  }
  // The empty name leaves a trailing separator, so the parent is the scratch directory itself and
  // not the one above it.
  std::filesystem::remove_all(scratchPath("").parent_path());
}

TEST(GraphicsScreen, WritePngFailsInTextModeAndOnAnUnwritablePath) {
  GraphicsScreen screen;
  const Status inText = screen.writePng(scratchPath("text.png").string(), platform::hostFiles());
  ASSERT_FALSE(inText.ok());
  EXPECT_EQ(inText.error(), "no graphics screen is shown");
  EXPECT_FALSE(std::filesystem::exists(scratchPath("text.png")));

  // A graphics mode has to be set first, or the text mode error would come before any attempt on
  // the path.
  screen.setMode(GraphicsMode::kCga);
  const Status unwritable = screen.writePng("/nonexistent-dir/x.png", platform::hostFiles());
  ASSERT_FALSE(unwritable.ok());
  EXPECT_EQ(unwritable.error(),
            "/nonexistent-dir/x.png: cannot create (No such file or directory)");
  // This Linux device can be opened but refuses every write as a full disk would, which reaches
  // the error after a successful open.
  if (std::filesystem::exists("/dev/full")) {
    const Status full = screen.writePng("/dev/full", platform::hostFiles());
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error(), "/dev/full: cannot write (No space left on device)");
    // Writing to a temporary file and renaming it over the target would leave a regular file here.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "written in place";
  }
  std::filesystem::remove_all(scratchPath("").parent_path());
}

}  // namespace
}  // namespace platform
