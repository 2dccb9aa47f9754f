// Numbers as the headless commands print them for the shell and for other programs: '.' as the
// point, and the columns of their tables.
#pragma once

#include <cstddef>
#include <string>

namespace numtext {

// `decimals` places after the point; a value that rounds to zero has no minus sign.
std::string fixedText(double value, int decimals);
// Up to `digits` significant digits, with an exponent only for magnitudes far from 1 (%g).
std::string significantText(double value, int digits = 6);

// `text` with blanks before it (right-aligned) or after it (left-aligned) up to `width`
// characters, a UTF-8 sequence counting as one; longer text stays whole.
std::string rightAligned(std::string text, std::size_t width);
std::string leftAligned(std::string text, std::size_t width);

}  // namespace numtext
