/*
 * Shows a list as a grid, moves a highlight with the arrow keys and reports the key that ended the
 * pick. The position and layout live in the kit's PickerState, not in local variables, so a later
 * call can carry on where the last one stopped. A new pick fills that state from the arguments; a
 * resumed one ignores them, except that the texts are still read from the entries passed in. Each
 * turn of the loop redraws the grid from the state, reads one key and changes the state.
 */
#include "screenkit/list_picker.h"

#include <algorithm>

#include "platform/core/keys.h"
#include "screenkit/screenkit.h"

namespace screenkit {
namespace {

using platform::CellPage;

// Slots fill downwards, then to the right: with 5 rows, slot 7 lies in row top + 2 of the second
// grid column. Slots beyond the last entry are written as blanks in the normal attribute, which
// wipes what an earlier scroll position showed there.
void drawGrid(ScreenKit& kit, std::span<const std::string> entries, const PickerState& state) {
  const int slots = state.rows * state.columns;
  for (int s = 0; s < slots; ++s) {
    const int entry = state.first + s;
    const int row = state.top + s % state.rows;
    const int column = state.left + (s / state.rows) * (state.width + state.gap);
    const int start = CellPage::indexOf(row, column);
    const bool shown = entry >= 1 && entry <= state.count;
    const int attribute =
        shown && entry == state.current ? state.highlightAttribute : state.normalAttribute;
    // An entry the array does not hold, or one shorter than W, shows blanks there.
    const std::string* text =
        shown && entry <= static_cast<int>(entries.size()) ? &entries[entry - 1] : nullptr;
    for (int k = 0; k < state.width; ++k) {
      const uint8_t character =
          text && k < static_cast<int>(text->size()) ? static_cast<uint8_t>((*text)[k]) : ' ';
      // Cells are set directly and not through putCell, so attribute 255 is written here as a
      // colour and does not keep the one on the screen.
      kit.page().setCell(start + k, {character, static_cast<uint8_t>(attribute)});
    }
  }
}

}  // namespace

void pickFromList(ScreenKit& kit, std::span<const std::string> entries, int start,
                  int& countSelected, int& key, int normalAttribute, int highlightAttribute,
                  int rows, int columns, int gap, int top, int left) {
  kit.detectDisplay();
  PickerState& state = kit.state().picker;
  // Asking to resume before any pick has been made starts a new one, since the stored state is not
  // yet valid.
  const bool resume = key == kPickResume && state.valid;
  // Slots are counted as rows * columns and the first slot found by dividing by it.
  if (!resume && (rows < 1 || columns < 1)) {
    key = kPickNoGrid;
    countSelected = start;
    return;
  }
  if (!resume) {
    state.valid = true;
    state.rows = rows;
    state.columns = columns;
    state.gap = gap;
    state.top = top;
    state.left = left;
    // The first entry fixes the width for the whole pick. An empty list has width 0: nothing is
    // drawn, but keys are still read.
    state.width = entries.empty() ? 0 : static_cast<int>(entries[0].size());
    state.normalAttribute = normalAttribute & 0xFF;
    state.highlightAttribute = highlightAttribute & 0xFF;
    state.count = countSelected;
    state.current = start;
    // Pages start at 1, 1 + slots, 1 + 2 * slots and so on. With 4 rows and 3 columns, start 17
    // gives 17 - 16 % 12 = 13. So first - 1 is a multiple of the rows, and scrolling by whole
    // columns keeps it one.
    state.first = start - (start - 1) % (rows * columns);
  }

  const int slots = state.rows * state.columns;
  for (;;) {
    drawGrid(kit, entries, state);
    const platform::KeyPress pressed = kit.screen().readKey();
    if (!pressed.extended()) {
      key = pressed.ascii;
      break;
    }
    switch (pressed.scan) {
      case platform::scan::kDown:
        if (state.current < state.count) {
          ++state.current;
          // One grid column is enough, because the highlight has just moved a single entry past
          // the last slot.
          if (state.current - state.first >= slots) state.first += state.rows;
        }
        break;
      case platform::scan::kUp:
        if (state.current > 1) {
          --state.current;
          if (state.current < state.first) state.first -= state.rows;
        }
        break;
      case platform::scan::kLeft:
        // In the first grid column there is nothing further left, so the highlight jumps to entry
        // 1.
        if (state.current <= state.rows) {
          state.current = 1;
          state.first = 1;
        } else {
          state.current -= state.rows;
          if (state.current < state.first) state.first -= state.rows;
        }
        break;
      case platform::scan::kRight:
        // Where the next column is too short, the highlight lands on the last entry: with 4 rows
        // and 10 entries, entry 8 moves to 10, not 12.
        state.current = std::min(state.current + state.rows, state.count);
        if (state.current - state.first >= slots) state.first += state.rows;
        break;
      default:
        key = -static_cast<int>(pressed.scan);
        // Set here as well because the return skips the assignment after the loop; a break would
        // leave only the switch.
        countSelected = state.current;
        return;
    }
  }
  countSelected = state.current;
}

// The selected field serves both ways: it goes in as the number of entries and comes back as the
// highlighted one, just as countSelected does in the long form.
PickResult pickFromList(ScreenKit& kit, std::span<const std::string> entries,
                        const PickLayout& layout, int start, int entryKey) {
  PickResult result{entryKey, static_cast<int>(entries.size())};
  pickFromList(kit, entries, start, result.selected, result.key, layout.normalAttribute,
               layout.highlightAttribute, layout.rows, layout.columns, layout.gap, layout.top,
               layout.left);
  return result;
}

}  // namespace screenkit
