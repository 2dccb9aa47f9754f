// Which symbol set draws a plot's curve as a line: a known curve over the plot's grid, turned
// into symbol art with each set, is read back cell by cell (each symbol's fg/bg pattern over the
// cell's pixels) and compared with the curve's own pixels column by column:
//   gaps       columns where no curve-bright pixel lies within a text cell's height of the curve
//   error      mean distance in pixels from the curve to the nearest bright pixel (gaps left out)
//   offset     mean distance from the curve's middle to the middle of the bright pixels near it
//   thickness  mean bright pixels per column near the curve ("curve": the curve's own)
//   stray      bright pixels farther than a cell's height from the curve
// Each set is drawn twice: with libchafa's averaged colours and with each piece taking the colour
// of its strokes (what the plots use). Braille is also read as a font draws it ("dots": a dot
// covers the middle half of its eighth each way), since fonts leave gaps between dots; sextants
// and blocks fill their pieces edge to edge. Run by hand: build/bench/symbol_sets_check
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/graphics/drawing.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/terminal/terminal_graphics.h"

namespace {

using platform::GraphicsMode;
using platform::GraphicsScreen;
using platform::Rgb;
using platform::SymbolSet;

constexpr int kColumns = 80, kRows = 25;

struct Cell {
  char32_t symbol = ' ';
  Rgb front{255, 255, 255}, back{0, 0, 0};
};

// The art's 25 lines back as cells: the character and the colours it shows in.
std::vector<Cell> readArt(std::string_view art) {
  std::vector<Cell> cells;
  const Rgb plainFront{255, 255, 255}, plainBack{0, 0, 0};
  Rgb foreground = plainFront, background = plainBack;
  bool inverse = false;
  for (size_t at = 0; at < art.size();) {
    if (art[at] == '\n') {
      ++at;
      continue;
    }
    if (art[at] == '\x1b') {
      size_t end = art.find('m', at);
      std::vector<int> params{0};
      for (size_t k = at + 2; k < end; ++k)
        if (art[k] == ';')
          params.push_back(0);
        else
          params.back() = params.back() * 10 + (art[k] - '0');
      for (size_t k = 0; k < params.size(); ++k) {
        if (params[k] == 0) {
          foreground = plainFront, background = plainBack, inverse = false;
        } else if (params[k] == 7) {
          inverse = true;
        } else if ((params[k] == 38 || params[k] == 48) && k + 4 < params.size()) {
          const Rgb colour{static_cast<uint8_t>(params[k + 2]), static_cast<uint8_t>(params[k + 3]),
                           static_cast<uint8_t>(params[k + 4])};
          (params[k] == 38 ? foreground : background) = colour;
          k += 4;
        }
      }
      at = end + 1;
      continue;
    }
    const platform::Utf8Character character = platform::decodeUtf8(art, at);
    at += character.length ? character.length : 1;
    cells.push_back({character.codepoint, inverse ? background : foreground,
                     inverse ? foreground : background});
  }
  return cells;
}

// Whether a symbol shows its foreground at (fx, fy), the place within the cell as fractions.
// Unknown symbols count as blank and are counted.
bool inked(char32_t symbol, double fx, double fy, bool fontDots, int& unknown) {
  const int column = fx < 0.5 ? 0 : 1;
  if (symbol == ' ') return false;
  if (symbol == U'\u2588') return true;
  if (symbol == U'\u258C') return column == 0;
  if (symbol == U'\u2590') return column == 1;
  if (symbol >= 0x2800 && symbol <= 0x28FF) {
    const int row = std::min(3, static_cast<int>(fy * 4));
    // Dots 1-3 and 7 down the left, 4-6 and 8 down the right.
    static constexpr int kBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
    if (!((symbol - 0x2800) >> kBit[row][column] & 1)) return false;
    if (!fontDots) return true;
    const double inX = fx * 2 - column, inY = fy * 4 - row;
    return inX >= 0.25 && inX < 0.75 && inY >= 0.25 && inY < 0.75;
  }
  if (symbol >= 0x1FB00 && symbol <= 0x1FB3B) {
    // The 2 x 3 patterns 1..62 in order, without the two halves (21 and 42).
    int pattern = static_cast<int>(symbol - 0x1FB00) + 1;
    if (pattern >= 21) ++pattern;
    if (pattern >= 42) ++pattern;
    const int row = std::min(2, static_cast<int>(fy * 3));
    return (pattern >> (row * 2 + column) & 1) != 0;
  }
  if (symbol == U'\u2580') return fy < 0.5;
  if (symbol == U'\u2584') return fy >= 0.5;
  ++unknown;
  return false;
}

bool bright(Rgb colour) {
  return 0.299 * colour.red + 0.587 * colour.green + 0.114 * colour.blue >= 170;
}

// The plot's grid and frame with a curve of known shape: flat stretches, a steep fall, ripples.
GraphicsScreen knownCurve(GraphicsMode mode, bool grid) {
  GraphicsScreen screen;
  platform::Drawing draw(screen);
  draw.setMode(mode);
  const double sy = screen.height() / 350.0;
  for (int k = 9; k >= 0 && grid; --k) {
    const double xg = 60 * std::log(k + 1.0);
    for (int d = 0; d < 4; ++d) {
      const int x = static_cast<int>(xg + 138 * d);
      draw.line(x, 6, x, static_cast<int>(285 * sy), 8);
    }
    const int y = static_cast<int>((28 * k + 6) * sy);
    draw.line(0, y, 552, y, 8);
  }
  if (grid) draw.rectangle(0, 6, 552, static_cast<int>(285 * sy), 12);
  int previous = -1;
  for (int x = 20; x <= 530; ++x) {
    const double y =
        150 - 60 * std::tanh((x - 260) / 25.0) + 18 * std::sin(x / 17.0) * (x < 200 ? 1 : 0.3);
    const int at = static_cast<int>(std::lround(y * sy));
    if (previous >= 0) draw.line(x - 1, previous, x, at, 15);
    previous = at;
  }
  return screen;
}

struct Score {
  double gaps = 0, error = 0, offset = 0, thickness = 0, own = 0;
  long stray = 0;
  int unknown = 0;
};

Score score(const GraphicsScreen& source, const std::vector<Cell>& cells, bool fontDots) {
  const int width = source.width(), height = source.height();
  const double cellWidth = width / double(kColumns), cellHeight = height / double(kRows);
  Score result;
  std::vector<char> ink(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int column = static_cast<int>(x / cellWidth), row = static_cast<int>(y / cellHeight);
      const Cell& cell = cells[static_cast<size_t>(row) * kColumns + column];
      const double fx = x / cellWidth - column, fy = y / cellHeight - row;
      // The pixel's centre decides, as a font's rasteriser would.
      const bool front =
          inked(cell.symbol, fx + 0.5 / cellWidth, fy + 0.5 / cellHeight, fontDots, result.unknown);
      ink[static_cast<size_t>(y) * width + x] = bright(front ? cell.front : cell.back);
    }
  const int reach = static_cast<int>(std::ceil(cellHeight));
  int columns = 0, gaps = 0;
  double error = 0, offset = 0, thickness = 0, own = 0;
  std::vector<char> nearCurve(ink.size());
  for (int x = 0; x < width; ++x) {
    int top = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
      if (source.pixel(x, y) == 15 % source.colours()) {
        if (top < 0) top = y;
        bottom = y;
      }
    if (top < 0) continue;
    ++columns;
    own += bottom - top + 1;
    int nearest = height, count = 0;
    double sum = 0;
    for (int y = std::max(0, top - reach); y <= std::min(height - 1, bottom + reach); ++y) {
      nearCurve[static_cast<size_t>(y) * width + x] = 1;
      if (!ink[static_cast<size_t>(y) * width + x]) continue;
      ++count;
      sum += y;
      const int distance = y < top ? top - y : y > bottom ? y - bottom : 0;
      nearest = std::min(nearest, distance);
    }
    if (count == 0) {
      ++gaps;
      continue;
    }
    error += nearest;
    offset += std::fabs(sum / count - (top + bottom) / 2.0);
    thickness += count;
  }
  for (size_t k = 0; k < ink.size(); ++k)
    if (ink[k] && !nearCurve[k]) ++result.stray;
  result.gaps = 100.0 * gaps / columns;
  result.error = gaps < columns ? error / (columns - gaps) : 0;
  result.offset = gaps < columns ? offset / (columns - gaps) : 0;
  result.thickness = gaps < columns ? thickness / (columns - gaps) : 0;
  result.own = own / columns;
  return result;
}

}  // namespace

int main() {
  struct Set {
    const char* name;
    SymbolSet symbols;
    bool pooled, fontDots;
  };
  const Set sets[] = {
      {"blocks, averaged", SymbolSet::kBlocks, false, false},
      {"sextants, averaged", SymbolSet::kSextants, false, false},
      {"braille, averaged", SymbolSet::kBraille, false, false},
      {"braille, averaged, dots", SymbolSet::kBraille, false, true},
      {"sextants", SymbolSet::kSextants, true, false},
      {"braille", SymbolSet::kBraille, true, false},
      {"braille, dots", SymbolSet::kBraille, true, true},
  };
  // The two-colour modes draw the grid in the curve's colour, so only the curve is scored there.
  const struct {
    const char* name;
    GraphicsMode mode;
    bool grid;
  } modes[] = {{"EGA grid", GraphicsMode::kEga, true},
               {"EGA", GraphicsMode::kEga, false},
               {"CGA", GraphicsMode::kCga, false},
               {"Hercules", GraphicsMode::kHercules, false}};
  std::printf("%-10s %-25s %7s %9s %9s %10s %6s %7s %8s\n", "mode", "set", "gaps %", "error px",
              "offset px", "thickness", "curve", "stray", "unknown");
  for (const auto& mode : modes) {
    const GraphicsScreen source = knownCurve(mode.mode, mode.grid);
    for (const Set& set : sets) {
      auto art = platform::renderSymbolArt(source, {set.symbols, set.pooled, false});
      if (!art) {
        std::fprintf(stderr, "symbol_sets_check: %s\n", art.error().c_str());
        return 1;
      }
      const std::vector<Cell> cells = readArt(art.value());
      if (cells.size() != kColumns * kRows) {
        std::fprintf(stderr, "symbol_sets_check: %zu cells, not 2000\n", cells.size());
        return 1;
      }
      const Score s = score(source, cells, set.fontDots);
      // Where every column is a gap there is nothing to measure.
      auto figure = [&](double value) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", value);
        return s.gaps < 100 ? std::string(text) : std::string("-");
      };
      std::printf("%-10s %-25s %7.1f %9s %9s %10s %6.2f %7ld %8d\n", mode.name, set.name, s.gaps,
                  figure(s.error).c_str(), figure(s.offset).c_str(), figure(s.thickness).c_str(),
                  s.own, s.stray, s.unknown);
    }
  }
  return 0;
}
