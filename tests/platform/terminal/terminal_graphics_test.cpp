/*
 * Checks how a pixel screen becomes bytes for a terminal, as symbol art, sixel or kitty graphics,
 * and how one of these three forms is chosen. The symbol tests draw on a GraphicsScreen, render
 * it, split the result with lines() and run each line through readSymbolLine(), a small terminal
 * model, so they compare what a viewer would see and not the exact bytes. The sixel and kitty
 * tests compare the protocol bytes themselves. The tests of the choice pass the environment and
 * the terminal's answers in as plain values, so no real terminal takes part.
 */
#include "platform/terminal/terminal_graphics.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/graphics/drawing.h"

namespace platform {
namespace {

// Turns only ESC into the visible text \e, so that a failure message does not send live sequences
// to the terminal running the tests. Other bytes pass through unchanged.
std::string escaped(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) out += c == 27 ? std::string("\\e") : std::string(1, char(c));
  return out;
}

std::string rgbText(Rgb colour) {
  return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
         std::to_string(colour.blue);
}

// One terminal line of symbol art read as a terminal would show it: the colour each cell shows
// for a space (its background) or a full block (its foreground), "mixed" for other symbols.
struct ShownLine {
  // This vector and the three below grow together, one entry for each character read, so the same
  // index means the same column in all four.
  std::vector<std::string> cells;
  std::string unknown;  // escape sequences other than true-colour SGR, reset and inverse
  // Each cell's character with the colours it is shown in.
  std::vector<std::string> characters, fronts, backs;
};

// Walks the line once, holding the current colours and the inverse flag as a terminal does and
// stamping them on each character. "?" stands for a colour that was not set since the line began
// or since the last reset. Every call starts from that state, so a line that relied on colours
// left over from the line before would show "?" and fail the comparisons.
ShownLine readSymbolLine(std::string_view line) {
  ShownLine shown;
  std::string foreground = "?", background = "?";
  bool inverse = false;
  for (size_t at = 0; at < line.size();) {
    if (line[at] == '\x1b') {
      // Skips ESC and the byte after it, then runs over digits and semicolons to the final byte.
      // For ESC [ 0 m, end stops on the m.
      size_t end = at + 2;
      while (end < line.size() &&
             (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == ';'))
        ++end;
      // The order of the tests matters: end is checked against the size before line[end] is read.
      // Whatever fails here is recorded in unknown, which the callers that compare it expect to be
      // empty.
      if (line.substr(at, 2) != "\x1b[" || end >= line.size() || line[end] != 'm') {
        shown.unknown += escaped(line.substr(at, end + 1 - at));
        at = end + 1;
        continue;
      }
      // Starting with one 0 makes an empty list count as a reset, as SGR defines it: ESC [ m gives
      // {0}. 38;2;0;0;170 gives {38, 2, 0, 0, 170}.
      std::vector<int> params{0};
      for (size_t k = at + 2; k < end; ++k)
        if (line[k] == ';')
          params.push_back(0);
        else
          params.back() = params.back() * 10 + (line[k] - '0');
      // One sequence may hold several settings, so the list is read from left to right and each
      // setting takes as many entries as it needs.
      for (size_t k = 0; k < params.size(); ++k) {
        if (params[k] == 0) {
          foreground = background = "?";
          inverse = false;
        } else if (params[k] == 7) {
          // Only the flag changes, not the two colours. A colour set while inverse is on therefore
          // still goes to its own slot, and the swap happens when a character is stored.
          inverse = true;
        } else if ((params[k] == 38 || params[k] == 48) && k + 4 < params.size() &&
                   params[k + 1] == 2) {
          // The k + 4 bound in the condition above ensures that all three colour components are
          // present. A 38 or 48 without them, or in another form such as 38;5, ends up in unknown.
          const std::string colour =
              rgbText({static_cast<uint8_t>(params[k + 2]), static_cast<uint8_t>(params[k + 3]),
                       static_cast<uint8_t>(params[k + 4])});
          (params[k] == 38 ? foreground : background) = colour;
          // Steps over the 2 and the three components; the loop's own ++k then leaves the setting.
          // Without this, the zeros in 38;2;0;0;170 would be taken for resets.
          k += 4;
        } else {
          shown.unknown += "SGR " + std::to_string(params[k]) + " ";
        }
      }
      at = end + 1;
      continue;
    }
    // One UTF-8 character.
    const unsigned char lead = static_cast<unsigned char>(line[at]);
    // The lead byte gives the length, assuming well-formed UTF-8: U+2588 starts with 0xE2 and
    // takes 3 bytes, U+1FB0B starts with 0xF0 and takes 4.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view character = line.substr(at, length);
    at += length;
    const std::string& front = inverse ? background : foreground;
    const std::string& back = inverse ? foreground : background;
    shown.characters.emplace_back(character);
    shown.fronts.push_back(front);
    shown.backs.push_back(back);
    if (character == " ")
      shown.cells.push_back(back);
    else if (character == "\u2588")
      shown.cells.push_back(front);
    else
      shown.cells.push_back("mixed");
  }
  return shown;
}

// Splits at newlines and keeps what follows the last one, even if empty. Rows joined by 24
// newlines therefore give 25 entries, while a newline after the last row would give a 26th and
// fail the row counts.
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  for (size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
    out.emplace_back(text.substr(0, end));
  out.emplace_back(text);
  return out;
}

// The left half of the screen in one colour index, the right half in another.
GraphicsScreen halves(GraphicsMode mode, uint8_t left, uint8_t right) {
  // The mode has to be set first, since the loops take the width and height from it. The split at
  // half the width falls on a cell edge, at pixel 320 of 640 or 360 of 720, so no cell holds both
  // colours.
  GraphicsScreen graphics;
  graphics.setMode(mode);
  for (int y = 0; y < graphics.height(); ++y)
    for (int x = 0; x < graphics.width(); ++x)
      graphics.setPixel(x, y, x < graphics.width() / 2 ? left : right);
  return graphics;
}

// One picture for halves(): the colour indexes to draw with and the RGB values that they must come
// out as in that mode.
struct HalvesCase {
  const char* name;
  GraphicsMode mode;
  uint8_t left, right;
  Rgb leftRgb, rightRgb;
};
// Index 1 is blue in the EGA case but white in the CGA and Hercules cases, so a renderer that used
// one palette for every mode would fail here.
constexpr HalvesCase kHalvesCases[] = {
    {"EGA blue | yellow", GraphicsMode::kEga, 1, 14, {0, 0, 0xAA}, {0xFF, 0xFF, 0x55}},
    {"CGA black | white", GraphicsMode::kCga, 0, 1, {0, 0, 0}, {0xFF, 0xFF, 0xFF}},
    {"Hercules white | black", GraphicsMode::kHercules, 1, 0, {0xFF, 0xFF, 0xFF}, {0, 0, 0}},
};

TEST(TerminalGraphics, SymbolsFill80By25CellsInTheModesPaletteColours) {
  for (const HalvesCase& c : kHalvesCases) {
    auto bytes = renderGraphics(halves(c.mode, c.left, c.right), GraphicsOutput::kSymbols);
    // Reading value() needs a successful result, so a failure ends the whole test at this point,
    // the remaining modes included.
    ASSERT_TRUE(bytes.ok()) << c.name << ": " << bytes.error();
    const std::vector<std::string> rows = lines(bytes.value());
    EXPECT_EQ(rows.size(), 25u) << c.name;
    for (size_t row = 0; row < rows.size(); ++row) {
      const ShownLine shown = readSymbolLine(rows[row]);
      EXPECT_EQ(shown.unknown, "") << c.name << " row " << row + 1;
      // Forty cells of the left colour; the resize below keeps them and appends forty of the right
      // one, giving the 80 columns.
      std::vector<std::string> expected(40, rgbText(c.leftRgb));
      expected.resize(80, rgbText(c.rightRgb));
      EXPECT_EQ(shown.cells, expected)
          << c.name << " row " << row + 1 << ": " << escaped(rows[row]);
    }
  }
}

TEST(TerminalGraphics, SymbolArtFollowsTheShapes) {
  // A white bar over the top half of an otherwise black EGA screen: the top 12 rows white,
  // the bottom 12 black, and the row across the edge split in its cells.
  GraphicsScreen graphics;
  graphics.setMode(GraphicsMode::kEga);
  // An EGA text row is 14 pixels high, and 175 is 12 * 14 + 7. The edge thus cuts through the
  // middle of the row with index 12, which covers pixel rows 168 to 181.
  for (int y = 0; y < 175; ++y)
    for (int x = 0; x < 640; ++x) graphics.setPixel(x, y, 15);
  auto bytes = renderGraphics(graphics, GraphicsOutput::kSymbols);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  const std::vector<std::string> rows = lines(bytes.value());
  ASSERT_EQ(rows.size(), 25u);
  for (size_t row = 0; row < rows.size(); ++row) {
    const std::vector<std::string> cells = readSymbolLine(rows[row]).cells;
    // Here row counts from 0, so rows 0 to 11 are white, 12 is split and 13 to 24 are black. The
    // failure message counts from 1.
    const std::string want = row < 12 ? "255,255,255" : row == 12 ? "mixed" : "0,0,0";
    EXPECT_EQ(cells, std::vector<std::string>(80, want)) << "row " << row + 1;
  }
}

// A plot's text over a grid line through the middle of every text row: each cell the text
// wrote shows its character (CP437 as Unicode), every other cell the line as the sextant
// U+1FB0B (here "="), and the blanks written with a background show blank, as they wiped the
// line. Text rows are the mode's: 14, 8 and 14 pixels high, 9 pixels wide at 720.
TEST(TerminalGraphics, TextCellsShowTheirCharactersOverTheSymbolArt) {
  const std::string expected =
      R"(======================================================================110=======
=FULLRNG.MOD====================================================================
================================================================================
================================================================================
================================================================================
================================================================================
================================================================================
================================================================================
================================================================================
================================================================================
================================================================================
=======================================│↑=======================================
================================================================================
================================================================================
================================================================================
================================================================================
================================================================================
================================================================================
================================================================================
================================================================================
================================================================================
================100               1K              10K===========================
================================================================================
=<S>ave            <P>rint           <M>enu         Resolution LOW =============
================================================================================
)";
  // The same expected page serves all three modes because everything is placed by text row and
  // column, while the pixel height comes from cellHeight().
  for (GraphicsMode mode : {GraphicsMode::kEga, GraphicsMode::kCga, GraphicsMode::kHercules}) {
    GraphicsScreen graphics;
    Drawing draw(graphics);
    draw.setMode(mode);
    const int height = draw.cellHeight();
    // The line lies at pixel row 6 of a 14-pixel cell and 3 of an 8-pixel one. Both are in the
    // middle third of the cell, the part that U+1FB0B fills.
    for (int row = 0; row < 25; ++row)
      draw.line(0, row * height + height / 2 - 1, graphics.width() - 1,
                row * height + height / 2 - 1, 8);
    draw.setColours(14, 1);
    draw.number(1, 71, "###", 110);
    // With no background the text leaves the pixels around its strokes alone, unlike the calls
    // with background 1 or 0, which paint the whole cell.
    draw.setColours(3, std::nullopt);
    draw.text(2, 2, "FULLRNG.MOD");
    // The two bytes are CP437 codes, expected on the page as the vertical bar and the up arrow.
    // They start at column 40, so the arrow is in column 41, where the colour check below looks.
    draw.text(12, 40, "\xB3\x18");
    draw.setColours(2, 0);
    draw.text(22, 17, "100               1K              10K");
    draw.setColours(3, 0);
    draw.text(24, 2, "<S>ave            <P>rint           <M>enu         Resolution LOW ");
    // Checked before rendering, so that a font problem is reported with its own message and not as
    // a page that differs.
    ASSERT_TRUE(draw.fontStatus()) << draw.fontStatus().error();

    auto bytes = renderGraphics(graphics, GraphicsOutput::kSymbols);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    const std::vector<std::string> rows = lines(bytes.value());
    ASSERT_EQ(rows.size(), 25u);
    std::string page;
    std::vector<ShownLine> shown;
    for (const std::string& row : rows) {
      // The parsed rows are kept because the colour checks after the page comparison need their
      // fronts and backs.
      shown.push_back(readSymbolLine(row));
      EXPECT_EQ(shown.back().unknown, "") << "mode " << int(mode);
      for (const std::string& character : shown.back().characters)
        page += character == "\U0001FB0B" ? "=" : character;
      // Each row gets its newline, the last one too, which is why the expected text ends with a
      // newline before its closing delimiter.
      page += "\n";
    }
    EXPECT_EQ(page, expected) << "mode " << int(mode);

    // The text's colours: its own background, or the one it went over (black beside the
    // line's few grey pixels).
    if (mode != GraphicsMode::kEga) continue;
    struct ColourCase {
      int row, column;
      const char *front, *back;
    };
    // These are the EGA values of the indexes used above: 14 on 1 is yellow on blue, 3 is cyan, 2
    // green and 8 grey. Row 3, column 1 holds no text and so checks the grid line itself.
    const ColourCase colours[] = {
        {1, 71, "255,255,85", "0,0,170"}, {2, 2, "0,170,170", "0,0,0"},
        {12, 41, "0,170,170", "0,0,0"},   {22, 35, "0,170,0", "0,0,0"},
        {24, 2, "0,170,170", "0,0,0"},    {3, 1, "85,85,85", "0,0,0"},
    };
    for (const ColourCase& c : colours) {
      // Rows and columns in the table count from 1, as in the draw calls, and the vectors count
      // from 0.
      const ShownLine& line = shown[c.row - 1];
      EXPECT_EQ(line.fronts[c.column - 1], c.front) << "row " << c.row << " column " << c.column;
      EXPECT_EQ(line.backs[c.column - 1], c.back) << "row " << c.row << " column " << c.column;
    }
  }
}

// The cell size decides the image size here: 25 rows of 20 pixels make 500, and sixel bands are 6
// pixels high, so 83 whole bands give the expected 498.
TEST(TerminalGraphics, SixelIsOneDcsImageOverTheCellsWithThePaletteColours) {
  auto bytes =
      renderGraphics(halves(GraphicsMode::kEga, 1, 14), GraphicsOutput::kSixel, CellSize{10, 20});
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  const std::string& sixel = bytes.value();
  // Two bytes each for the opening and closing sequences. Below that length the size() - 2
  // positions used further down would be meaningless or wrap round.
  ASSERT_GE(sixel.size(), 4u);
  EXPECT_EQ(sixel.substr(0, 2), "\x1bP");
  // The q ends the numeric parameters of the sixel sequence, so only digits and semicolons may
  // stand between it and the opening ESC P.
  const size_t introducer = sixel.find('q');
  ASSERT_NE(introducer, std::string::npos);
  for (char c : sixel.substr(2, introducer - 2))
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || c == ';') << escaped(sixel);
  EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
  EXPECT_EQ(sixel.find('\x1b', 1), sixel.size() - 2) << "one sequence only";
  // 80 x 25 cells of 10 x 20 pixels, the height cut to whole sixel bands.
  EXPECT_NE(sixel.find("\"1;1;800;498"), std::string::npos) << escaped(sixel.substr(0, 40));
  // Sixel colours are whole percentages: 0xAA is 66 %, 0x55 33 %.
  EXPECT_NE(sixel.find(";2;0;0;66"), std::string::npos);
  // 0x55 is 85 of 255, or 33.3 %, and 0xAA is 66.7 %. The expected 66 shows that the fraction is
  // dropped, not rounded. The colour number in front of ";2;" is left open.
  EXPECT_NE(sixel.find(";2;100;100;33"), std::string::npos);
}

TEST(TerminalGraphics, KittyImageIsSentInApcChunksAtTheFramebuffersSize) {
  auto bytes = renderGraphics(halves(GraphicsMode::kEga, 1, 14), GraphicsOutput::kKitty);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  std::string_view kitty = bytes.value();
  // The opening sequence carries only the settings: 32-bit RGBA, 640 x 350 pixels, scaled to 80 x
  // 25 cells. Its m=1 announces more chunks, and the pixel data starts in the next one.
  const std::string_view head = "\x1b_Ga=T,C=1,f=32,s=640,v=350,c=80,r=25,m=1\x1b\\";
  EXPECT_EQ(kitty.substr(0, head.size()), head) << escaped(kitty.substr(0, 60));
  // The first pixel, blue (0, 0, 170, 255), opens the first chunk of the base64 payload.
  const std::string_view firstChunk = "\x1b_Gm=1;AACq/w";
  EXPECT_EQ(kitty.substr(head.size(), firstChunk.size()), firstChunk)
      << escaped(kitty.substr(0, 80));
  // An empty chunk with m=0 tells the terminal that the image is complete.
  const std::string_view tail = "\x1b_Gm=0\x1b\\";
  EXPECT_EQ(kitty.substr(kitty.size() - tail.size()), tail);
  // Nothing but APC sequences.
  for (size_t at = 0; at < kitty.size();) {
    ASSERT_EQ(kitty.substr(at, 3), "\x1b_G") << "at " << at;
    const size_t end = kitty.find("\x1b\\", at);
    ASSERT_NE(end, std::string_view::npos);
    at = end + 2;
  }
  EXPECT_EQ(graphicsRemoval(GraphicsOutput::kKitty).substr(0, 3), "\x1b_G");
  // Symbol art is ordinary text in the cells, so there is no separate image to delete.
  EXPECT_EQ(graphicsRemoval(GraphicsOutput::kSymbols), "");
}

TEST(TerminalGraphics, TextModeHasNoPicture) {
  // No setMode call is made: a newly constructed screen is in text mode, and each form has to
  // answer with an error.
  const GraphicsScreen text;
  for (GraphicsOutput output :
       {GraphicsOutput::kSymbols, GraphicsOutput::kSixel, GraphicsOutput::kKitty})
    EXPECT_FALSE(renderGraphics(text, output).ok());
}

GraphicsEnvironment environmentOf(std::string graphics, std::string term,
                                  std::string termProgram = "", bool kittyWindow = false,
                                  bool multiplexer = false) {
  // The braces fill the fields in their declared order. Several neighbours share a type, so two
  // swapped values would still compile and quietly change what a case tests.
  return {std::move(graphics), std::move(term), std::move(termProgram), kittyWindow, multiplexer};
}

// The id 31 matters: the table below has an OK for id 7, which must not count as support.
constexpr const char* kKittyOk = "\x1b_Gi=31;OK\x1b\\";
// A reply to the device attributes query (DA1), in which parameter 4 means sixel support. It has
// to be compared as a whole number between separators, not searched for as a digit.
constexpr const char* kDa1Sixel = "\x1b[?62;4;6;22c";
constexpr const char* kDa1Plain = "\x1b[?64;1;2;6;9;15;18;21;22c";  // 64, not 4
constexpr const char* kDa1Tmux = "\x1b[?1;2c";

// The answers are the raw bytes that the terminal sent back; an empty string stands for a terminal
// that stayed silent.
struct DetectionCase {
  const char* name;
  GraphicsEnvironment environment;
  std::string answers;
  GraphicsOutput expected;
};

TEST(TerminalGraphics, ChoosesTheFormFromOverrideAnswersAndEnvironment) {
  // The cases fix an order of precedence: the override first, then a kitty OK, then sixel in DA1,
  // and the environment only when DA1 went unanswered. Behind a multiplexer the kitty hints in the
  // environment do not count, since they describe the outer terminal; there a silent case ends in
  // symbols.
  const DetectionCase cases[] = {
      {"override beats a kitty answer", environmentOf("sixel", "xterm-kitty"),
       std::string(kKittyOk) + kDa1Plain, GraphicsOutput::kSixel},
      {"override in any case", environmentOf("KiTTy", "xterm"), "", GraphicsOutput::kKitty},
      {"override symbols on a sixel terminal", environmentOf("symbols", "mlterm"), kDa1Sixel,
       GraphicsOutput::kSymbols},
      {"kitty answer", environmentOf("", "xterm-kitty"), std::string(kKittyOk) + kDa1Plain,
       GraphicsOutput::kKitty},
      {"kitty answer beats sixel", environmentOf("", "xterm-256color", "WezTerm"),
       std::string(kKittyOk) + kDa1Sixel, GraphicsOutput::kKitty},
      {"kitty error answer, sixel in DA1", environmentOf("", "xterm"),
       std::string("\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\") + kDa1Sixel, GraphicsOutput::kSixel},
      {"OK for another image id", environmentOf("", "xterm"),
       std::string("\x1b_Gi=7;OK\x1b\\") + kDa1Plain, GraphicsOutput::kSymbols},
      {"DA1 with 4", environmentOf("", "xterm"), kDa1Sixel, GraphicsOutput::kSixel},
      {"DA1 4 as the last parameter", environmentOf("", "xterm"), "\x1b[?63;4c",
       GraphicsOutput::kSixel},
      {"DA1 with 64 but no 4", environmentOf("", "xterm"), kDa1Plain, GraphicsOutput::kSymbols},
      {"tmux answers without 4", environmentOf("", "tmux-256color", "tmux", false, true), kDa1Tmux,
       GraphicsOutput::kSymbols},
      {"tmux with sixel answers 4", environmentOf("", "tmux-256color", "tmux", false, true),
       "\x1b[?1;2;4c", GraphicsOutput::kSixel},
      {"answered DA1 outweighs KITTY_WINDOW_ID", environmentOf("", "xterm", "", true), kDa1Plain,
       GraphicsOutput::kSymbols},
      {"silent, KITTY_WINDOW_ID", environmentOf("", "xterm-256color", "", true), "",
       GraphicsOutput::kKitty},
      {"silent, TERM xterm-kitty", environmentOf("", "xterm-kitty"), "", GraphicsOutput::kKitty},
      {"silent, WezTerm", environmentOf("", "xterm-256color", "WezTerm"), "",
       GraphicsOutput::kKitty},
      {"silent, mlterm", environmentOf("", "mlterm"), "", GraphicsOutput::kSixel},
      {"silent, foot", environmentOf("", "foot-extra"), "", GraphicsOutput::kSixel},
      {"silent xterm", environmentOf("", "xterm-256color"), "", GraphicsOutput::kSymbols},
      {"silent kitty behind tmux", environmentOf("", "xterm-kitty", "", true, true), "",
       GraphicsOutput::kSymbols},
      {"silent kitty behind screen", environmentOf("", "screen-256color", "", true), "",
       GraphicsOutput::kSymbols},
      {"DA1 cut short counts as silent", environmentOf("", "mlterm"), "\x1b[?62;4",
       GraphicsOutput::kSixel},
  };
  for (const DetectionCase& c : cases) {
    auto chosen = chooseGraphicsOutput(c.environment, c.answers);
    EXPECT_TRUE(chosen.ok()) << c.name;
    // An expectation with a guard, not an assertion, so that one failing case neither reads a
    // missing value nor keeps the later cases from running.
    if (chosen.ok()) {
      EXPECT_EQ(static_cast<int>(chosen.value()), static_cast<int>(c.expected)) << c.name;
    }
  }
}

TEST(TerminalGraphics, AnOverrideThatNamesNoFormIsAnError) {
  // The terminal reports sixel here, yet the result must be an error: a misspelt override is
  // reported, not passed over in favour of detection.
  auto chosen = chooseGraphicsOutput(environmentOf("iterm", "xterm"), kDa1Sixel);
  ASSERT_FALSE(chosen.ok());
  EXPECT_NE(chosen.error().find("sixel, kitty or symbols"), std::string::npos) << chosen.error();
  EXPECT_FALSE(graphicsOverride(environmentOf("iterm", "xterm")).ok());
  // An empty setting is no error. It succeeds without a value, which a caller must tell apart from
  // a refused one.
  auto none = graphicsOverride(environmentOf("", "xterm"));
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value().has_value());
  // The value as the message shows it: quoted, its control bytes escaped, cut short.
  const std::pair<std::string, std::string> shown[] = {
      {"iterm", "ZENTRA_GRAPHICS is \"iterm\"; it may be sixel, kitty or symbols"},
      {"x\x1b[2J\n", "ZENTRA_GRAPHICS is \"x\\x1B[2J\\x0A\"; it may be sixel, kitty or symbols"},
      {std::string(5000, 'k'),
       "ZENTRA_GRAPHICS is \"" + std::string(24, 'k') + "...\"; it may be sixel, kitty or symbols"},
  };
  // ESC and newline must come out as \x1B and \x0A, and of 5000 characters only 24 are shown,
  // followed by three dots.
  for (const auto& [value, message] : shown) {
    auto refused = graphicsOverride(environmentOf(value, "xterm"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), message);
  }
}

TEST(TerminalGraphics, AnswersAreTakenOutOfTheKeysTypedAroundThem) {
  // ESC [ A is the up arrow key and the c after it a typed letter. Without the question mark this
  // is no DA1 reply, so all of it must stay in rest with the a and b.
  const TerminalAnswers answers =
      parseTerminalAnswers(std::string("a") + kKittyOk + "b" + kDa1Sixel + "\x1b[Ac");
  EXPECT_TRUE(answers.kitty);
  EXPECT_TRUE(answers.sixel);
  EXPECT_TRUE(answers.attributesSeen);
  EXPECT_EQ(escaped(answers.rest), "ab\\e[Ac");

  // The final c has not arrived, so even the complete parameter 4 must not be taken as sixel
  // support yet.
  const TerminalAnswers partial = parseTerminalAnswers("\x1b[?62;4;");
  EXPECT_FALSE(partial.attributesSeen);
  EXPECT_FALSE(partial.sixel);
}

TEST(TerminalGraphics, QueriesEndWithDeviceAttributesAndSkipKittyBehindMultiplexers) {
  // DA1 comes last because terminals in general answer it, and answers follow the order of the
  // queries. Once its reply is in, there is no need to wait longer for a kitty one.
  const std::string plain = graphicsQueries(environmentOf("", "xterm-256color"));
  EXPECT_EQ(plain.substr(0, 3), "\x1b_G");
  EXPECT_NE(plain.find("a=q"), std::string::npos);
  EXPECT_EQ(plain.substr(plain.size() - 3), "\x1b[c");
  // A multiplexer is recognised by TERM or by the flag alone. The Linux console is no multiplexer
  // but belongs to the same group, which is sent nothing except the DA1 query.
  for (const GraphicsEnvironment& environment :
       {environmentOf("", "tmux-256color"), environmentOf("", "xterm", "", false, true),
        environmentOf("", "screen"), environmentOf("", "linux")})
    EXPECT_EQ(escaped(graphicsQueries(environment)), "\\e[c") << environment.term;
}

}  // namespace
}  // namespace platform
