// The 80 x 25 text page: the single truth of what the text screen shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

struct Cell {
  uint8_t character = ' ';  // code page 437
  uint8_t attribute = 7;    // background * 16 + foreground, +128 blinking
  bool operator==(const Cell&) const = default;
};

// Scan lines of the text cursor, as the BIOS sets them; hidden when start > end or start >= 32.
struct CursorShape {
  uint8_t startLine = 6;
  uint8_t endLine = 7;
  bool visible() const { return startLine <= endLine && startLine < 32; }
  bool operator==(const CursorShape&) const = default;
};

class CellPage {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kCells = kRows * kColumns;

  // Cell number of (row, column), both counted from 1; text past column 80 runs on to the next row.
  static constexpr int indexOf(int row, int column) { return (row - 1) * kColumns + (column - 1); }

  // Cells outside the page read as a blank and take no writes: a position beyond the page lies
  // outside the screen.
  Cell cell(int index) const;
  Cell cell(int row, int column) const { return cell(indexOf(row, column)); }
  void setCell(int index, Cell value);
  void setCharacter(int index, uint8_t character);
  void setAttribute(int index, uint8_t attribute);

  void fill(Cell value);
  const std::array<Cell, kCells>& cells() const { return cells_; }
  // The 80 characters of a row as CP437 bytes.
  std::string rowText(int row) const;

  int cursorRow = 1;     // 1..25
  int cursorColumn = 1;  // 1..80
  CursorShape cursorShape;

 private:
  std::array<Cell, kCells> cells_{};
};

}  // namespace platform
