#include "numtext/number_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "numtext/number_text.h"

namespace numtext {
namespace {

// Fields worked out by hand: the number text (digits as in number_text_cases.py beside
// number_text_test.cpp) cut and rounded half up to the picture's decimals, right-aligned.
TEST(NumberFieldText, TakesTheProgramsNumberText) {
  struct Case {
    float value;
    const char* picture;
    const char* field;
  } cases[] = {
      {6.631455f, "###.##", "  6.63"},   {0.5f, "###.##", "  0.50"},
      {0.00127324f, "#.####", "0.0013"}, {12345678.f, "##########", "  12345680"},
      {-2.345f, "###.##", " -2.35"},
  };
  for (const auto& c : cases) {
    const std::string value = screenNumber(c.value);
    EXPECT_EQ(numberFieldText(value, parseNumberPicture(c.picture)), c.field) << value;
  }
}

// Bounds counted by hand on each picture (start from 0; integer positions include "$$", "**"
// and ",").
TEST(ParseNumberPicture, FieldBounds) {
  struct Case {
    const char* picture;
    int start, width, integers, decimals;
  } cases[] = {
      {"C1 = ###.##  mfd", 5, 6, 3, 2},
      {"##.##.", 0, 5, 2, 2},
      {"x .## y", 2, 3, 0, 2},
      {"$$#", 0, 3, 2, 0},
      {"**$#.#", 0, 6, 4, 1},
      {"+##,###", 0, 7, 6, 0},
      {"a $#", 3, 1, 1, 0},
      {"##.#,", 0, 4, 2, 1},
  };
  for (const auto& c : cases) {
    const NumberPicture p = parseNumberPicture(c.picture);
    EXPECT_TRUE(p.hasField) << c.picture;
    EXPECT_EQ(p.fieldStart, c.start) << c.picture;
    EXPECT_EQ(p.fieldWidth, c.width) << c.picture;
    EXPECT_EQ(p.integerPositions, c.integers) << c.picture;
    EXPECT_EQ(p.decimals, c.decimals) << c.picture;
  }
}

}  // namespace
}  // namespace numtext
