// The graphics screen of the plots: one colour index per pixel in one of the adapter's modes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/files/file_layer.h"

namespace platform {

enum class GraphicsMode {
  kText,      // no graphics screen is shown
  kEga,       // 640 x 350, 16 colours
  kCga,       // 640 x 200, 2 colours
  kHercules,  // 720 x 348, monochrome
};

struct Rgb {
  uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// The 16 colours of the EGA/VGA default palette, in PC colour order.
const std::array<Rgb, 16>& egaPalette();

// A character that text output left in a text cell, kept beside the pixels of its glyph so
// that a terminal that cannot show the picture sharply can still show the text as characters.
struct TextCell {
  uint8_t code = ' ';                 // CP437
  uint8_t foreground = 0;             // colour indexes of the mode, as drawn
  std::optional<uint8_t> background;  // none: the glyph went over what was there
  bool operator==(const TextCell&) const = default;
};

class GraphicsScreen {
 public:
  // Setting a mode clears the screen to colour 0, as the BIOS mode set does.
  void setMode(GraphicsMode mode);
  GraphicsMode mode() const { return mode_; }
  bool active() const { return mode_ != GraphicsMode::kText; }

  int width() const { return width_; }
  int height() const { return height_; }
  // 16 in the EGA mode, 2 in the others, 0 in text mode.
  int colours() const;

  void clear(uint8_t colour = 0);
  // Pixels outside the screen read as 0 and take no writes. A colour is kept modulo the mode's
  // number of colours, as the hardware keeps only the planes it has.
  uint8_t pixel(int x, int y) const;
  void setPixel(int x, int y, uint8_t colour);
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  // Text cells: 8 x 14 pixels in the 350-line modes, 8 x 8 at 200 lines, 9 pixels wide in the
  // 720-pixel mode; 80 columns and 25 rows (the last one cut short at 348 lines).
  static constexpr int kTextColumns = 80, kTextRows = 25;
  int textCellWidth() const;
  int textCellHeight() const;
  // Records the character drawn at row and column (from 1; outside 80 x 25 nothing is kept).
  // A blank with a background wipes the cell, one without leaves what the cell showed.
  void putText(int row, int column, TextCell cell);
  // The character a cell shows, if text put one there since the last clear or mode set.
  std::optional<TextCell> textAt(int row, int column) const;
  const std::vector<std::optional<TextCell>>& textCells() const { return text_; }

  // What each colour index looks like: the EGA palette, or black and white.
  std::vector<Rgb> palette() const;
  // A palette PNG of the screen; fails in text mode.
  Result<std::string> encodePng() const;
  // The PNG written to `path`, a command's named output, through the file layer; fails in text
  // mode and when the file cannot be written.
  Status writePng(const std::string& path, FileLayer& files) const;

 private:
  GraphicsMode mode_ = GraphicsMode::kText;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<std::optional<TextCell>> text_;
};

}  // namespace platform
