// Numeric pictures such as "###.##": where a picture's number field lies and what it shows for
// a number given as text. The text screens and the plots' graphics text both use them.
#pragma once

#include <string>
#include <string_view>

namespace numtext {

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

}  // namespace numtext
