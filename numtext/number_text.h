// The number text form both programs write to files and show in fields, and the item reader
// that takes such files apart again (model files, the printer settings, the alignment tables).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "numtext/result.h"

namespace numtext {

// A minus sign or one blank, at most seven significant digits with no zero before the point,
// one trailing blank: " .5 ", "-1 ", " 1.27324E-03 ".
std::string formatNumber(float value);
// The same for a 16-bit integer field: " 2000 ".
std::string formatInteger(int value);
// The number text form without its trailing blank, as fields show it: " 90".
std::string screenNumber(float value);

// Appends an item to a line; every item after the first starts at the next 14-character print
// zone (the zone after the current length, so at least one blank stands between items).
void appendZoned(std::string& line, std::string_view item);

// The leading decimal number of a field's text: leading blanks skipped, optional sign, digits,
// optional point and exponent; reading stops at the first character that cannot continue the
// number; no number at all gives 0.
double leadingNumber(std::string_view text);

// How messages and output headers show bytes that came from outside (a file name, an option's
// value, an environment value, a piece of a file), so that none of them acts on a terminal or
// starts a line of its own, and none runs on without end.
//
// An item: in double quotes, printable ASCII kept, other bytes (and the double quote) as \xNN,
// cut after `limit` bytes with "..." after them.
constexpr std::size_t kQuotedItemLimit = 24;
std::string quotedItem(std::string_view item, std::size_t limit = kQuotedItemLimit);

// A name (a path, a key name, an option's value) as it is when it is plain: printable ASCII or
// UTF-8 without a double quote, at most kShownNameLimit bytes (a path of several folders). Any
// other name in double quotes like quotedItem, its printable UTF-8 kept, cut after
// kQuotedNameLimit bytes (at most four bytes written for each).
constexpr std::size_t kShownNameLimit = 1024;
constexpr std::size_t kQuotedNameLimit = 255;
std::string shownName(std::string_view name);

// A whole message put together elsewhere (a library's): the bytes that are neither printable
// ASCII nor printable UTF-8 as \xNN, cut after kShownMessageLimit bytes.
constexpr std::size_t kShownMessageLimit = 1024;
std::string shownMessage(std::string_view message);

// A text as the string item that reads back as it (trailing blanks aside: they carry no
// meaning): in double quotes when it holds a comma or begins with a blank. Fails, saying why,
// for a text no item can hold: one with a control character (CR, LF, Ctrl-Z ...), or with a
// double quote where the item needs quotes or would begin with one.
Result<std::string> stringItem(std::string_view text);

// Rounds to the nearest integer, halves to the even neighbour; beyond the range of int (and for
// NaN, which gives the lowest) the nearest end of the range.
int roundHalfEven(double value);

// Reads a text as a stream of number and string items.
class ItemReader {
 public:
  explicit ItemReader(std::string_view text) : text_(text) {}

  // A number item: from the next character that is not a blank or line end up to the next
  // blank, comma or line end. The error names the item: `item 7: expected a number, found "abc"`.
  Result<double> readNumber();
  // A number item rounded (halves to even) into a 16-bit integer.
  Result<int> readInteger();
  // A string item: from the next non-blank character of the current line to the next comma or
  // line end, trailing blanks dropped; a leading double quote runs to the next double quote.
  std::string readString();

  // True when nothing but an end-of-file mark is left.
  bool atEnd() const;
  // Number of items read so far.
  int itemCount() const { return items_; }

 private:
  void skipSeparator();
  std::string itemLabel() const;

  std::string_view text_;
  std::string_view lastItem_;  // the number item as the file holds it, for messages
  std::size_t pos_ = 0;
  int items_ = 0;
};

}  // namespace numtext
