// Choosing one entry of a list of equal-width texts laid out in columns: the arrows move the
// highlight (the grid scrolls a column at a time), any other key ends the pick.
#pragma once

#include <span>
#include <string>

namespace screenkit {

class ScreenKit;

constexpr int kPickNew = 0;     // key on entry: a new pick (what the file browser passes)
constexpr int kPickResume = 3;  // key on entry: continue the previous pick
// Key on return when the grid has no slot (rows or columns below 1): nothing was drawn and no
// key was read. It lies outside every key a pick can end with (-255..255).
constexpr int kPickNoGrid = -1000;

// The last pick, kept for resuming it.
struct PickerState {
  bool valid = false;
  int rows = 0;     // entries per grid column (R)
  int columns = 0;  // grid columns on the screen (C)
  int gap = 0;      // cells between two grid columns (G)
  int top = 0;
  int left = 0;
  int width = 0;  // W, the length of entry 1
  int normalAttribute = 0;
  int highlightAttribute = 0;
  int count = 0;    // n
  int current = 0;  // highlighted entry, from 1
  int first = 0;    // entry in the grid's first slot, from 1
};

// entries[0] is entry 1; every entry shows its first W characters, W the length of entry 1.
//   start:         the entry highlighted first, 1..n;
//   countSelected: in the number of entries n; out the highlighted entry at the end;
//   key:           in kPickResume to continue the previous pick (its layout, entries and
//                  attributes), anything else for a new one; out the key that ended the pick:
//                  a character code (13 Enter, 27 Esc ...) or minus the scan code of an extended
//                  key other than the arrows (-71 Home, -73 PgUp, -59 F1 ...).
// Slot s lies at row top + s mod R, column left + (s div R) * (W + G); the gap cells are never
// written. The cursor is not moved.
// A grid of no slots (rows or columns below 1) is refused: key becomes kPickNoGrid and
// countSelected the start, and the state of the previous pick is kept for a later resume.
void pickFromList(ScreenKit& kit, std::span<const std::string> entries, int start,
                  int& countSelected, int& key, int normalAttribute, int highlightAttribute,
                  int rows, int columns, int gap, int top, int left);

// The grid and its colours by name, so that a call site cannot swap two of the integers of the
// long form above.
struct PickLayout {
  int rows;     // entries per grid column (R)
  int columns;  // grid columns on the screen (C)
  int gap;      // cells between two grid columns (G)
  int top;      // row of the first slot
  int left;     // column of the first slot
  int normalAttribute;
  int highlightAttribute;
};

// How a pick ended: the key (as the long form's key argument) and the highlighted entry.
struct PickResult {
  int key;
  int selected;
  bool operator==(const PickResult&) const = default;
};

// The long form over all of `entries` (n = entries.size()); `entryKey` is kPickNew or
// kPickResume.
PickResult pickFromList(ScreenKit& kit, std::span<const std::string> entries,
                        const PickLayout& layout, int start, int entryKey = kPickNew);

}  // namespace screenkit
