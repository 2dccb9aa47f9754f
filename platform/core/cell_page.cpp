/*
 * Checks each single-cell access against the page's bounds, so callers may pass positions beyond
 * its edges.
 */
#include "platform/core/cell_page.h"

namespace platform {

Cell CellPage::cell(int index) const {
  if (index < 0 || index >= kCells) return Cell{};
  return cells_[index];
}

void CellPage::setCell(int index, Cell value) {
  if (index >= 0 && index < kCells) cells_[index] = value;
}

void CellPage::setCharacter(int index, uint8_t character) {
  // The attribute stays, so text can change without its colours.
  if (index >= 0 && index < kCells) cells_[index].character = character;
}

void CellPage::setAttribute(int index, uint8_t attribute) {
  if (index >= 0 && index < kCells) cells_[index].attribute = attribute;
}

void CellPage::fill(Cell value) {
  cells_.fill(value);
}

std::string CellPage::rowText(int row) const {
  std::string text;
  text.reserve(kColumns);
  // Columns count from 1, as indexOf expects; row 0 or 26 gives 80 blanks, since cell() answers
  // for outside positions.
  for (int column = 1; column <= kColumns; ++column)
    text += static_cast<char>(cell(row, column).character);
  return text;
}

}  // namespace platform
