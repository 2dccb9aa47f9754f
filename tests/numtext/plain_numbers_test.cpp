#include "numtext/plain_numbers.h"

#include <gtest/gtest.h>

namespace numtext {
namespace {

TEST(PlainNumbers, FixedAndSignificantText) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {fixedText(90.12345, 4), "90.1235"},
      {fixedText(-1.26, 1), "-1.3"},
      {fixedText(-0.00004, 4), "0.0000"},  // rounds to zero: no minus sign
      {fixedText(-0.0, 2), "0.00"},
      {fixedText(12, 0), "12"},
      {significantText(0.00127324), "0.00127324"},
      {significantText(1234567.0), "1.23457e+06"},
      {significantText(1E-7), "1e-07"},
      {significantText(3.14159265, 7), "3.141593"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Blanks up to the width in characters, a UTF-8 sequence one of them; longer text stays whole.
TEST(PlainNumbers, AlignedCountsCharactersNotBytes) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {rightAligned("1.5", 6), "   1.5"},    {leftAligned("1.5", 6), "1.5   "},
      {rightAligned("47 µF", 7), "  47 µF"}, {leftAligned("47 µF", 7), "47 µF  "},
      {rightAligned("123456", 3), "123456"}, {leftAligned("123456", 3), "123456"},
      {rightAligned("", 2), "  "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace numtext
