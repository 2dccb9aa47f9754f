// The graphics screen on a terminal: which form the terminal can show (an image by sixel or the
// kitty protocol, else Unicode symbol art in true colour), and the framebuffer turned into the
// bytes of that form by libchafa. Everything here is pure, so tests need no terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.h"
#include "platform/graphics/graphics_screen.h"

namespace platform {

enum class GraphicsOutput {
  kSymbols,  // symbol art of 80 x 25 cells in true-colour SGR, text cells as characters
  kSixel,    // a DEC sixel image
  kKitty,    // an image by the kitty graphics protocol
};

// What the process environment says about the terminal.
struct GraphicsEnvironment {
  std::string graphics;      // ZENTRA_GRAPHICS: sixel, kitty or symbols chooses outright
  std::string term;          // TERM
  std::string termProgram;   // TERM_PROGRAM
  bool kittyWindow = false;  // KITTY_WINDOW_ID is set
  bool multiplexer = false;  // TMUX or STY is set: images do not get through unasked

  static GraphicsEnvironment fromProcess();
};

// The form ZENTRA_GRAPHICS names (any case), none when it is unset, an error when it names
// something else.
Result<std::optional<GraphicsOutput>> graphicsOverride(const GraphicsEnvironment& environment);

// What to ask the terminal at start: a kitty graphics query (where it cannot do harm: a
// multiplexer would take it for a title) followed by the primary device attributes, which
// every terminal that answers at all answers last.
std::string graphicsQueries(const GraphicsEnvironment& environment);

// What came back for the queries, and the bytes around the answers (keys typed meanwhile).
struct TerminalAnswers {
  bool attributesSeen = false;  // the DA1 reply arrived (the terminal is not silent)
  bool sixel = false;           // "4" among the DA1 parameters
  bool kitty = false;           // the kitty query was answered OK
  std::string rest;
};
TerminalAnswers parseTerminalAnswers(std::string_view bytes);

// The form to show: the override, else what the terminal answered, else (a silent terminal)
// what the environment suggests. Fails only on an override that names no form.
Result<GraphicsOutput> chooseGraphicsOutput(const GraphicsEnvironment& environment,
                                            std::string_view answers);

// A terminal character cell in pixels; it sizes a sixel image so that it covers 80 x 25 cells.
struct CellSize {
  int width = 10, height = 20;
};

// The framebuffer as terminal bytes, to be written with the cursor at the top left of the
// page. Symbols: 25 lines of 80 cells separated by '\n' (each line starts its own colours and
// ends with the attributes reset). Sixel: one DCS ... ST image; kitty: APC images that leave
// the cursor where it is. Fails in text mode.
Result<std::string> renderGraphics(const GraphicsScreen& graphics, GraphicsOutput output,
                                   CellSize cell = {});

// The symbols that symbol art is drawn with: block and border pieces (half and quarter
// cells), sextants (2 x 3 to a cell) or braille (2 x 4 dots); each with the blank and the
// full block for plain areas.
enum class SymbolSet { kBlocks, kSextants, kBraille };
// What the plots are drawn with. Measured by bench/symbol_sets_check.cpp on a curve over the
// plot's grid: both sets keep it within about a pixel of its place, braille a little thinner,
// but a font draws braille as separate dots, which leave half the curve's columns empty;
// sextants fill their pieces edge to edge and keep the curve one unbroken line.
inline constexpr SymbolSet kPlotSymbols = SymbolSet::kSextants;

struct SymbolArtStyle {
  SymbolSet symbols = kPlotSymbols;
  // Each piece of a symbol (a dot, a sextant) takes the colour of the strokes inside it rather
  // than their average with the background, so that a line one pixel wide keeps its colour and
  // its place (blocks are always averaged).
  bool keepThinLines = true;
  // Every cell that text output left a character in shows that character in its colours
  // instead of the art: glyphs are too fine for symbols to keep them readable.
  bool withText = true;
};

// The framebuffer as symbol art (what renderGraphics gives for kSymbols, in the plots' style).
Result<std::string> renderSymbolArt(const GraphicsScreen& graphics, SymbolArtStyle style = {});

// What takes a shown picture off the terminal before the text page is drawn again (the
// kitty protocol keeps images apart from the cells; the other forms are overwritten).
std::string graphicsRemoval(GraphicsOutput output);

}  // namespace platform
