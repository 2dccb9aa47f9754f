#include "numtext/number_text.h"

#include <gtest/gtest.h>

namespace numtext {
namespace {

// The digits of each case were checked against number_text_cases.py beside this file (the value
// as a 32-bit float at 7 significant digits); the form (".5" without its zero, exponent form for
// the very small and the very large) is the text form's rule, " .7" and " 1.5E-03" its examples.
TEST(FormatNumber, TextForms) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.5f, " .5 "},
      {-1, "-1 "},
      {0, " 0 "},
      {89, " 89 "},
      {0.7f, " .7 "},
      {1.5f, " 1.5 "},
      {0.00127324f, " 1.27324E-03 "},
      {1.9894e-5f, " 1.9894E-05 "},
      {0.0125f, " .0125 "},
      {1234567, " 1234567 "},
      {12345678, " 1.234568E+07 "},
      {1e7f, " 1E+07 "},
      {-2.345f, "-2.345 "},
      {9.778f, " 9.778 "},
      {0.1f, " .1 "},
      {100, " 100 "},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

TEST(FormatNumber, IntegersAndScreenForm) {
  EXPECT_EQ(formatInteger(2), " 2 ");
  EXPECT_EQ(formatInteger(-1), "-1 ");
  EXPECT_EQ(formatInteger(2000), " 2000 ");
  EXPECT_EQ(screenNumber(90), " 90");
  EXPECT_EQ(screenNumber(600), " 600");
}

TEST(AppendZoned, PrintZones) {
  std::string line = formatNumber(0.7f);
  appendZoned(line, formatInteger(4));
  // The zone example of the model file: a blank, ".7", twelve blanks, "4" and a blank.
  EXPECT_EQ(line, " .7" + std::string(12, ' ') + "4 ");
  EXPECT_EQ(line.size(), 17u);

  line = formatNumber(89);
  appendZoned(line, formatNumber(0));
  appendZoned(line, formatInteger(0));
  EXPECT_EQ(line.substr(1, 2), "89");
  EXPECT_EQ(line[15], '0');
  EXPECT_EQ(line[29], '0');
  EXPECT_EQ(line.size(), 31u);

  // An item of exactly 14 characters pushes the next one to the third zone's start.
  line = std::string(14, 'x');
  appendZoned(line, "y");
  EXPECT_EQ(line.size(), 29u);
}

TEST(LeadingNumber, FieldTexts) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"  12.25", 12.25}, {"2A", 2},    {"", 0},     {"abc", 0}, {"-3e2x", -300},
               {"8A  ", 8},        {"1.4", 1.4}, {".5", 0.5}, {"1E", 1},  {"+7", 7}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(3.5), 4);
  EXPECT_EQ(roundHalfEven(-2.5), -2);
}

TEST(ItemReader, NumbersStringsAndSeparators) {
  ItemReader reader(
      " 2 \r\n .7             4 \r\nY\r\n 89            0             0 \r\n"
      "\r\nA driver, with comma\r\n\"quoted, text\"\r\n");
  EXPECT_EQ(reader.readInteger().value(), 2);
  EXPECT_FLOAT_EQ(reader.readNumber().value(), 0.7);
  EXPECT_EQ(reader.readInteger().value(), 4);
  EXPECT_EQ(reader.readString(), "Y");
  EXPECT_DOUBLE_EQ(reader.readNumber().value(), 89);
  EXPECT_DOUBLE_EQ(reader.readNumber().value(), 0);
  EXPECT_EQ(reader.readInteger().value(), 0);
  EXPECT_EQ(reader.readString(), "");  // an empty line is an empty string
  EXPECT_EQ(reader.readString(), "A driver");
  EXPECT_EQ(reader.readString(), "with comma");
  EXPECT_EQ(reader.readString(), "quoted, text");
  EXPECT_TRUE(reader.atEnd());
}

TEST(ItemReader, LineFeedOnlyAndErrors) {
  ItemReader lf(" 1 \n 2.5 \nN\n");
  EXPECT_EQ(lf.readInteger().value(), 1);
  EXPECT_DOUBLE_EQ(lf.readNumber().value(), 2.5);
  EXPECT_EQ(lf.readString(), "N");
  EXPECT_TRUE(lf.atEnd());

  ItemReader bad(" 1 2 abc ");
  ASSERT_TRUE(bad.readNumber());
  ASSERT_TRUE(bad.readNumber());
  auto third = bad.readNumber();
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error(), "item 3: expected a number, found \"abc\"");

  ItemReader empty("  \r\n");
  auto none = empty.readNumber();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "item 1: the file ends where a number belongs");

  ItemReader garbage(std::string_view("\x01\xff\x02", 3));
  auto g = garbage.readNumber();
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error(), "item 1: expected a number, found \"\\x01\\xFF\\x02\"");

  ItemReader big(" 40000 1e39 inf ");
  EXPECT_FALSE(big.readInteger());
  EXPECT_FALSE(big.readNumber());
  EXPECT_FALSE(big.readNumber());
}

// Bytes from outside as messages show them: nothing that acts on a terminal or breaks a line
// gets through, nothing runs on without end, and a plain name stays as it was typed.
TEST(ShownText, OutsideBytesAreQuotedAndCut) {
  const std::string longName(1100, 'a');
  const std::string cutName(kShownNameLimit, 'a');
  struct Case {
    std::string what, text, quoted, name, message;
  } cases[] = {
      {"plain", "XFILES\\TWOWAY.MOD", "\"XFILES\\TWOWAY.MOD\"", "XFILES\\TWOWAY.MOD",
       "XFILES\\TWOWAY.MOD"},
      {"line feed", "a\nb", "\"a\\x0Ab\"", "\"a\\x0Ab\"", "a\\x0Ab"},
      {"carriage return", "a\rb", "\"a\\x0Db\"", "\"a\\x0Db\"", "a\\x0Db"},
      {"escape sequence", "\x1b[2Jx", "\"\\x1B[2Jx\"", "\"\\x1B[2Jx\"", "\\x1B[2Jx"},
      {"DEL and a C1 control", "\x7f\xc2\x9b", "\"\\x7F\\xC2\\x9B\"", "\"\\x7F\\xC2\\x9B\"",
       "\\x7F\\xC2\\x9B"},
      {"double quote", "a\"b", "\"a\\x22b\"", "\"a\\x22b\"", "a\"b"},
      {"NUL", std::string("a\0b", 3), "\"a\\x00b\"", "\"a\\x00b\"", "a\\x00b"},
      {"empty", "", "\"\"", "", ""},
      {"UTF-8", "J\xc3\xbcrgen \xe2\x94\x80", "\"J\\xC3\\xBCrgen \\xE2\\x94\\x80\"",
       "J\xc3\xbcrgen \xe2\x94\x80", "J\xc3\xbcrgen \xe2\x94\x80"},
      {"UTF-8 that reorders text",
       "a\xe2\x80\xae"
       "b",
       "\"a\\xE2\\x80\\xAEb\"", "\"a\\xE2\\x80\\xAEb\"", "a\\xE2\\x80\\xAEb"},
      {"broken and overlong UTF-8", "\xc3(\xc0\xaf", "\"\\xC3(\\xC0\\xAF\"", "\"\\xC3(\\xC0\\xAF\"",
       "\\xC3(\\xC0\\xAF"},
      {"UTF-8 beside a control", "\xc3\xbc\n", "\"\\xC3\\xBC\\x0A\"", "\"\xc3\xbc\\x0A\"",
       "\xc3\xbc\\x0A"},
      {"long", longName, "\"" + std::string(24, 'a') + "...\"",
       "\"" + std::string(kQuotedNameLimit, 'a') + "...\"",
       std::string(kShownMessageLimit, 'a') + "..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quotedItem(c.text), c.quoted) << c.what;
    EXPECT_EQ(shownName(c.text), c.name) << c.what;
    EXPECT_EQ(shownMessage(c.text), c.message) << c.what;
  }
  EXPECT_EQ(shownName(cutName), cutName) << "the longest plain name";
  EXPECT_EQ(quotedItem("abcdef", 3), "\"abc...\"");
  EXPECT_EQ(shownName(cutName + "\n"), "\"" + std::string(kQuotedNameLimit, 'a') + "...\"");
  const std::string huge(100000, '\x1b');
  EXPECT_EQ(shownMessage(huge).size(), kShownMessageLimit * 4 + 3);
  EXPECT_EQ(shownName(huge).size(), kQuotedNameLimit * 4 + 5);
}

}  // namespace
}  // namespace numtext
