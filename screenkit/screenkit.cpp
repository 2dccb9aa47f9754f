/*
 * Carries out the toolkit's text, box and rectangle output as writes to single cells of the page,
 * whose index CellPage computes from row and column. Text, frames and blanks go through putCell,
 * which can keep the colour on the screen; paintRect goes through putAttribute, which cannot. The
 * writing operations that take a position or the cursor first make sure the display has been
 * detected, and the result stays in the shared ScreenState. toPrintableAscii stands apart and
 * works on a string only.
 */
#include "screenkit/screenkit.h"

#include <algorithm>

namespace screenkit {

using platform::CellPage;

// Only the low byte of the style counts, so 257 is the same as 1. The codes are code page 437 line
// characters: 1 is all single, 2 all double, 3 has double horizontals with single verticals, and 4
// the reverse.
BoxPieces boxPiecesOf(int style) {
  switch (style & 0xFF) {
    case 1:
      return {196, 179, 218, 191, 192, 217};
    case 2:
      return {205, 186, 201, 187, 200, 188};
    case 3:
      return {205, 179, 213, 184, 212, 190};
    case 4:
      return {196, 186, 214, 183, 211, 189};
    default: {
      const auto piece = static_cast<uint8_t>(style & 0xFF);
      return {piece, piece, piece, piece, piece, piece};
    }
  }
}

platform::AdapterClass ScreenKit::detectDisplay() {
  // Class 0 means "not asked yet", so the screen is queried once and the values derived below stay
  // in step with the stored class.
  if (state_.displayClass != 0) return state_.displayClass;
  const platform::AdapterClass found = screen_.adapterClass();
  state_.displayClass = found;
  namespace a = platform::adapter;
  const bool monochromePort = found == a::kMonochrome || found == a::kHercules ||
                              found == a::kEgaMono || found == a::kVgaMono;
  state_.videoSegment = monochromePort ? 0xB000 : 0xB800;
  state_.retraceWait = found == a::kCga;
  return found;
}

// The attribute is cut to its low byte before the comparison, so -1 keeps the screen's colours
// just as 255 does.
void ScreenKit::putCell(int index, uint8_t character, int attribute) {
  if ((attribute & 0xFF) == kKeepAttribute)
    page().setCharacter(index, character);
  else
    page().setCell(index, {character, static_cast<uint8_t>(attribute & 0xFF)});
}

void ScreenKit::putCharacter(int index, uint8_t character) {
  page().setCharacter(index, character);
}

void ScreenKit::putAttribute(int index, int attribute) {
  page().setAttribute(index, static_cast<uint8_t>(attribute & 0xFF));
}

void ScreenKit::writeText(std::string_view text, int row, int column, int attribute) {
  ensureDetected();
  const int start = CellPage::indexOf(row, column);
  for (std::size_t k = 0; k < text.size(); ++k)
    putCell(start + static_cast<int>(k), static_cast<uint8_t>(text[k]), attribute);
}

void ScreenKit::writeTextAtCursor(std::string_view text, int attribute) {
  writeText(text, page().cursorRow, page().cursorColumn, attribute);
}

// Takes the same window of characters from each element. With firstCharacter 3 and width 4,
// "HELLO" gives "LLO" and one pad character; a firstCharacter of 0 or less puts pad characters in
// front of the text.
void ScreenKit::writeTextLines(std::span<const std::string> elements, int count, int firstCharacter,
                               int width, int attribute) {
  ensureDetected();
  // Never past the end of the array, whatever count says.
  const int rows = std::min({count, 255, static_cast<int>(elements.size())});
  const int start = CellPage::indexOf(page().cursorRow, page().cursorColumn);
  // A count of 0 or below, or an empty array, makes rows less than 1 and writes nothing.
  for (int i = 0; i < rows; ++i) {
    const std::string& element = elements[static_cast<std::size_t>(i)];
    const int rowStart = start + i * CellPage::kColumns;
    for (int k = 0; k < width; ++k) {
      // Computed in long long so that a very large or very small firstCharacter cannot overflow
      // int before the range test.
      const long long source = static_cast<long long>(firstCharacter) - 1 + k;
      const bool inside = source >= 0 && source < static_cast<long long>(element.size());
      const uint8_t character =
          inside ? static_cast<uint8_t>(element[static_cast<std::size_t>(source)])
                 : state_.padCharacter;
      putCell(rowStart + k, character, attribute);
    }
  }
}

void ScreenKit::drawBox(int top, int left, int bottom, int right, int style, int attribute) {
  ensureDetected();
  const BoxPieces pieces = boxPiecesOf(style);
  state_.boxPieces = pieces;
  const auto rowOfPieces = [&](int row, uint8_t leftPiece, uint8_t rightPiece) {
    const int start = CellPage::indexOf(row, left);
    putCell(start, leftPiece, attribute);
    // Fills the cells strictly between the corners: left 10 and right 15 give k from 1 to 4,
    // columns 11 to 14.
    for (int k = 1; k <= right - left - 1; ++k) putCell(start + k, pieces.horizontal, attribute);
    putCell(CellPage::indexOf(row, right), rightPiece, attribute);
  };
  rowOfPieces(top, pieces.topLeft, pieces.topRight);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    putCell(CellPage::indexOf(row, left), pieces.vertical, attribute);
    putCell(CellPage::indexOf(row, right), pieces.vertical, attribute);
  }
  rowOfPieces(bottom, pieces.bottomLeft, pieces.bottomRight);
}

// Because it writes through putCell, attribute 255 blanks the characters and leaves the colours. A
// rectangle whose bottom lies above its top, or right before its left, writes nothing.
void ScreenKit::clearRect(int top, int left, int bottom, int right, int attribute) {
  ensureDetected();
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      putCell(CellPage::indexOf(row, column), ' ', attribute);
}

void ScreenKit::paintRect(int top, int left, int bottom, int right, int attribute) {
  ensureDetected();
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      putAttribute(CellPage::indexOf(row, column), attribute);
}

// The caller sets the length by sizing the string beforehand; an empty one reads nothing.
void ScreenKit::readScreenText(int row, int column, std::string& destination) {
  const int start = CellPage::indexOf(row, column);
  for (std::size_t k = 0; k < destination.size(); ++k)
    destination[k] = static_cast<char>(page().cell(start + static_cast<int>(k)).character);
}

void ScreenKit::waitTicks(int n) {
  // The tick count is read afresh for each wait. The first wait may begin in the middle of a tick,
  // which is why the total can fall short of n full ticks.
  for (int i = 0; i < n; ++i) screen_.waitForTickChange(screen_.ticks());
}

void toPrintableAscii(std::string& text) {
  for (char& c : text) {
    // Where char is signed, codes from 128 up are negative, so the ranges below must be tested on
    // the unsigned value. Each byte is replaced by one byte, so the text keeps its length and
    // column alignment.
    const auto code = static_cast<uint8_t>(c);
    if (code < 128) continue;
    if ((code >= 176 && code <= 179) || code == 186 || (code >= 219 && code <= 222))
      c = '|';
    else if (code == 196)
      c = '-';
    else if (code == 205 || code == 240)
      c = '=';
    else
      c = '+';
  }
}

}  // namespace screenkit
