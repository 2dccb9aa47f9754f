#include "screenkit/number_output.h"

#include <gtest/gtest.h>

#include <string>

#include "kit_rig.h"

namespace screenkit {
namespace {

using platform::CellPage;
using testing::KitRig;

constexpr int kRow = 4, kColumn = 3;

// Row kRow from column 1 to two cells past the picture, on a page of dots.
std::string written(std::string_view value, std::string_view picture) {
  KitRig rig;
  rig.kit.page().fill({'.', 0x07});
  writeNumber(rig.kit, value, picture, 0x1F, 0x4E, -1, kRow, kColumn);
  return rig.kit.page().rowText(kRow).substr(0, kColumn + picture.size() + 1);
}

// Every row worked out by hand from the picture rules: the value's decimal text is rounded half up
// (on the text, not the binary value), right-aligned in the "#" positions, with the "$$", "**",
// "+" and "," forms; "C1 = ###.##  mfd" with 6.631455 is the parts list's own line.
TEST(WriteNumber, PicturesAndRounding) {
  struct Case {
    const char* value;
    const char* picture;
    const char* cells;
  } cases[] = {
      {" 6.631455", "C1 = ###.##  mfd", "..C1 =   6.63  mfd.."},
      {" .005", "C1 = ###.##  mfd", "..C1 =   0.01  mfd.."},
      {" .004", "C1 = ###.##  mfd", "..C1 =   0.00  mfd.."},
      {" .5", "C1 = ###.##  mfd", "..C1 =   0.50  mfd.."},
      {"-2.345", "###.##", ".. -2.35.."},
      {" 2500.5", "#####", ".. 2501.."},
      {" 99999.6", "#####", ".100000.."},
      {" 9.996", "#.##", ".10.00.."},
      {" 0", "###.##", "..  0.00.."},
      {" 12", "###.##", ".. 12.00.."},
      {" 3.14159", "###", "..  3.."},
      {" .995", ".##", ".1.00.."},  // no integer position: the carry makes one
      {" .125", ".##", "...13.."},
      {" 999.95", "###.#", ".1000.0.."},  // the carry runs through every 9
      {" 1.15", "#.#", "..1.2.."},        // by the decimal text, not the binary value
      {" 7", "##.", ".. 7..."},
      {" 12.5", "R = ##.# ohm #", "..R = 12.5 ohm #.."},
      {" 1.5", "Total .## x", "..Total1.50 x.."},
      // Separators only with exactly one "," in the field.
      {" 1234567", "##,######", "..1,234,567.."},
      {" 1234.5", "##,####.#", "..  1,234.5.."},
      {" 123", "##,####", "..    123.."},
      {" 1234567", "#,###,###", "..  1234567.."},
      // "$$" adds a position and a dollar sign.
      {" 5.5", "$$##.##", "..  $5.50.."},
      {"-5.5", "$$##.##", ".. -$5.50.."},
      {" 1234", "$$##", ".$1234.."},
      // "**" fills with stars, "**$" also writes a dollar sign.
      {" 5.5", "**##.##", "..***5.50.."},
      {" 5.5", "**$##.##", "..***$5.50.."},
      {" 12345", "**#", "12345.."},
      // A "+" right before the field signs non-negative numbers.
      {" 5", "+###", "..  +5.."},
      {"-5", "+###", "..  -5.."},
      {" 0", "x+#.#", "..x+0.0.."},
      {" 5", "a+ #", "..a+ 5.."},  // not right before the field: literal
      // Exponent forms.
      {" 1.5E-03", "#.####", "..0.0015.."},
      {" 1.5E-03", "#.##", "..0.00.."},
      {" 5E-03", "#.##", "..0.01.."},
      {" 1.5E+03", "#####", ".. 1500.."},
      {" 1.234568E+07", "##########", "..  12345680.."},
      {"-2.5D-01", "##.##", "..-0.25.."},
      {" 1.27324e-03", ".#####", "...00127.."},
      // A literal-only picture leaves the screen as it was.
      {" 5", "Total: none", "..............."},
      {" 5", "", "...."},
      {" 5", "$ and * and , and +", "......................."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(written(c.value, c.picture), c.cells) << c.value << " in " << c.picture;
}

TEST(WriteNumber, AttributesOfLabelAndField) {
  KitRig rig;
  CellPage& page = rig.kit.page();
  page.fill({'.', 0x20});
  writeNumber(rig.kit, " 6.631455", "C1 = ###.##  mfd", 0x1F, 0x4E, -1, 2, 1);
  std::string attributes;
  for (int column = 1; column <= 17; ++column) attributes += char(page.cell(2, column).attribute);
  EXPECT_EQ(attributes, "\x1F\x1F\x1F\x1F\x1F\x4E\x4E\x4E\x4E\x4E\x4E\x1F\x1F\x1F\x1F\x1F\x20");

  // An overflowing number takes the number attribute over the label; 255 keeps.
  writeNumber(rig.kit, " 99999.6", "N #####", kKeepAttribute, 0x4E, -1, 3, 1);
  EXPECT_EQ(page.rowText(3).substr(0, 8), "N100000.");
  EXPECT_EQ(page.cell(3, 1).attribute, 0x20);
  EXPECT_EQ(page.cell(3, 2).attribute, 0x4E);
  writeNumber(rig.kit, " 1", "##", 0x1F, kKeepAttribute, -1, 4, 1);
  EXPECT_EQ(page.cell(4, 2), (platform::Cell{'1', 0x20}));
  EXPECT_EQ(page.cursorRow, 1);
  EXPECT_EQ(page.cursorColumn, 1);
}

}  // namespace
}  // namespace screenkit
