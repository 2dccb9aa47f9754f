#include "platform/terminal/terminal_graphics.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "numtext/number_text.h"
#include "platform/core/cell_page.h"
#include "platform/core/cp437.h"

namespace platform {
namespace {

constexpr int kColumns = CellPage::kColumns, kRows = CellPage::kRows;

// The kitty query: a one-pixel image that is only checked, never stored (a=q), under an id of
// our own so that its answer can be told apart.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kKittyAnswerId = "i=31";
constexpr std::string_view kAttributesQuery = "\x1b[c";

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Terminals that are known by name and environment to show images, for when they keep quiet.
bool kittyByEnvironment(const GraphicsEnvironment& environment) {
  return environment.kittyWindow || environment.term == "xterm-kitty" ||
         environment.termProgram == "WezTerm" || environment.termProgram == "ghostty";
}
bool sixelByEnvironment(const GraphicsEnvironment& environment) {
  return environment.term == "mlterm" || startsWith(environment.term, "foot") ||
         environment.term == "contour" || environment.term.find("sixel") != std::string::npos;
}

bool underMultiplexer(const GraphicsEnvironment& environment) {
  return environment.multiplexer || startsWith(environment.term, "screen") ||
         startsWith(environment.term, "tmux");
}

// Every sequence chafa writes, fixed here rather than taken from the user's TERM, so that the
// bytes depend only on the chosen form.
ChafaTermInfo* termInfo() {
  static ChafaTermInfo* const info = [] {
    ChafaTermInfo* made = chafa_term_info_new();
    struct Sequence {
      ChafaTermSeq seq;
      const char* text;
    };
    const Sequence sequences[] = {
        {CHAFA_TERM_SEQ_RESET_ATTRIBUTES, "\x1b[0m"},
        {CHAFA_TERM_SEQ_INVERT_COLORS, "\x1b[7m"},
        {CHAFA_TERM_SEQ_SET_COLOR_FG_DIRECT, "\x1b[38;2;%1;%2;%3m"},
        {CHAFA_TERM_SEQ_SET_COLOR_BG_DIRECT, "\x1b[48;2;%1;%2;%3m"},
        {CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT, "\x1b[38;2;%1;%2;%3;48;2;%4;%5;%6m"},
        {CHAFA_TERM_SEQ_BEGIN_SIXELS, "\x1bP%1;%2;%3q"},
        {CHAFA_TERM_SEQ_END_SIXELS, "\x1b\\"},
        // C=1: the cursor stays put, so that a picture as tall as the terminal cannot scroll it.
        {CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1,
         "\x1b_Ga=T,C=1,f=%1,s=%2,v=%3,c=%4,r=%5,m=1\x1b\\"},
        {CHAFA_TERM_SEQ_END_KITTY_IMAGE, "\x1b_Gm=0\x1b\\"},
        {CHAFA_TERM_SEQ_BEGIN_KITTY_IMAGE_CHUNK, "\x1b_Gm=1;"},
        {CHAFA_TERM_SEQ_END_KITTY_IMAGE_CHUNK, "\x1b\\"},
    };
    for (const Sequence& sequence : sequences)
      chafa_term_info_set_seq(made, sequence.seq, sequence.text, nullptr);
    return made;
  }();
  return info;
}

struct ChafaDeleter {
  void operator()(ChafaCanvasConfig* config) const { chafa_canvas_config_unref(config); }
  void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
  void operator()(ChafaSymbolMap* map) const { chafa_symbol_map_unref(map); }
};
template <typename T>
using ChafaPtr = std::unique_ptr<T, ChafaDeleter>;

}  // namespace

GraphicsEnvironment GraphicsEnvironment::fromProcess() {
  auto value = [](const char* name) {
    const char* text = std::getenv(name);
    return std::string(text ? text : "");
  };
  GraphicsEnvironment environment;
  environment.graphics = value("ZENTRA_GRAPHICS");
  environment.term = value("TERM");
  environment.termProgram = value("TERM_PROGRAM");
  environment.kittyWindow = std::getenv("KITTY_WINDOW_ID") != nullptr;
  environment.multiplexer = std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr;
  return environment;
}

Result<std::optional<GraphicsOutput>> graphicsOverride(const GraphicsEnvironment& environment) {
  if (environment.graphics.empty()) return std::optional<GraphicsOutput>();
  const std::string name = lower(environment.graphics);
  if (name == "sixel") return std::optional(GraphicsOutput::kSixel);
  if (name == "kitty") return std::optional(GraphicsOutput::kKitty);
  if (name == "symbols") return std::optional(GraphicsOutput::kSymbols);
  return failure("ZENTRA_GRAPHICS is " + numtext::quotedItem(environment.graphics) +
                 "; it may be sixel, kitty or symbols");
}

std::string graphicsQueries(const GraphicsEnvironment& environment) {
  std::string queries;
  // The Linux console has no APC and would show the query.
  if (!underMultiplexer(environment) && environment.term != "linux") queries += kKittyQuery;
  queries += kAttributesQuery;
  return queries;
}

TerminalAnswers parseTerminalAnswers(std::string_view bytes) {
  TerminalAnswers answers;
  size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view tail = bytes.substr(at);
    if (startsWith(tail, "\x1b[?")) {
      // CSI ? Ps ; Ps ... c
      size_t end = 3;
      while (end < tail.size() &&
             (std::isdigit(static_cast<unsigned char>(tail[end])) || tail[end] == ';'))
        ++end;
      if (end < tail.size() && tail[end] == 'c') {
        answers.attributesSeen = true;
        std::string_view parameters = tail.substr(3, end - 3);
        while (!parameters.empty()) {
          const size_t semicolon = parameters.find(';');
          if (parameters.substr(0, semicolon) == "4") answers.sixel = true;
          if (semicolon == std::string_view::npos) break;
          parameters.remove_prefix(semicolon + 1);
        }
        at += end + 1;
        continue;
      }
    }
    if (startsWith(tail, "\x1b_G")) {
      const size_t end = tail.find("\x1b\\");
      if (end != std::string_view::npos) {
        const std::string_view body = tail.substr(3, end - 3);
        const size_t semicolon = body.find(';');
        const std::string_view keys = body.substr(0, semicolon);
        const bool ours = keys.find(kKittyAnswerId) != std::string_view::npos;
        if (ours && semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK")
          answers.kitty = true;
        at += end + 2;
        continue;
      }
    }
    answers.rest += bytes[at++];
  }
  return answers;
}

Result<GraphicsOutput> chooseGraphicsOutput(const GraphicsEnvironment& environment,
                                            std::string_view answerBytes) {
  auto chosen = graphicsOverride(environment);
  if (!chosen) return failure(chosen.error());
  if (chosen.value()) return *chosen.value();
  const TerminalAnswers answers = parseTerminalAnswers(answerBytes);
  if (answers.kitty) return GraphicsOutput::kKitty;
  if (answers.attributesSeen)
    return answers.sixel ? GraphicsOutput::kSixel : GraphicsOutput::kSymbols;
  // A silent terminal: its name is all there is, unless a multiplexer stands between.
  if (underMultiplexer(environment)) return GraphicsOutput::kSymbols;
  if (kittyByEnvironment(environment)) return GraphicsOutput::kKitty;
  if (sixelByEnvironment(environment)) return GraphicsOutput::kSixel;
  return GraphicsOutput::kSymbols;
}

namespace {

std::vector<uint8_t> rgbaOf(const GraphicsScreen& graphics) {
  const std::vector<Rgb> palette = graphics.palette();
  const std::vector<uint8_t>& pixels = graphics.pixels();
  std::vector<uint8_t> rgba(pixels.size() * 4);
  for (size_t index = 0; index < pixels.size(); ++index) {
    const Rgb colour = palette[pixels[index] % palette.size()];
    uint8_t* to = &rgba[index * 4];
    to[0] = colour.red, to[1] = colour.green, to[2] = colour.blue, to[3] = 255;
  }
  return rgba;
}

ChafaPtr<ChafaCanvasConfig> configFor(ChafaPixelMode mode) {
  ChafaPtr<ChafaCanvasConfig> config(chafa_canvas_config_new());
  chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_geometry(config.get(), kColumns, kRows);
  // Sharp palette colours, not a photograph: no contrast stretch, no dither.
  chafa_canvas_config_set_preprocessing_enabled(config.get(), FALSE);
  chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
  // No repeat sequence (REP), which not every terminal knows.
  chafa_canvas_config_set_optimizations(config.get(), CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
  chafa_canvas_config_set_pixel_mode(config.get(), mode);
  return config;
}

Result<std::string> printed(ChafaCanvas* canvas) {
  GString* text = chafa_canvas_print(canvas, termInfo());
  if (!text) return failure("cannot prepare the picture for the terminal");
  std::string bytes(text->str, text->len);
  g_string_free(text, TRUE);
  return bytes;
}

ChafaSymbolTags tagsOf(SymbolSet symbols) {
  int tags = CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID;
  switch (symbols) {
    case SymbolSet::kBlocks:
      tags |= CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER;
      break;
    case SymbolSet::kSextants:
      // The halves complete the 64 patterns of a 2 x 3 cell.
      tags |= CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_VHALF;
      break;
    case SymbolSet::kBraille:
      tags |= CHAFA_SYMBOL_TAG_BRAILLE;
      break;
  }
  return static_cast<ChafaSymbolTags>(tags);
}

gint packed(Rgb colour) {
  return static_cast<gint>(colour.red) << 16 | static_cast<gint>(colour.green) << 8 | colour.blue;
}

// Where text went over the picture without a background of its own, the cell shows the
// colour that most of its other pixels have.
uint8_t backgroundUnder(const GraphicsScreen& graphics, int row, int column, uint8_t foreground) {
  const int width = graphics.textCellWidth(), height = graphics.textCellHeight();
  std::array<int, 16> counts{};
  for (int y = (row - 1) * height; y < row * height; ++y)
    for (int x = (column - 1) * width; x < column * width; ++x)
      if (y < graphics.height() && x < graphics.width()) ++counts[graphics.pixel(x, y) % 16];
  counts[foreground % 16] = 0;
  const auto most = std::max_element(counts.begin(), counts.end());
  return *most > 0 ? static_cast<uint8_t>(most - counts.begin()) : 0;
}

// The text cells' characters written into the canvas over the symbols there.
void overlayText(const GraphicsScreen& graphics, ChafaCanvas* canvas) {
  const std::vector<Rgb> palette = graphics.palette();
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      const std::optional<TextCell> cell = graphics.textAt(row, column);
      if (!cell) continue;
      const uint8_t background = cell->background
                                     ? *cell->background
                                     : backgroundUnder(graphics, row, column, cell->foreground);
      chafa_canvas_set_char_at(canvas, column - 1, row - 1, cp437ToUnicode(cell->code));
      chafa_canvas_set_colors_at(canvas, column - 1, row - 1,
                                 packed(palette[cell->foreground % palette.size()]),
                                 packed(palette[background % palette.size()]));
    }
}

// libchafa matches symbols against each cell scaled to 8 x 8 pixels.
constexpr int kChafaCell = 8;

// Which piece row a pixel row of libchafa's 8 x 8 cell is in, as libchafa's own symbols cut the
// cell: braille in quarters, sextants in rows of 3, 2 and 3 pixels.
int pieceRowAt(int inCell, int pieceRows) {
  if (pieceRows == 3) return inCell < 3 ? 0 : inCell < 5 ? 1 : 2;
  return inCell * pieceRows / kChafaCell;
}

// The framebuffer as libchafa sees it cell by cell (80 x 25 cells of 8 x 8 pixels), each cell
// cut into 2 x `pieceRows` pieces, one colour to a piece: the cell's most common colour, unless
// something else was drawn there, in which case the highest colour drawn there. Scaled and
// averaged instead, a line one pixel wide came out as a dim smear, a grid line nearly black.
std::vector<uint8_t> pooledRgba(const GraphicsScreen& graphics, int pieceRows) {
  const int height = graphics.height();
  const int cellWidth = graphics.textCellWidth(), cellHeight = graphics.textCellHeight();
  const std::vector<Rgb> palette = graphics.palette();
  const int pieceColumns = 2;
  std::vector<uint8_t> piece(static_cast<size_t>(kColumns) * pieceColumns * kRows * pieceRows);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      // The mode's text cells, so that the art keeps to the rows the text is in (at 348 lines
      // the last one is cut short).
      const int x0 = column * cellWidth, x1 = x0 + cellWidth;
      const int y0 = row * cellHeight, y1 = y0 + cellHeight;
      std::array<int, 16> counts{};
      for (int y = y0; y < std::min(y1, height); ++y)
        for (int x = x0; x < x1; ++x) ++counts[graphics.pixel(x, y) % 16];
      const auto background =
          static_cast<uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
      for (int v = 0; v < pieceRows; ++v)
        for (int u = 0; u < pieceColumns; ++u) {
          std::array<bool, 16> drawn{};
          const int py0 = y0 + (y1 - y0) * v / pieceRows,
                    py1 = y0 + (y1 - y0) * (v + 1) / pieceRows;
          const int px0 = x0 + (x1 - x0) * u / pieceColumns,
                    px1 = x0 + (x1 - x0) * (u + 1) / pieceColumns;
          for (int y = py0; y < std::min(py1, height); ++y)
            for (int x = px0; x < px1; ++x) drawn[graphics.pixel(x, y) % 16] = true;
          drawn[background] = false;
          // The highest colour number wins: the plots draw their curves in the bright colours
          // above the grid's dark grey, and a curve crossing a grid line must stay the curve.
          uint8_t colour = background;
          for (int c = 0; c < 16; ++c)
            if (drawn[c]) colour = static_cast<uint8_t>(c);
          piece[(static_cast<size_t>(row) * pieceRows + v) * kColumns * pieceColumns +
                column * pieceColumns + u] = colour;
        }
    }
  const int outWidth = kColumns * kChafaCell, outHeight = kRows * kChafaCell;
  std::vector<uint8_t> rgba(static_cast<size_t>(outWidth) * outHeight * 4);
  for (int y = 0; y < outHeight; ++y)
    for (int x = 0; x < outWidth; ++x) {
      const int row = y / kChafaCell, v = pieceRowAt(y % kChafaCell, pieceRows);
      const int column = x / kChafaCell, u = (x % kChafaCell) * pieceColumns / kChafaCell;
      const uint8_t colour =
          piece[(static_cast<size_t>(row) * pieceRows + v) * kColumns * pieceColumns +
                column * pieceColumns + u];
      const Rgb rgb = palette[colour % palette.size()];
      uint8_t* to = &rgba[(static_cast<size_t>(y) * outWidth + x) * 4];
      to[0] = rgb.red, to[1] = rgb.green, to[2] = rgb.blue, to[3] = 255;
    }
  return rgba;
}

}  // namespace

Result<std::string> renderSymbolArt(const GraphicsScreen& graphics, SymbolArtStyle style) {
  if (!graphics.active()) return failure("no graphics screen is shown");
  std::vector<uint8_t> rgba;
  int width = graphics.width(), height = graphics.height();
  if (style.keepThinLines && style.symbols != SymbolSet::kBlocks) {
    rgba = pooledRgba(graphics, style.symbols == SymbolSet::kBraille ? 4 : 3);
    width = kColumns * kChafaCell, height = kRows * kChafaCell;
  } else {
    rgba = rgbaOf(graphics);
  }
  ChafaPtr<ChafaCanvasConfig> config = configFor(CHAFA_PIXEL_MODE_SYMBOLS);
  ChafaPtr<ChafaSymbolMap> map(chafa_symbol_map_new());
  chafa_symbol_map_add_by_tags(map.get(), tagsOf(style.symbols));
  // Each symbol must take one cell, or the rows would run past 80 columns.
  chafa_symbol_map_remove_by_tags(
      map.get(), static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
  // The blank braille pattern would stand in for a space that copy and paste should see.
  chafa_symbol_map_remove_by_range(map.get(), 0x2800, 0x2800);
  chafa_canvas_config_set_symbol_map(config.get(), map.get());
  ChafaPtr<ChafaCanvas> canvas(chafa_canvas_new(config.get()));
  if (!canvas) return failure("cannot prepare the picture for the terminal");
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width,
                               height, width * 4);
  if (style.withText) overlayText(graphics, canvas.get());
  return printed(canvas.get());
}

Result<std::string> renderGraphics(const GraphicsScreen& graphics, GraphicsOutput output,
                                   CellSize cell) {
  if (!graphics.active()) return failure("no graphics screen is shown");
  if (output == GraphicsOutput::kSymbols) return renderSymbolArt(graphics);
  const int width = graphics.width(), height = graphics.height();
  const std::vector<uint8_t> rgba = rgbaOf(graphics);
  ChafaPtr<ChafaCanvasConfig> config;
  if (output == GraphicsOutput::kSixel) {
    config = configFor(CHAFA_PIXEL_MODE_SIXELS);
    chafa_canvas_config_set_cell_geometry(config.get(), std::max(cell.width, 1),
                                          std::max(cell.height, 1));
  } else {
    // Sent near the framebuffer's own size: the terminal scales it onto the 80 x 25 cells.
    config = configFor(CHAFA_PIXEL_MODE_KITTY);
    chafa_canvas_config_set_cell_geometry(config.get(), (width + kColumns - 1) / kColumns,
                                          (height + kRows - 1) / kRows);
  }
  ChafaPtr<ChafaCanvas> canvas(chafa_canvas_new(config.get()));
  if (!canvas) return failure("cannot prepare the picture for the terminal");
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width,
                               height, width * 4);
  return printed(canvas.get());
}

std::string graphicsRemoval(GraphicsOutput output) {
  // Every placement and its image data.
  return output == GraphicsOutput::kKitty ? "\x1b_Ga=d,d=A\x1b\\" : "";
}

}  // namespace platform
