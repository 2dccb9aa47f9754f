#include "designer/model/alignment_table.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace designer {
namespace {

using test_support::TempDir;

// Rows of ratio, a, b, g; the layout on the lines does not matter.
constexpr const char* kOrder3Rows =
    " 3  1.5  1.6  .9 \r\n"
    " 10 2.1 2.2 3.3\r\n"
    "10.5, 2.5, 2.6\r\n 4.5\r\n"
    " 12  2.7  2.8  5 \r\n";

TEST(AlignmentTable, TakesTheFirstRowNotBelowTheRatio) {
  TempDir dir;
  dir.write("TSGPP.DTA", kOrder3Rows);
  struct Case {
    float ratio;
    float rowRatio, a, b, g;
  };
  // Expected rows read off kOrder3Rows above.
  const Case cases[] = {
      {2.0f, 3, 1.5f, 1.6f, 0.9f},       // below the table: the first row
      {3.0f, 3, 1.5f, 1.6f, 0.9f},       // equal ratio: that row
      {10.2f, 10.5f, 2.5f, 2.6f, 4.5f},  // between rows: the one above
      {12.0f, 12, 2.7f, 2.8f, 5},
  };
  for (const Case& c : cases) {
    auto row = lookUpAlignment(AlignmentTable::kTsgpp, c.ratio, dir.path(), platform::hostFiles());
    EXPECT_TRUE(row.ok()) << c.ratio << ": " << (row.ok() ? "" : row.error());
    if (!row.ok()) continue;
    EXPECT_EQ(row.value().ratio, c.rowRatio) << c.ratio;
    EXPECT_EQ(row.value().a, c.a) << c.ratio;
    EXPECT_EQ(row.value().b, c.b) << c.ratio;
    EXPECT_EQ(row.value().g, c.g) << c.ratio;
  }
}

TEST(AlignmentTable, FourthOrderRowsHoldFiveValues) {
  TempDir dir;
  dir.write("FSGP.DTA", " 3 1 2 3 4\r\n 3.5 5 6 7 8\r\n");
  auto row = lookUpAlignment(AlignmentTable::kFsgp, 3.2f, dir.path(), platform::hostFiles());
  ASSERT_TRUE(row.ok()) << row.error();
  EXPECT_EQ(row.value().ratio, 3.5f);
  EXPECT_EQ(row.value().a, 5);
  EXPECT_EQ(row.value().b, 6);
  EXPECT_EQ(row.value().c, 7);
  EXPECT_EQ(row.value().g, 8);
}

TEST(AlignmentTable, TheFiftyNinthRowStandsAboveTheTable) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 61; ++i)
    text += std::to_string(3 + i * 0.5) + " 1 1 " + std::to_string(i + 1) + "\r\n";
  dir.write("TSGPN.DTA", text);
  // Rows 60 and 61 would match 32.5 but only 59 rows are read; nothing after them is touched.
  // Row 59 has the ratio 3 + 58 x 0.5 = 32 and its row number as g.
  auto row = lookUpAlignment(AlignmentTable::kTsgpn, 32.5f, dir.path(), platform::hostFiles());
  ASSERT_TRUE(row.ok()) << row.error();
  EXPECT_EQ(row.value().ratio, 32.0f);
  EXPECT_EQ(row.value().g, 59);
}

TEST(AlignmentTable, ReportsFilesThatCannotBeUsed) {
  TempDir dir;
  dir.write("FSGP.DTA", " 3 1 2 3 4\r\n 3.5 5 6");       // ends inside row 2
  dir.write("TSGPN.DTA", " 3 1 2 3\r\n 3.5 1 x 3\r\n");  // text where a number belongs
  dir.write("TSGPP.DTA", " 3 1 2 3\r\n 3.5 1 2 3\r\n");  // ends before a row >= 10
  struct Case {
    AlignmentTable table;
    float ratio;
    const char* message;
  };
  const Case cases[] = {
      {AlignmentTable::kFsgp, 10,
       "FSGP.DTA: the file ends in row 2, before a row with a ratio of at least 10"},
      {AlignmentTable::kTsgpn, 10, "TSGPN.DTA: row 2: item 7: expected a number, found \"x\""},
      {AlignmentTable::kTsgpp, 10,
       "TSGPP.DTA: the file ends in row 3, before a row with a ratio of at least 10"},
  };
  for (const Case& c : cases) {
    auto row = lookUpAlignment(c.table, c.ratio, dir.path(), platform::hostFiles());
    if (row.ok())
      ADD_FAILURE() << c.message << ": accepted";
    else
      EXPECT_EQ(row.error(), c.message);
  }
  // The short files still serve ratios their rows reach.
  EXPECT_TRUE(
      lookUpAlignment(AlignmentTable::kTsgpp, 3.2f, dir.path(), platform::hostFiles()).ok());

  TempDir empty;
  auto missing = lookUpAlignment(AlignmentTable::kTsgpp, 10, empty.path(), platform::hostFiles());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            (empty.path() / "TSGPP.DTA").string() + ": cannot open (No such file or directory)");
  std::filesystem::create_directory(empty.path() / "FSGP.DTA");
  auto directory = lookUpAlignment(AlignmentTable::kFsgp, 10, empty.path(), platform::hostFiles());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error(),
            (empty.path() / "FSGP.DTA").string() + ": cannot read (Is a directory)");
}

// A damaged table (zeros, a negative value) is refused with its file and row named rather than
// giving components of no meaning.
TEST(AlignmentTable, RowsWithValuesThatAreNotAboveZeroAreRefused) {
  struct Case {
    AlignmentTable table;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {AlignmentTable::kTsgpp, " 0 0 0 0\r\n 0 0 0 0\r\n",
       "TSGPP.DTA: row 1: the ratio is 0, where only a number above zero belongs"},
      {AlignmentTable::kTsgpp, " 3 1 2 3\r\n 3.5 1 2 3\r\n 4 1 0 3\r\n 12 1 2 3\r\n",
       "TSGPP.DTA: row 3: b is 0, where only a number above zero belongs"},
      {AlignmentTable::kTsgpn, " 3 1 2 -3\r\n",
       "TSGPN.DTA: row 1: g is -3, where only a number above zero belongs"},
      {AlignmentTable::kTsgpn, " 3 -0 2 3\r\n",
       "TSGPN.DTA: row 1: a is 0, where only a number above zero belongs"},
      {AlignmentTable::kFsgp, " 3 1 2 3 4\r\n 4 1 2 0 4\r\n",
       "FSGP.DTA: row 2: c is 0, where only a number above zero belongs"},
      {AlignmentTable::kFsgp, " 3 1 2 3 4\r\n 4 1 2 3 -1E-30\r\n",
       "FSGP.DTA: row 2: g is -1E-30, where only a number above zero belongs"},
      // above zero as written, but 0 once held as a single
      {AlignmentTable::kTsgpp, " 3 1E-50 2 3\r\n",
       "TSGPP.DTA: row 1: a is 0, where only a number above zero belongs"},
      {AlignmentTable::kFsgp, " 3 1 2 -1D-60 4\r\n",
       "FSGP.DTA: row 1: c is 0, where only a number above zero belongs"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write(std::string(tableFileName(c.table)), c.text);
    auto row = lookUpAlignment(c.table, 10, dir.path(), platform::hostFiles());
    if (row.ok())
      ADD_FAILURE() << c.message << ": accepted";
    else
      EXPECT_EQ(row.error(), c.message);
  }
}

}  // namespace
}  // namespace designer
