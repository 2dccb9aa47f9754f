// The plots' graphics library on the graphics screen: pixels, styled lines, rectangle outlines,
// turtle strings, circle arcs, a clip rectangle, and text in the mode's text cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/adapter_class.h"
#include "platform/core/result.h"
#include "platform/graphics/bitmap_font.h"
#include "platform/graphics/graphics_screen.h"

namespace platform {

inline constexpr uint16_t kSolid = 0xFFFF;
inline constexpr uint16_t kDotted = 0x8888;

// The plots' mode for a display class: above 3 the 16-colour 640 x 350, exactly 3 the
// two-colour 640 x 200, below 3 the 720 x 348 monochrome, even for a text-only adapter.
GraphicsMode plotMode(AdapterClass adapterClass);

// How the plots lay out their 552 x 285 field in the mode of a display class.
struct PlotLayout {
  GraphicsMode mode = GraphicsMode::kEga;
  float scaleX = 1;
  float scaleY = 1;
  int top = 6;         // top of the grid in pixels, never scaled
  int gridOffset = 0;  // added to the horizontal grid lines' unscaled y
  uint16_t gridStyle = kSolid;
  bool sixteenColours = true;  // what is drawn in the 16-colour mode only
};

PlotLayout plotLayout(AdapterClass adapterClass);

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// Drawing state as the PC graphics libraries kept it: the current colour (text foreground and
// turtle strokes), the text background, the pen position and the clip rectangle. Colours are
// the 16-colour palette's numbers; in the two-colour modes every non-zero colour draws as the
// one foreground colour.
class Drawing {
 public:
  // The fonts are read from `fontDir` when a mode first needs one.
  explicit Drawing(GraphicsScreen& screen, std::string fontDir = std::string(kConsoleFontDir));

  // Sets the mode and clears it; the clip covers the screen again, the pen is at the screen's
  // centre, the colours are white on black.
  void setMode(GraphicsMode mode);
  void clear();
  GraphicsScreen& screen() { return screen_; }

  // Text foreground and turtle colour; background of the text cells, or none (transparent).
  void setColour(uint8_t foreground) { foreground_ = foreground; }
  void setColours(uint8_t foreground, std::optional<uint8_t> background) {
    foreground_ = foreground;
    background_ = background;
  }
  uint8_t colour() const { return foreground_; }

  // Every drawing call but text draws only inside this rectangle (corners included, absolute
  // screen coordinates, either corner first).
  void setClip(int x0, int y0, int x1, int y1);
  void clearClip();

  // Each moves the pen to the point drawn last.
  void setPixel(int x, int y, uint8_t colour);
  // From the first point to the second; bit 15 of the style is the first pixel, then one bit
  // per pixel, repeating; a clear bit leaves its pixel as it was. The same pixels light
  // whichever end comes first.
  void line(int x0, int y0, int x1, int y1, uint8_t colour, uint16_t style = kSolid);
  // The outline; each side starts the style afresh.
  void rectangle(int x0, int y0, int x1, int y1, uint8_t colour, uint16_t style = kSolid);
  // The pixels of a circle of `radius` (0 to 32767; round in pixels) from angle `start` to
  // `end`: radians counter-clockwise from the positive x axis, y up the screen, through 0 when
  // end < start; both ends included. The pen goes to the centre.
  void arc(int cx, int cy, int radius, uint8_t colour, float start, float end);
  // Moves from the pen in the current colour: U D L R, E (up right), F (down right),
  // G (down left), H (up left), each with an optional step count (1 without, at most 32767);
  // blanks and ";" between moves are skipped. Fails on anything else, after drawing the moves
  // before it.
  Status turtle(std::string_view moves);
  Point pen() const { return pen_; }

  // Text cells: 8 x 14 pixels in the 350-line modes, 8 x 8 at 200 lines, 9 pixels wide in the
  // 720-pixel mode. Row and column count from 1; cells off the screen are left out. The clip
  // does not apply: the plots write their key line below the clipped field.
  int cellWidth() const;
  int cellHeight() const;
  void text(int row, int column, std::string_view cp437);
  // The picture ("###", "BP Gain #.## db") with its field showing `value`; a number wider
  // than its field runs on over the cells before it.
  void number(int row, int column, std::string_view picture, float value);
  // Why the current mode's text cannot be drawn; success when it can. Text without a font
  // draws nothing.
  Status fontStatus();

 private:
  struct Box {
    int x0, y0, x1, y1;
  };
  // Bounds that keep a stray coordinate from costing time.
  static constexpr int kMaxRadius = 32767;
  static constexpr int kMaxSteps = 32767;

  uint8_t shown(uint8_t colour) const;
  // The clip rectangle within the screen.
  Box drawable() const;
  void plot(int x, int y, uint8_t colour);
  void glyph(int left, int top, uint8_t code, const BitmapFont& font);
  const Result<BitmapFont>* font();

  GraphicsScreen& screen_;
  std::string fontDir_;
  std::optional<Result<BitmapFont>> tallFont_, shortFont_;
  uint8_t foreground_ = 15;
  std::optional<uint8_t> background_ = 0;
  Point pen_;
  bool clipped_ = false;
  int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
};

}  // namespace platform
