// A labelled number written straight into the screen cells through a numeric picture such as
// "C1 = ###.##  mfd". The number arrives as text and every rounding is done on that text.
#pragma once

#include <string>
#include <string_view>

namespace screenkit {

class ScreenKit;

// The numeric field of a picture.
struct NumberPicture {
  bool hasField = false;
  int fieldStart = 0;  // 0-based index of the field's first character in the picture
  int fieldWidth = 0;  // characters of the field
  int integerPositions = 0;
  int decimals = 0;
  bool point = false;
  bool separators = false;  // exactly one "," in the field
  bool dollar = false;      // "$$" or "**$" at the field start
  bool plus = false;        // "+" right before the field
  char fill = ' ';          // "*" after "**"
};

// Field characters: "#" digit position, "." the point (it also starts a field), "," inside the
// field, "$$" or "**" (optionally "**$") at its start, a "+" right before it. The field ends
// before the first character that cannot continue it; a second "." ends it too.
NumberPicture parseNumberPicture(std::string_view picture);

// The text the field shows for a value text (sign position, digits with at most one ".", an
// optional exponent "E"/"D" with sign and digits): rounded half away from zero to the picture's
// decimals by the first dropped digit, then padded with the fill character to the field width.
// It is longer than the field when the number does not fit: digits are never dropped.
std::string numberFieldText(std::string_view value, const NumberPicture& picture);

// Writes the picture at (row, column): its literal text in textAttribute, the field in
// numberAttribute (255 keeps the screen's attributes); a number wider than the field runs on
// to the left over the cells before it. A picture without a field writes nothing. There is one
// display page: every page number, -1 (the active page) included, writes to it.
void writeNumber(ScreenKit& kit, std::string_view value, std::string_view picture,
                 int textAttribute, int numberAttribute, int page, int row, int column);

}  // namespace screenkit
