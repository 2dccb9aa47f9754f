/*
 * Holds the schematic drawings as UTF-8 text and converts them into fixed-width lines for the
 * screen. The position in the table is the only link between a drawing and its number: callers
 * compute indexes from the figure number, so a single line must be neither added nor removed. The
 * conversion runs through the table in order, turns the box-drawing characters into single
 * code-page bytes, then pads, and yields one output line per table line even when a conversion
 * fails.
 */
#include "designer/ui/schematic_figures.h"

#include <array>
#include <string_view>

#include "platform/core/cp437.h"

namespace designer {
namespace {

// As drawn, in UTF-8; start-up turns them into the screen's code page.
constexpr std::array<std::string_view, kSchematicFigureLines> kFigureText = {
    // Figure 1
    "────── L1 ─────────┐",
    "                   │+",
    "LP                 Rw",
    "                   │-",
    "───────────────────┘",
    // Figure 2
    "────── C1 ─────────┐",
    "                   │+",
    "HP                 Rt",
    "                   │-",
    "───────────────────┘",
    // Figure 3
    "───── L2 ────┬───────┐",
    "             │       │+",
    "LP          C1       Rw",
    "             │       │-",
    "─────────────┴───────┘",
    // Figure 4
    "───── C2 ────┬───────┐ ",
    "             │       │-",
    "HP          L1       Rt",
    "             │       │+",
    "─────────────┴───────┘",
    // Figure 5
    "─── L3 ───┬──── L1 ────────┐",
    "          │                │",
    "LP       C2                Rw",
    "          │                │",
    "──────────┴────────────────┘",
    // Figure 6
    "─── C3 ───┬──── C1 ────────┐",
    "          │                │",
    " HP      L2                Rt",
    "          │                │",
    "──────────┴────────────────┘",
    // Figure 7
    "───── L4 ─┬──── L2 ──┬───────┐ ",
    "          │          │       │+",
    "LP       C3         C1       Rw",
    "          │          │       │-",
    "──────────┴──────────┴───────┘",
    // Figure 8
    "───── C4 ─┬──── C2 ──┬───────┐ ",
    "          │          │       │+",
    "HP       L3         L1       Rt",
    "          │          │       │-",
    "──────────┴──────────┴───────┘",
    // Figure 9
    "────── L11 ────────┐",
    "                   │+",
    "LP                 Rw",
    "                   │-",
    "───────────────────┘",
    // Figure 10
    "────── C31 ────────┐",
    "                   │+",
    "HP                 Rt",
    "                   │-",
    "───────────────────┘",
    // Figure 11
    "─── L22 ──── C21 ─── Ra ──────┐",
    "                              │+",
    "BP                            Rm",
    "                              │-",
    "──────────────────────────────┘",
    // Figure 12
    "──── L12 ────┬───────┐",
    "             │       │+",
    "LP          C11      Rw",
    "             │       │-",
    "─────────────┴───────┘",
    // Figure 13
    "──── C32 ────┬───────┐ ",
    "             │       │+",
    "HP          L31      Rt",
    "             │       │-",
    "─────────────┴───────┘",
    // Figure 14
    "──── C24 ────┬───── L22 ────┬──Ra───┐ ",
    "             │              │       │-",
    "BP          L23            C21      Rm",
    "             │              │       │+",
    "─────────────┴──────────────┴───────┘",
    // Figure 15
    "─── L13 ──┬─── L11 ────────┐",
    "          │                │+",
    "LP       C12               Rw",
    "          │                │-",
    "──────────┴────────────────┘",
    // Figure 16
    "─── C33 ──┬─── C31 ────────┐",
    "          │                │+",
    "HP       L32               Rt",
    "          │                │-",
    "──────────┴────────────────┘",
    // Figure 17
    "─── L26 ──┬── L24 ─── C23 ──┬── C21 ────┐",
    "          │                 │           Ra",
    "BP       C25               L22          │",
    "          │                 │           Rm",
    "──────────┴─────────────────┴───────────┘",
    // Figure 18
    "─── L14 ──┬── L12 ───┬───────┐",
    "          │          │       │+",
    "LP       C13        C11      Rw",
    "          │          │       │-",
    "──────────┴──────────┴───────┘",
    // Figure 19
    "─── C34 ──┬── C32 ───┬───────┐",
    "          │          │       │+",
    "HP       L33        L31      Rt",
    "          │          │       │-",
    "──────────┴──────────┴───────┘",
    // Figure 20
    "── C28 ─┬─ C26 ─┬─ L24 ─┬─ L22 ─┬───────┐",
    "        │       │       │       │       Ra",
    "BP     L27     L25     C23     C21      │+",
    "        │       │       │       │       Rm",
    "────────┴───────┴───────┴───────┴───────┘-",
    // Figure 21
    "── C24 ─── L23 ────┬──────┬──────────┐ ",
    "                   │      │          Ra",
    "BP(T)             L22    C21         │- ",
    "                   │      │          Rm",
    "───────────────────┴──────┴──────────┘+ ",
    // Figure 22
    "── L26 ─── C25 ───┬──────┬── L22 ─── C21 ────┐ ",
    "                  │      │                   Ra",
    "BP(T)            L24    C23                  │ ",
    "                  │      │                   Rm",
    "──────────────────┴──────┴───────────────────┘ ",
    // Figure 23
    "── C28 ── L27 ──┬─────┬── L24 ── C23 ──┬──────┬────┐ ",
    "                │     │                │      │    Ra",
    "BP(T)          C26   L25              L22    C21   │+ ",
    "                │     │                │      │    Rm",
    "────────────────┴─────┴────────────────┴──────┴────┘- ",
};

}  // namespace

// Figure 21, for example, has its five lines at indexes 100 to 104. The table's array size is
// fixed by kSchematicFigureLines: too many entries fail to compile, but too few compile and leave
// empty texts at the end, which come out here as blank lines. The result is a new vector owned by
// the caller; start-up stores it in the designer, and the view calls again if the stored one has
// the wrong size.
std::vector<std::string> readSchematicFigures() {
  std::vector<std::string> figures;
  figures.reserve(kFigureText.size());
  for (std::string_view text : kFigureText) {
    // Every character of the table has a code-page glyph: a failure is a typo in the table.
    auto line = platform::utf8ToCp437(text);
    // A failed conversion gives an empty text, which the padding turns into 55 blanks. Skipping
    // the line instead would move the later figures up by one and make the view cut its drawings
    // at the wrong place.
    std::string padded = line ? line.value() : std::string();
    // Padding has to follow the conversion, because sizes count bytes. The first line of figure 1
    // has 20 characters but 52 bytes in UTF-8, as each of its 16 box-drawing characters takes
    // three; padded before the conversion, it would end up 23 columns wide instead of 55. A
    // converted line longer than 55 characters would be cut here.
    padded.resize(kSchematicFigureWidth, ' ');
    figures.push_back(std::move(padded));
  }
  return figures;
}

}  // namespace designer
