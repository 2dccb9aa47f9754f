/*
 * Converts between numbers or strings and their text, and makes arbitrary text fit to show in
 * messages. ItemReader moves one position through its text: a read skips leading blanks, takes an
 * item, counts it and steps over one separator, so the order of the calls must follow the order of
 * the items. numberPrefixLength defines what a number looks like, both for leadingNumber, which
 * accepts trailing text, and for readNumber, which does not. stringItem writes strings in the form
 * readString takes, and quotedItem, shownName and shownMessage share the escaping in `escaped`.
 */
#include "numtext/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace numtext {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the decimal number at the start of `text` (sign, digits, point, exponent), 0 if none.
std::size_t numberPrefixLength(std::string_view text) {
  // Examples: "-.5E2x" gives 5, "12.5E" gives 4 as an exponent without digits is left out, and
  // "-." gives 0.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // `j` looks ahead over the exponent; `i` follows only once a digit is found there.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

double toDouble(std::string_view number) {
  // strtod needs a terminated string and does not know the exponent letter D, so "1D3" is read as
  // "1E3". Callers pass only what numberPrefixLength measured, which keeps out the "inf", "nan"
  // and hexadecimal forms strtod would accept.
  std::string copy(number);
  for (char& c : copy)
    if (c == 'D' || c == 'd') c = 'E';
  return std::strtod(copy.c_str(), nullptr);
}

bool plainByte(unsigned char c) {
  return c >= 32 && c < 127;
}

// The length of the well-formed UTF-8 sequence at `text[i]` of a character that shows as itself
// (not a C1 control, not a mark that reorders or hides text), or 0.
std::size_t printableUtf8(std::string_view text, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t c = 0;
  // C0 and C1 could only begin overlong forms and F5 upwards lies beyond the last code point, so
  // they are no lead bytes here.
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, c = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, c = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, c = lead & 0x07;
  else
    return 0;
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    c = (c << 6) | (next & 0x3F);
  }
  // Indexed by the sequence length: a smaller code point is an overlong form, such as E0 80 80.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool shows = c >= least[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) &&
                     c >= 0xA0 && !(c >= 0x200B && c <= 0x200F) && !(c >= 0x2028 && c <= 0x202E) &&
                     !(c >= 0x2066 && c <= 0x2069) && c != 0xFEFF;
  return shows ? length : 0;
}

// `text` with every byte that `keep` refuses as \\xNN (printable UTF-8 kept as it is when
// `utf8`), cut with "..." after `limit` bytes of it.
template <typename Keep>
std::string escaped(std::string_view text, std::size_t limit, bool utf8, Keep keep) {
  std::string out;
  std::size_t i = 0;
  // The limit counts bytes of the input; the output can be longer, as one refused byte becomes
  // four characters.
  while (i < text.size() && i < limit) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Multi-byte sequences are tried only for a byte that `keep` refuses. One that would cross the
    // limit is escaped byte by byte up to it, never cut in the middle and kept.
    const std::size_t length = utf8 && !keep(c) ? printableUtf8(text, i) : 0;
    if (keep(c)) {
      out += static_cast<char>(c);
      ++i;
    } else if (length != 0 && i + length <= limit) {
      out += text.substr(i, length);
      i += length;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      ++i;
    }
  }
  if (i < text.size()) out += "...";
  return out;
}

// Whether a name shows as itself: printable ASCII or UTF-8, no double quote, within the limit.
bool plainName(std::string_view name) {
  if (name.size() > kShownNameLimit) return false;
  for (std::size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // A double quote fails here and is no UTF-8 lead byte either, so it makes the name not plain.
    if (plainByte(c) && c != '"') {
      ++i;
    } else if (const std::size_t length = printableUtf8(name, i); length != 0) {
      i += length;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// Bytes from 0x7F up are escaped even where they form valid UTF-8. An inner double quote becomes
// \x22, so the closing one is unambiguous.
std::string quotedItem(std::string_view item, std::size_t limit) {
  return "\"" +
         escaped(item, limit, false, [](unsigned char c) { return plainByte(c) && c != '"'; }) +
         "\"";
}

std::string shownName(std::string_view name) {
  if (plainName(name)) return std::string(name);
  return "\"" +
         escaped(name, kQuotedNameLimit, true,
                 [](unsigned char c) { return plainByte(c) && c != '"'; }) +
         "\"";
}

std::string shownMessage(std::string_view message) {
  return escaped(message, kShownMessageLimit, true, plainByte);
}

std::string formatInteger(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -static_cast<long>(value) : value) +
         " ";
}

std::string screenNumber(float value) {
  // Negative zero compares equal to 0 and so loses its sign here.
  if (value == 0 || std::isnan(value)) return " 0";
  std::string out = value < 0 ? "-" : " ";
  if (std::isinf(value)) return out + "1.701412E+38";  // the largest single has to stand in
  // Seven significant digits of the exact single value, rounded once.
  char buf[32];
  // The result has fixed positions: the first digit at 0, six decimals from 2, the signed exponent
  // from 9. 0.0625 gives "6.250000e-02", hence the digits "625" and the exponent -2.
  std::snprintf(buf, sizeof buf, "%.6e", std::fabs(static_cast<double>(value)));
  std::string digits{buf[0]};
  digits.append(buf + 2, 6);
  int exponent = std::atoi(buf + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // Fixed notation covers exponents -2 to 6: 0.0625 shows as " .0625", but 0.001 as " 1E-03" and
  // 15000000 as " 1.5E+07".
  if (exponent >= 7 || exponent < -2) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + exp;
  }
  if (exponent < 0) return out + "." + std::string(-exponent - 1, '0') + digits;
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  // Puts back the zeros stripped above: 1500 has the digits "15" and four whole places.
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
  return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string formatNumber(float value) {
  return screenNumber(value) + " ";
}

void appendZoned(std::string& line, std::string_view item) {
  // Starts the item at the next multiple of 14 with at least one blank before it: a length of 5
  // gets 9 blanks, a length of 14 gets 14. `line` must hold the current line alone, since its
  // whole length counts.
  if (!line.empty()) line.append(14 - line.size() % 14, ' ');
  line.append(item);
}

// "12 Hz" gives 12. Text without a number gives 0, which the caller cannot tell from a written
// zero.
double leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  text.remove_prefix(i);
  const std::size_t n = numberPrefixLength(text);
  return n == 0 ? 0.0 : toDouble(text.substr(0, n));
}

Result<std::string> stringItem(std::string_view text) {
  for (unsigned char c : text)
    if (c < 32) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      return failure(std::string("holds the control character ") + buf);
    }
  // Judged without the trailing blanks: a text of blanks alone is an empty item, not a quoted one.
  const std::string_view meaning = text.substr(0, text.find_last_not_of(' ') + 1);
  // Unquoted, a comma would end the item and a leading blank would be skipped by readString.
  const bool quoted = meaning.find(',') != std::string_view::npos || meaning.starts_with(' ');
  const bool hasQuote = meaning.find('"') != std::string_view::npos;
  // A quoted item ends at the next double quote; an unquoted one that begins with it is taken
  // for a quoted one.
  if (meaning.starts_with('"')) return failure("begins with a double quote");
  if (quoted && hasQuote)
    return failure(meaning.starts_with(' ') ? "begins with a blank and holds a double quote"
                                            : "holds both a comma and a double quote");
  // The full text goes between the quotes, so its trailing blanks survive reading; an unquoted
  // item loses them.
  if (quoted) return "\"" + std::string(text) + "\"";
  return std::string(text);
}

int roundHalfEven(double value) {
  // Beyond the int range (or NaN) the conversion itself would be undefined: take the nearest end.
  const double rounded = std::nearbyint(value);
  // The negated comparison also catches NaN, which therefore gives the lowest int. In the default
  // rounding mode 2.5 gives 2 and 3.5 gives 4.
  if (!(rounded > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (!(rounded < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(rounded);
}

bool ItemReader::atEnd() const {
  return pos_ >= text_.size() || text_[pos_] == '\x1A';
}

// items_ counts the items already taken, so the label must be made before the count goes up.
std::string ItemReader::itemLabel() const {
  return "item " + std::to_string(items_ + 1);
}

// Steps over one separator at most, with the blanks before it; CR LF counts as one. In "1,,2" the
// second comma stays and makes the next item empty.
void ItemReader::skipSeparator() {
  while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
  if (pos_ >= text_.size()) return;
  if (text_[pos_] == ',') {
    ++pos_;
  } else if (text_[pos_] == '\r') {
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  } else if (text_[pos_] == '\n') {
    ++pos_;
  }
}

Result<double> ItemReader::readNumber() {
  while (pos_ < text_.size() && (isBlank(text_[pos_]) || isLineEnd(text_[pos_]))) ++pos_;
  if (atEnd()) return failure(itemLabel() + ": the file ends where a number belongs");
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !isBlank(text_[pos_]) && !isLineEnd(text_[pos_]) &&
         text_[pos_] != ',')
    ++pos_;
  const std::string_view item = text_.substr(start, pos_ - start);
  // Kept for readInteger, whose range message quotes the item after the position has moved on.
  lastItem_ = item;
  const std::string label = itemLabel();
  ++items_;
  // The item is counted and passed before it is judged, so after a failure the next read starts at
  // the following item.
  skipSeparator();
  // The length test alone would let an empty item through, as both lengths are 0. "12abc" fails
  // with 3 of its 5 characters left over.
  if (item.empty() || numberPrefixLength(item) != item.size())
    return failure(label + ": expected a number, found " + quotedItem(item));
  const double value = toDouble(item);
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
    return failure(label + ": number out of range, found " + quotedItem(item));
  return value;
}

Result<int> ItemReader::readInteger() {
  // Taken before readNumber, which raises the count.
  const std::string label = itemLabel();
  auto number = readNumber();
  if (!number) return failure(number.error());
  // Checked as a double: a file may hold 1E30, which no integer type can take.
  const double rounded = std::nearbyint(number.value());
  // The range applies after rounding: 32767.4 passes as 32767, while 32767.5 becomes 32768 and is
  // refused.
  if (!(rounded >= -32768 && rounded <= 32767))
    return failure(label + ": whole number out of range -32768..32767, found " +
                   quotedItem(lastItem_));
  return static_cast<int>(rounded);
}

// Unlike readNumber it skips no line ends, so an empty line is an empty string. At the end of the
// text it also returns an empty string, not a failure.
std::string ItemReader::readString() {
  while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
  std::string value;
  if (pos_ < text_.size() && text_[pos_] == '"') {
    // Without a closing quote the item runs to the end of the text, across commas and line ends.
    const std::size_t close = text_.find('"', pos_ + 1);
    const std::size_t end = close == std::string_view::npos ? text_.size() : close;
    value = std::string(text_.substr(pos_ + 1, end - pos_ - 1));
    pos_ = close == std::string_view::npos ? text_.size() : close + 1;
  } else {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !isLineEnd(text_[pos_]) && text_[pos_] != ',') ++pos_;
    value = std::string(text_.substr(start, pos_ - start));
    while (!value.empty() && isBlank(value.back())) value.pop_back();
  }
  ++items_;
  skipSeparator();
  return value;
}

}  // namespace numtext
