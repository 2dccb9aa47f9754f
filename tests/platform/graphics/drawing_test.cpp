#include "platform/graphics/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/graphics/font_file.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Every pixel that is not 0.
Pixels lit(const GraphicsScreen& screen) {
  Pixels out;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x)
      if (screen.pixel(x, y) != 0) out.insert({x, y});
  return out;
}

std::string show(const Pixels& pixels) {
  std::ostringstream out;
  for (const auto& [x, y] : pixels) out << "(" << x << "," << y << ")";
  return out.str();
}

class DrawingTest : public testing::Test {
 protected:
  DrawingTest() { draw_.setMode(GraphicsMode::kEga); }
  GraphicsScreen screen_;
  Drawing draw_{screen_};
};

TEST(PlotMode, FollowsTheDisplayClass) {
  const std::pair<AdapterClass, GraphicsMode> cases[] = {
      {adapter::kMonochrome, GraphicsMode::kHercules},
      {adapter::kHercules, GraphicsMode::kHercules},
      {adapter::kCga, GraphicsMode::kCga},
      {adapter::kEgaMono, GraphicsMode::kEga},
      {adapter::kVgaColour, GraphicsMode::kEga},
      {adapter::kVgaMonoOnColour, GraphicsMode::kEga},
  };
  for (const auto& [adapterClass, mode] : cases)
    EXPECT_EQ(int(plotMode(adapterClass)), int(mode)) << "class " << adapterClass;
}

// The layout takes the class's plot mode, and draws the 16-colour extras exactly where that mode
// has 16 colours.
TEST(PlotLayout, TakesTheModeOfTheDisplayClass) {
  for (AdapterClass adapterClass = 0; adapterClass <= adapter::kVgaMonoOnColour; ++adapterClass) {
    const PlotLayout layout = plotLayout(adapterClass);
    EXPECT_EQ(int(layout.mode), int(plotMode(adapterClass))) << "class " << adapterClass;
    GraphicsScreen screen;
    screen.setMode(layout.mode);
    EXPECT_EQ(layout.sixteenColours, screen.colours() == 16) << "class " << adapterClass;
  }
}

struct LineCase {
  const char* what;
  int x0, y0, x1, y1;
  Pixels expected;
};

// Each line drawn both ways lights exactly the same pixels; a half step of the minor axis
// stays behind.
TEST_F(DrawingTest, LinesLightExactPixelsInEitherDirection) {
  const LineCase cases[] = {
      {"horizontal", 2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {"vertical", 4, 1, 4, 4, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
      {"diagonal", 1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"anti-diagonal", 1, 4, 4, 1, {{1, 4}, {2, 3}, {3, 2}, {4, 1}}},
      {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"shallow falling", 0, 2, 4, 0, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}}},
      {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"one pixel", 5, 5, 5, 5, {{5, 5}}},
      {"off the left edge", -2, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
  };
  for (const LineCase& c : cases) {
    for (bool backwards : {false, true}) {
      draw_.clear();
      if (backwards)
        draw_.line(c.x1, c.y1, c.x0, c.y0, 15);
      else
        draw_.line(c.x0, c.y0, c.x1, c.y1, 15);
      EXPECT_EQ(show(lit(screen_)), show(c.expected)) << c.what << (backwards ? " backwards" : "");
      EXPECT_EQ(draw_.pen(), (backwards ? Point{c.x0, c.y0} : Point{c.x1, c.y1})) << c.what;
    }
  }
}

// Any line is one pixel per step of its longer axis, ends included, a connected path, and the
// same set of pixels drawn from either end.
TEST_F(DrawingTest, EveryLineIsAConnectedPathBetweenItsEnds) {
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return int(seed >> 16) % range;
  };
  for (int n = 0; n < 120; ++n) {
    const int x0 = next(640), y0 = next(350), x1 = next(640), y1 = next(350);
    const std::string what = "(" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" +
                             std::to_string(x1) + "," + std::to_string(y1) + ")";
    draw_.clear();
    draw_.line(x0, y0, x1, y1, 15);
    const Pixels forward = lit(screen_);
    draw_.clear();
    draw_.line(x1, y1, x0, y0, 15);
    EXPECT_EQ(lit(screen_), forward) << what;
    EXPECT_EQ(forward.size(), size_t(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1)) << what;
    EXPECT_TRUE(forward.count({x0, y0}) && forward.count({x1, y1})) << what;
    for (const auto& [x, y] : forward) {
      if (x == x0 && y == y0) continue;
      bool joined = false;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) joined |= (dx || dy) && forward.count({x + dx, y + dy});
      EXPECT_TRUE(joined) << what << " pixel " << x << "," << y;
    }
  }
}

// Ends far off the screen: only the visible steps are walked, and they are exact.
TEST_F(DrawingTest, LinesBetweenFarOffPointsCrossTheScreenExactly) {
  draw_.line(-2000000000, -2000000000, 2000000000, 2000000000, 15);
  Pixels diagonal;
  for (int k = 0; k < 350; ++k) diagonal.insert({k, k});
  EXPECT_EQ(lit(screen_), diagonal);
  draw_.clear();
  draw_.line(std::numeric_limits<int>::min(), 7, std::numeric_limits<int>::max(), 7, 15);
  EXPECT_EQ(lit(screen_).size(), 640u);
  draw_.clear();
  draw_.setPixel(std::numeric_limits<int>::max() - 1, 5, 15);
  EXPECT_TRUE(draw_.turtle("R9 L9"));
  EXPECT_EQ(draw_.pen(), (Point{std::numeric_limits<int>::max() - 9, 5}));
}

std::string row0(const GraphicsScreen& screen, int width) {
  std::string out;
  for (int x = 0; x < width; ++x) out += char('0' + screen.pixel(x, 0) % 10);
  return out;
}

// Bit 15 is the first pixel from the line's first point, one bit per pixel; a clear bit leaves
// the pixel alone; the clip takes pixels away without moving the pattern.
TEST_F(DrawingTest, StylePatternRunsFromTheFirstPoint) {
  draw_.line(0, 0, 19, 0, 9, 0x8888);
  EXPECT_EQ(row0(screen_, 20), "90009000900090009000");
  draw_.clear();
  draw_.line(19, 0, 0, 0, 9, 0x8888);
  EXPECT_EQ(row0(screen_, 20), "00090009000900090009");
  draw_.clear();
  draw_.line(0, 0, 19, 0, 6);
  draw_.line(0, 0, 19, 0, 8, 0x007F);  // the colour-6 grid line's fine dots
  EXPECT_EQ(row0(screen_, 20), "66666666688888886666");
  draw_.clear();
  draw_.setClip(5, 0, 639, 349);
  draw_.line(0, 0, 19, 0, 9, 0x8888);
  EXPECT_EQ(row0(screen_, 20), "00000000900090009000");
  // Diagonal: the pattern counts pixels, not x steps.
  draw_.clearClip();
  draw_.clear();
  draw_.line(0, 8, 7, 0, 15, 0xA000);
  EXPECT_EQ(show(lit(screen_)), show({{0, 8}, {2, 6}}));
}

TEST_F(DrawingTest, RectangleOutline) {
  draw_.rectangle(5, 4, 2, 1, 12);  // corners in any order
  EXPECT_EQ(show(lit(screen_)), show({{2, 1},
                                      {3, 1},
                                      {4, 1},
                                      {5, 1},
                                      {2, 2},
                                      {5, 2},
                                      {2, 3},
                                      {5, 3},
                                      {2, 4},
                                      {3, 4},
                                      {4, 4},
                                      {5, 4}}));
  EXPECT_EQ(screen_.pixel(2, 1), 12);
  EXPECT_EQ(screen_.pixel(3, 3), 0);
}

// Absolute coordinates, corners in any order and included; every call but text obeys it.
TEST_F(DrawingTest, ClipRectangleLimitsEveryDrawingCall) {
  draw_.setClip(20, 12, 10, 10);
  draw_.setPixel(9, 11, 15);
  draw_.setPixel(10, 10, 15);
  draw_.line(0, 11, 100, 11, 15);
  draw_.rectangle(5, 5, 30, 12, 15);
  draw_.arc(20, 11, 2, 15, 0, 6.28318f);
  ASSERT_TRUE(draw_.turtle("D5"));  // from the arc's centre
  for (const auto& [x, y] : lit(screen_))
    EXPECT_TRUE(x >= 10 && x <= 20 && y >= 10 && y <= 12) << x << "," << y;
  EXPECT_EQ(screen_.pixel(10, 10), 15);
  EXPECT_EQ(screen_.pixel(20, 12), 15);  // rectangle's bottom inside
  EXPECT_EQ(screen_.pixel(15, 11), 15);
  draw_.text(1, 1, "\xDB");  // a full block, outside the clip
  EXPECT_EQ(screen_.pixel(0, 0), 15);
  draw_.clearClip();
  draw_.setPixel(0, 349, 15);
  EXPECT_EQ(screen_.pixel(0, 349), 15);
  draw_.setClip(0, 0, 1, 1);
  draw_.setMode(GraphicsMode::kEga);  // a mode set lifts the clip
  draw_.setPixel(639, 349, 15);
  EXPECT_EQ(screen_.pixel(639, 349), 15);
}

// In the two-colour modes every colour but 0 draws as the foreground.
TEST_F(DrawingTest, TwoColourModesShowEveryColourButBlack) {
  for (GraphicsMode mode : {GraphicsMode::kCga, GraphicsMode::kHercules}) {
    draw_.setMode(mode);
    for (int colour : {2, 6, 8, 12, 15}) {
      draw_.setPixel(colour, 0, uint8_t(colour));
      EXPECT_EQ(screen_.pixel(colour, 0), 1) << "mode " << int(mode) << " colour " << colour;
    }
    draw_.setPixel(6, 0, 0);
    EXPECT_EQ(screen_.pixel(6, 0), 0) << "mode " << int(mode);
  }
}

struct TurtleCase {
  const char* moves;
  Pixels expected;
  Point end;
};

// Moves from the pen in the current colour; the pen stays where the last move ended.
TEST_F(DrawingTest, TurtleStrings) {
  const TurtleCase cases[] = {
      {"U2D4U2L2R4L2",  // the phase marker: a plus
       {{10, 8}, {10, 9}, {10, 10}, {10, 11}, {10, 12}, {8, 10}, {9, 10}, {11, 10}, {12, 10}},
       {10, 10}},
      {"H2F4H2E2G4E2",  // the saved curve's cross
       {{8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}, {12, 8}, {11, 9}, {9, 11}, {8, 12}},
       {10, 10}},
      {"r12",
       {{10, 10},
        {11, 10},
        {12, 10},
        {13, 10},
        {14, 10},
        {15, 10},
        {16, 10},
        {17, 10},
        {18, 10},
        {19, 10},
        {20, 10},
        {21, 10},
        {22, 10}},
       {22, 10}},
      {"E; F", {{10, 10}, {11, 9}, {12, 10}}, {12, 10}},
      {"G U0", {{10, 10}, {9, 11}}, {9, 11}},
  };
  for (const TurtleCase& c : cases) {
    draw_.clear();
    draw_.setColour(3);
    draw_.setPixel(10, 10, 14);
    const Status status = draw_.turtle(c.moves);
    EXPECT_TRUE(status) << c.moves << ": " << (status ? "" : status.error());
    EXPECT_EQ(show(lit(screen_)), show(c.expected)) << c.moves;
    EXPECT_EQ(draw_.pen(), c.end) << c.moves;
    EXPECT_EQ(screen_.pixel(c.end.x, c.end.y), 3) << c.moves;
  }
}

TEST_F(DrawingTest, BadTurtleStringsFailAfterTheMovesBeforeThem) {
  draw_.setPixel(10, 10, 15);
  const Status bad = draw_.turtle("U2X3");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "turtle string \"U2X3\": no move \"X\" at 3");
  EXPECT_EQ(draw_.pen(), (Point{10, 8}));
  const Status huge = draw_.turtle("R99999999999");
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "turtle string \"R99999999999\": step count above 32767 at 2");
}

Pixels arcPixels(Drawing& draw, GraphicsScreen& screen, int radius, float start, float end) {
  draw.clear();
  draw.arc(100, 100, radius, 15, start, end);
  Pixels out;
  for (const auto& [x, y] : lit(screen)) out.insert({x - 100, y - 100});
  return out;
}

TEST_F(DrawingTest, FullCircleIsSymmetricAndOnItsRadius) {
  for (int radius : {1, 2, 5, 17, 60}) {
    const Pixels circle = arcPixels(draw_, screen_, radius, 0, 6.28318f);
    for (const auto& [x, y] : circle) {
      for (const std::pair<int, int>& image : {std::pair{-x, y}, std::pair{x, -y}, std::pair{y, x}})
        EXPECT_TRUE(circle.count(image)) << "r " << radius << " pixel " << x << "," << y;
      EXPECT_LT(std::abs(std::hypot(x, y) - radius), 0.75)
          << "r " << radius << " " << x << "," << y;
    }
    for (const std::pair<int, int>& end : {std::pair{radius, 0}, std::pair{0, -radius}})
      EXPECT_TRUE(circle.count(end)) << "r " << radius;
  }
  EXPECT_EQ(show(arcPixels(draw_, screen_, 0, 0, 6.28318f)), show({{0, 0}}));
}

// Counter-clockwise with y up the screen; both ends drawn; through 0 when end < start.
TEST_F(DrawingTest, ArcsRunBetweenTheirEnds) {
  const Pixels circle = arcPixels(draw_, screen_, 20, 0, 6.28318f);
  const Pixels quarter = arcPixels(draw_, screen_, 20, 0, 1.570795f);
  Pixels upperRight;
  for (const auto& [x, y] : circle)
    if (x >= 0 && y <= 0) upperRight.insert({x, y});
  EXPECT_EQ(show(quarter), show(upperRight));
  const Pixels wrap = arcPixels(draw_, screen_, 20, 4.712385f, 1.570795f);
  Pixels rightHalf;
  for (const auto& [x, y] : circle)
    if (x >= 0) rightHalf.insert({x, y});
  EXPECT_EQ(show(wrap), show(rightHalf));
  // The level dot's arc: radius 1 from 0 to 0.8333333, its end rounded to the pixel up right.
  EXPECT_EQ(show(arcPixels(draw_, screen_, 1, 0, 0.8333333f)), show({{1, -1}, {1, 0}}));
  EXPECT_EQ(draw_.pen(), (Point{100, 100}));
}

struct TextModeCase {
  GraphicsMode mode;
  int cellWidth, cellHeight;
  uint8_t foreground, background, before;  // colours asked for, and the screen's before
  uint8_t shownForeground, shownBackground;
};

// Every pixel of each cell against the font file's own bitmap: lit bits in the foreground,
// the rest in the background; at 720 pixels a ninth column that repeats the eighth for the
// line-drawing codes C0-DF and is blank for the others. The 437-only glyphs are ours.
TEST(DrawingText, CellsShowTheFontFilesGlyphsInEachMode) {
  const TextModeCase cases[] = {
      {GraphicsMode::kEga, 8, 14, 14, 1, 5, 14, 1},
      {GraphicsMode::kCga, 8, 8, 15, 0, 1, 1, 0},
      {GraphicsMode::kHercules, 9, 14, 15, 0, 1, 1, 0},
  };
  const std::string text = "A\xC4\xB3g\xDA\xDF\xE0\x9B\x9D\xAF";
  for (const TextModeCase& c : cases) {
    const test_fonts::FileFont file = test_fonts::readFontFile(c.cellHeight);
    ASSERT_EQ(file.height, c.cellHeight);
    auto ours = loadCp437Font(c.cellHeight);
    ASSERT_TRUE(ours) << ours.error();
    GraphicsScreen screen;
    Drawing draw(screen);
    draw.setMode(c.mode);
    EXPECT_EQ(draw.cellWidth(), c.cellWidth);
    EXPECT_EQ(draw.cellHeight(), c.cellHeight);
    EXPECT_TRUE(draw.fontStatus());
    screen.clear(c.before);
    draw.setColours(c.foreground, c.background);
    draw.text(3, 5, text);
    for (size_t k = 0; k < text.size(); ++k) {
      const int code = uint8_t(text[k]);
      const bool own = code == 0x9B || code == 0x9D || code == 0xAF;
      const int left = (4 + int(k)) * c.cellWidth, top = 2 * c.cellHeight;
      for (int y = 0; y < c.cellHeight; ++y) {
        const uint8_t bits = own ? ours.value().row(uint8_t(code), y) : file.row(code, y);
        for (int x = 0; x < c.cellWidth; ++x) {
          const bool on =
              x < 8 ? (bits >> (7 - x) & 1) : (code >= 0xC0 && code <= 0xDF && (bits & 1));
          EXPECT_EQ(screen.pixel(left + x, top + y), on ? c.shownForeground : c.shownBackground)
              << "mode " << int(c.mode) << " code " << code << " x " << x << " y " << y;
        }
      }
    }
    // Nothing outside the cells.
    const int right = (4 + int(text.size())) * c.cellWidth;
    EXPECT_EQ(screen.pixel(right, 2 * c.cellHeight), c.before) << "mode " << int(c.mode);
    EXPECT_EQ(screen.pixel(4 * c.cellWidth - 1, 2 * c.cellHeight), c.before);
    EXPECT_EQ(screen.pixel(4 * c.cellWidth, 3 * c.cellHeight), c.before);
    EXPECT_EQ(screen.pixel(4 * c.cellWidth, 2 * c.cellHeight - 1), c.before);
  }
}

TEST(DrawingText, TransparentBackgroundKeepsWhatWasThere) {
  GraphicsScreen screen;
  Drawing draw(screen);
  draw.setMode(GraphicsMode::kEga);
  screen.clear(4);
  draw.setColours(14, std::nullopt);
  draw.text(1, 1, "\xDB ");  // a full block, then a blank
  EXPECT_EQ(screen.pixel(0, 0), 14);
  EXPECT_EQ(screen.pixel(7, 13), 14);
  EXPECT_EQ(screen.pixel(8, 0), 4);
  EXPECT_EQ(screen.pixel(15, 13), 4);
}

// Cells past column 80 are left out rather than wrapped; the last row at 348 lines is cut.
TEST(DrawingText, CellsOffTheScreenAreLeftOut) {
  GraphicsScreen screen, alone;
  Drawing draw(screen), reference(alone);
  draw.setMode(GraphicsMode::kHercules);
  reference.setMode(GraphicsMode::kHercules);
  draw.text(25, 80, "\xDB\xDB");
  reference.text(25, 80, "\xDB");
  EXPECT_EQ(screen.pixels(), alone.pixels());
  EXPECT_EQ(screen.pixel(719, 347), 1);
  EXPECT_EQ(screen.pixel(711, 336), 1);
  draw.text(0, 1, "\xDB");
  draw.text(1, 0, "\xDB");
  EXPECT_EQ(screen.pixels(), alone.pixels());
}

TEST(DrawingText, MissingFontIsAnErrorAndDrawsNothing) {
  test_support::TempDir dir;
  GraphicsScreen screen;
  Drawing draw(screen, dir.path().string());
  draw.setMode(GraphicsMode::kCga);
  const Status status = draw.fontStatus();
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "cannot read the font " + dir.path().string() +
                                "/cp865-8x8.psf.gz (is console-data installed?)");
  draw.text(1, 1, "\xDB\xDB");
  draw.number(2, 1, "###", 42);
  EXPECT_TRUE(lit(screen).empty());
  draw.line(0, 0, 3, 0, 15);  // the rest of the library still draws
  EXPECT_EQ(lit(screen).size(), 4u);
}

struct PictureCase {
  const char* picture;
  float value;
  const char* shows;
  int shift;  // columns the text starts left of the picture
};

// The picture's field shows the number rounded to its decimals, right-aligned; the literal
// text stays; a number too wide for its field runs on to the left.
TEST(DrawingText, NumbersThroughPictures) {
  const PictureCase cases[] = {
      {"###", 110, "110", 0},
      {"###", 85, " 85", 0},
      {"###", -5, " -5", 0},
      {"###", 89.5f, " 90", 0},
      {"####", -180, "-180", 0},
      {"###db", -30, "-30db", 0},
      {"###db", 20, " 20db", 0},
      {"BP Gain #.## db absorbed", 2.345f, "BP Gain 2.35 db absorbed", 0},
      {"###", 1234, "1234", 1},
      {"#.##", 9.996f, "10.00", 1},
  };
  for (const PictureCase& c : cases) {
    GraphicsScreen screen, expected;
    Drawing draw(screen), reference(expected);
    draw.setMode(GraphicsMode::kEga);
    reference.setMode(GraphicsMode::kEga);
    draw.number(5, 10, c.picture, c.value);
    reference.text(5, 10 - c.shift, c.shows);
    EXPECT_FALSE(lit(screen).empty()) << c.picture << " " << c.value;
    EXPECT_TRUE(screen.pixels() == expected.pixels())
        << c.picture << " " << c.value << " should show \"" << c.shows << "\"";
  }
}

TEST(DrawingText, ModeSetMakesTheStateFresh) {
  GraphicsScreen screen;
  Drawing draw(screen);
  draw.setMode(GraphicsMode::kEga);
  draw.setColours(3, std::nullopt);
  draw.setPixel(1, 1, 3);
  draw.setMode(GraphicsMode::kCga);
  EXPECT_EQ(draw.colour(), 15);
  EXPECT_EQ(draw.pen(), (Point{320, 100}));
  EXPECT_TRUE(lit(screen).empty());
  screen.clear(1);
  draw.text(1, 1, " ");  // the background is drawn again
  EXPECT_EQ(screen.pixel(0, 0), 0);
}

// What the cells hold as characters, row by row: '.' where none was kept.
std::string keptText(const GraphicsScreen& screen, int rows) {
  std::string out;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= 20; ++column) {
      const std::optional<TextCell> cell = screen.textAt(row, column);
      out += cell ? static_cast<char>(cell->code) : '.';
    }
    out += '\n';
  }
  return out;
}

// Beside its pixels, text keeps each cell's character and colours as drawn: the two-colour
// modes keep 1 for every colour but black; a blank with a background wipes its cell (the
// glyph under it is gone), a transparent one leaves what was there; a later character
// replaces an earlier one.
TEST(DrawingText, CellsKeepTheCharactersDrawnIntoThem) {
  struct Case {
    GraphicsMode mode;
    uint8_t shownForeground, shownBackground;
  };
  const Case cases[] = {
      {GraphicsMode::kEga, 14, 1},
      {GraphicsMode::kCga, 1, 1},
      {GraphicsMode::kHercules, 1, 1},
  };
  for (const Case& c : cases) {
    GraphicsScreen screen;
    Drawing draw(screen);
    draw.setMode(c.mode);
    draw.setColours(14, 1);
    draw.text(1, 2, "100 1K");
    draw.number(2, 3, "####", -90);
    draw.setColours(14, std::nullopt);
    draw.text(1, 1, "<S> ");  // the blank over the second "0" keeps it
    draw.setColours(14, 1);
    draw.text(1, 6, " x");  // the blank with a background wipes "1", "x" replaces "K"
    draw.text(3, 1, "\xDB\x00\xFF");
    EXPECT_EQ(keptText(screen, 3),
              "<S>0..x.............\n"
              "...-90..............\n"
              "\xDB...................\n")
        << "mode " << int(c.mode);
    const std::optional<TextCell> opaque = screen.textAt(1, 4);
    const std::optional<TextCell> transparent = screen.textAt(1, 1);
    ASSERT_TRUE(opaque && transparent) << "mode " << int(c.mode);
    EXPECT_EQ(*opaque, (TextCell{'0', c.shownForeground, c.shownBackground}))
        << "mode " << int(c.mode);
    EXPECT_EQ(*transparent, (TextCell{'<', c.shownForeground, std::nullopt}))
        << "mode " << int(c.mode);
  }
}

// A clear or a mode set wipes the characters with the pixels; cells off the 80 x 25 page and
// text without its font keep nothing.
TEST(DrawingText, ClearModeSetAndCellsOffThePageKeepNoCharacters) {
  GraphicsScreen screen;
  Drawing draw(screen);
  draw.setMode(GraphicsMode::kEga);
  draw.text(1, 1, "A");
  draw.clear();
  EXPECT_FALSE(screen.textAt(1, 1));
  draw.text(1, 1, "A");
  draw.setMode(GraphicsMode::kEga);
  EXPECT_FALSE(screen.textAt(1, 1));
  draw.text(25, 80, "AB");
  draw.text(0, 1, "C");
  draw.text(1, 0, "D");
  int kept = 0;
  for (const auto& cell : screen.textCells()) kept += cell.has_value();
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(screen.textAt(25, 80), (TextCell{'A', 15, 0}));

  test_support::TempDir dir;
  GraphicsScreen bare;
  Drawing noFont(bare, dir.path().string());
  noFont.setMode(GraphicsMode::kEga);
  noFont.text(1, 1, "A");
  EXPECT_FALSE(bare.textAt(1, 1));
}

}  // namespace
}  // namespace platform
