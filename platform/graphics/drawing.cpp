/*
 * Draws shapes and text onto a GraphicsScreen while keeping a pen, two colours and a clip
 * rectangle between calls. Rectangles and turtle moves are built from line; line, arc and setPixel
 * all end in plot, which applies the clip and maps the colour. Text takes another path: number
 * fills in a picture and hands it to text, which fetches the font for the current cell height and
 * writes glyph pixels straight to the screen, past the clip. The screen is held by reference and
 * must outlive the Drawing.
 */
#include "platform/graphics/drawing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "numtext/number_picture.h"
#include "numtext/number_text.h"

namespace platform {

GraphicsMode plotMode(AdapterClass adapterClass) {
  if (adapterClass > adapter::kCga) return GraphicsMode::kEga;
  if (adapterClass == adapter::kCga) return GraphicsMode::kCga;
  return GraphicsMode::kHercules;
}

// The values follow the field order of PlotLayout: mode, the two scales, top, grid offset, grid
// style, sixteen-colour flag. On the 720-pixel screen the 552-pixel field becomes 552 * 1.125 =
// 621 wide; at 200 lines its 285 rows shrink to about 162, which fits below the top margin of 3.
PlotLayout plotLayout(AdapterClass adapterClass) {
  const GraphicsMode mode = plotMode(adapterClass);
  switch (mode) {
    case GraphicsMode::kCga:
      return {mode, 1, 0.57f, 3, 2, kDotted, false};
    case GraphicsMode::kHercules:
      return {mode, 1.125f, 1, 6, 0, kSolid, false};
    default:
      return {GraphicsMode::kEga, 1, 1, 6, 0, kSolid, true};
  }
}

Drawing::Drawing(GraphicsScreen& screen, std::string fontDir)
    : screen_(screen), fontDir_(std::move(fontDir)) {
  pen_ = {screen_.width() / 2, screen_.height() / 2};
}

void Drawing::setMode(GraphicsMode mode) {
  // The screen changes first, because the pen's centre is computed from the new size: 640 x 350
  // puts it at (320, 175).
  screen_.setMode(mode);
  clearClip();
  pen_ = {screen_.width() / 2, screen_.height() / 2};
  foreground_ = 15;
  background_ = 0;
}

void Drawing::clear() {
  screen_.clear(0);
}

// Only orders the corners. The rectangle is cut to the screen in drawable at each use, so it may
// reach beyond the edges.
void Drawing::setClip(int x0, int y0, int x1, int y1) {
  clipped_ = true;
  clipX0_ = std::min(x0, x1), clipX1_ = std::max(x0, x1);
  clipY0_ = std::min(y0, y1), clipY1_ = std::max(y0, y1);
}

void Drawing::clearClip() {
  clipped_ = false;
}

// The screen stores colours modulo its colour count, so without this mapping an even colour such
// as 14 would turn black on a two-colour screen.
uint8_t Drawing::shown(uint8_t colour) const {
  return screen_.colours() == 2 ? (colour != 0 ? 1 : 0) : colour;
}

// A clip that lies wholly off the screen gives a box whose first corner is past its second.
// Nothing passes plot's test then, and line's loop does not run.
Drawing::Box Drawing::drawable() const {
  Box box{0, 0, screen_.width() - 1, screen_.height() - 1};
  if (clipped_) {
    box.x0 = std::max(box.x0, clipX0_), box.x1 = std::min(box.x1, clipX1_);
    box.y0 = std::max(box.y0, clipY0_), box.y1 = std::min(box.y1, clipY1_);
  }
  return box;
}

void Drawing::plot(int x, int y, uint8_t colour) {
  const Box box = drawable();
  if (x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1)
    screen_.setPixel(x, y, shown(colour));
}

void Drawing::setPixel(int x, int y, uint8_t colour) {
  plot(x, y, colour);
  pen_ = {x, y};
}

void Drawing::line(int x0, int y0, int x1, int y1, uint8_t colour, uint16_t style) {
  // Set before the ends are swapped below, so the pen lands on the caller's second point even for
  // a line walked backwards or one that is entirely clipped.
  pen_ = {x1, y1};
  // The longer axis is stepped one pixel at a time, which leaves no gaps. The differences are
  // taken in 64 bits because two distant int coordinates can be further apart than an int holds.
  const bool xMajor = std::abs(int64_t{x1} - x0) >= std::abs(int64_t{y1} - y0);
  // Walked from the lower end of the major axis, so both directions light the same pixels;
  // the style still starts at the caller's first point.
  const bool reversed = xMajor ? x1 < x0 : y1 < y0;
  if (reversed) std::swap(x0, x1), std::swap(y0, y1);
  const int64_t major0 = xMajor ? x0 : y0;
  const int64_t minor0 = xMajor ? y0 : x0;
  const int64_t length = (xMajor ? int64_t{x1} : int64_t{y1}) - major0;
  const int64_t minorDelta = (xMajor ? int64_t{y1} : int64_t{x1}) - minor0;
  const int64_t minorSize = std::abs(minorDelta);
  const int64_t minorStep = minorDelta < 0 ? -1 : 1;
  // Only the steps whose major coordinate can be seen are walked: a line far off the screen
  // costs nothing.
  const Box box = drawable();
  // Steps count from the lower end. A line from x = -1000 to 1000 on a 640-pixel screen walks only
  // steps 1000 to 1639; plot still checks the other axis.
  const int64_t first = std::max<int64_t>(0, (xMajor ? box.x0 : box.y0) - major0);
  const int64_t last = std::min<int64_t>(length, (xMajor ? box.x1 : box.y1) - major0);
  for (int64_t i = first; i <= last; ++i) {
    // Counts pixels from the caller's first point, whichever way the walk goes. Bit 15 is taken at
    // 0, so 0x8888 lights pixels 0, 4, 8 and 12 of each sixteen.
    const int64_t along = reversed ? length - i : i;
    if (!(style >> (15 - along % 16) & 1)) continue;
    // Bresenham's minor offset in closed form: i * minorSize / length rounded, halves down.
    // (128 bits: a line between far-off points still has exact steps on the screen.)
    const auto offset = length == 0
                            ? int64_t{0}
                            : static_cast<int64_t>((__int128{2} * i * minorSize + length - 1) /
                                                   (__int128{2} * length));
    const int64_t major = major0 + i;
    const int64_t minor = minor0 + minorStep * offset;
    // The narrowing is lossless, since both coordinates lie between the line's ends, which came in
    // as ints.
    plot(static_cast<int>(xMajor ? major : minor), static_cast<int>(xMajor ? minor : major),
         colour);
  }
}

void Drawing::rectangle(int x0, int y0, int x1, int y1, uint8_t colour, uint16_t style) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  // The horizontal sides take the corners and the vertical ones start a pixel further in, so no
  // pixel belongs to two sides and one side's style cannot fill another's gap. The conditions drop
  // sides that would coincide in a flat or narrow rectangle.
  line(x0, y0, x1, y0, colour, style);
  if (y1 > y0) line(x0, y1, x1, y1, colour, style);
  if (y1 - y0 > 1) {
    line(x0, y0 + 1, x0, y1 - 1, colour, style);
    if (x1 > x0) line(x1, y0 + 1, x1, y1 - 1, colour, style);
  }
  // Each line call above moved the pen, so it is set last. After the swaps this is the lower right
  // corner, whichever corners were passed.
  pen_ = {x1, y1};
}

void Drawing::arc(int cx, int cy, int radius, uint8_t colour, float start, float end) {
  pen_ = {cx, cy};
  if (radius < 0 || radius > kMaxRadius) return;
  constexpr double kTurn = 6.283185307179586;
  // The tolerance accepts a turn that rounding left slightly short. It matters because wrapping
  // would otherwise reduce 0 to 6.2832 to an arc of almost no length.
  const bool full = double{end} - double{start} >= kTurn - 1e-4;
  auto wrapped = [&](double angle) {
    angle = std::fmod(angle, kTurn);
    return angle < 0 ? angle + kTurn : angle;
  };
  const double from = wrapped(start), to = wrapped(end);
  auto inside = [&](int dx, int dy) {
    if (full || (dx == 0 && dy == 0)) return true;
    // Screen y grows downwards, so dy is negated to get angles that run counter-clockwise.
    const double angle = wrapped(std::atan2(-static_cast<double>(dy), static_cast<double>(dx)));
    // When the start is past the end, the arc crosses angle 0 and takes in both outer ranges: from
    // 6 to 1 accepts 6.2 and 0.5 but not 3.
    return from <= to ? angle >= from && angle <= to : angle >= from || angle <= to;
  };
  // The midpoint circle: one octant walked, mirrored into the other seven.
  int x = 0, y = radius, decision = 1 - radius;
  // The sign of decision tells whether y stays or drops by one. Radius 3 visits (0, 3), (1, 3) and
  // (2, 2), then stops as x passes y.
  while (x <= y) {
    const int offsets[8][2] = {{x, y},  {y, x},  {-x, y},  {-y, x},
                               {x, -y}, {y, -x}, {-x, -y}, {-y, -x}};
    for (const auto& o : offsets)
      if (inside(o[0], o[1])) plot(cx + o[0], cy + o[1], colour);
    if (decision < 0) {
      decision += 2 * x + 3;
    } else {
      decision += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
  // The ends themselves, so that even a short arc shows where it starts and stops.
  if (!full)
    for (float angle : {start, end})
      plot(cx + static_cast<int>(std::lround(radius * std::cos(double{angle}))),
           cy - static_cast<int>(std::lround(radius * std::sin(double{angle}))), colour);
}

Status Drawing::turtle(std::string_view moves) {
  std::size_t at = 0;
  while (at < moves.size()) {
    const char command = static_cast<char>(std::toupper(static_cast<unsigned char>(moves[at])));
    // Kept so that the error can quote the character as written and give its position counted from
    // 1.
    const std::size_t commandAt = at++;
    if (command == ' ' || command == ';') continue;
    int dx = 0, dy = 0;
    switch (command) {
      case 'U':
        dy = -1;
        break;
      case 'D':
        dy = 1;
        break;
      case 'L':
        dx = -1;
        break;
      case 'R':
        dx = 1;
        break;
      case 'E':
        dx = 1, dy = -1;
        break;
      case 'F':
        dx = 1, dy = 1;
        break;
      case 'G':
        dx = -1, dy = 1;
        break;
      case 'H':
        dx = -1, dy = -1;
        break;
      default:
        return failure("turtle string \"" + std::string(moves) + "\": no move \"" +
                       std::string(1, moves[commandAt]) + "\" at " + std::to_string(commandAt + 1));
    }
    int steps = 0;
    const std::size_t digits = at;
    while (at < moves.size() && std::isdigit(static_cast<unsigned char>(moves[at]))) {
      steps = steps * 10 + (moves[at++] - '0');
      // Tested after each digit, so steps is at most 32767 before the next multiplication and
      // cannot overflow.
      if (steps > kMaxSteps)
        return failure("turtle string \"" + std::string(moves) + "\": step count above " +
                       std::to_string(kMaxSteps) + " at " + std::to_string(digits + 1));
    }
    // Only a missing count means 1. An explicit 0 stays 0, and line then draws the pen's own
    // pixel.
    if (at == digits) steps = 1;
    const Point from = pen_;
    // Calculated in 64 bits and clamped, so repeated moves far off the screen stop at the int
    // limits. A diagonal move adds the full count on both axes.
    auto moved = [steps](int at, int direction) {
      return static_cast<int>(std::clamp<int64_t>(int64_t{at} + int64_t{direction} * steps,
                                                  std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
    };
    line(from.x, from.y, moved(from.x, dx), moved(from.y, dy), foreground_);
  }
  return success();
}

int Drawing::cellWidth() const {
  return screen_.textCellWidth();
}

int Drawing::cellHeight() const {
  return screen_.textCellHeight();
}

// Null means that no graphics mode is active. Each height has its own slot, filled at first use
// and then kept, failures included, so a missing font is not looked for again at every string.
const Result<BitmapFont>* Drawing::font() {
  if (!screen_.active()) return nullptr;
  auto& slot = cellHeight() == 8 ? shortFont_ : tallFont_;
  if (!slot) slot = loadCp437Font(cellHeight(), fontDir_);
  return &*slot;
}

Status Drawing::fontStatus() {
  const Result<BitmapFont>* loaded = font();
  if (loaded && !*loaded) return failure(loaded->error());
  return success();
}

void Drawing::glyph(int left, int top, uint8_t code, const BitmapFont& font) {
  const int width = cellWidth();
  // The hardware's ninth column repeats the eighth for the line-drawing codes, so that their
  // strokes join; every other glyph gets a blank gap.
  const bool joins = code >= 0xC0 && code <= 0xDF;
  // Pixels go to the screen directly, bypassing the clip; the screen itself drops those outside.
  // Row 25 of the 348-line mode starts at y = 336 and loses its last two lines this way.
  for (int y = 0; y < font.height; ++y) {
    const uint8_t bits = font.row(code, y);
    for (int x = 0; x < width; ++x) {
      const bool lit = x < 8 ? (bits >> (7 - x) & 1) != 0 : joins && (bits & 1) != 0;
      if (lit)
        screen_.setPixel(left + x, top + y, shown(foreground_));
      else if (background_)
        screen_.setPixel(left + x, top + y, shown(*background_));
    }
  }
}

void Drawing::text(int row, int column, std::string_view cp437) {
  const Result<BitmapFont>* loaded = font();
  if (!loaded || !*loaded) return;
  const int width = cellWidth(), height = cellHeight();
  const int columns = screen_.width() / width;
  for (std::size_t k = 0; k < cp437.size(); ++k) {
    const int cell = column + static_cast<int>(k);
    // Skips single cells instead of the whole string, so text that starts left of column 1 still
    // shows its visible part.
    if (cell < 1 || cell > columns || row < 1) continue;
    const auto code = static_cast<uint8_t>(cp437[k]);
    glyph((cell - 1) * width, (row - 1) * height, code, loaded->value());
    // Kept as the pixels keep them: modulo the mode's colours.
    const int colours = screen_.colours();
    std::optional<uint8_t> background;
    if (background_) background = static_cast<uint8_t>(shown(*background_) % colours);
    screen_.putText(row, cell,
                    {code, static_cast<uint8_t>(shown(foreground_) % colours), background});
  }
}

void Drawing::number(int row, int column, std::string_view picture, float value) {
  const numtext::NumberPicture field = numtext::parseNumberPicture(picture);
  if (!field.hasField) return;
  const std::string digits = numtext::numberFieldText(numtext::screenNumber(value), field);
  std::string cells(picture);
  // Aligns the digits with the field's right edge. Five digits for "###" give 0 + 3 - 5 = -2, so
  // two blanks go in front and the text starts two columns earlier, which leaves the rest of the
  // picture in its place.
  int first = field.fieldStart + field.fieldWidth - static_cast<int>(digits.size());
  int shift = 0;
  if (first < 0) {
    shift = first;
    cells.insert(0, static_cast<std::size_t>(-first), ' ');
    first = 0;
  }
  cells.replace(static_cast<std::size_t>(first), digits.size(), digits);
  text(row, column + shift, cells);
}

}  // namespace platform
