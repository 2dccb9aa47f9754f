/*
 * Formats through snprintf into a fixed buffer and pads by counted characters, not bytes, so
 * columns holding UTF-8 text still line up.
 */
#include "numtext/plain_numbers.h"

#include <cstdio>

namespace numtext {
namespace {

std::size_t shownLength(const std::string& text) {
  std::size_t shown = 0;
  for (unsigned char c : text) shown += (c & 0xC0) != 0x80;  // a UTF-8 sequence is one
  return shown;
}

}  // namespace

std::string fixedText(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string text = buf;
  // -0.04 with one decimal prints as "-0.0": only sign, zeros and point, so the sign goes; "-0.1"
  // keeps it.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string significantText(double value, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, value);
  return buf;
}

std::string rightAligned(std::string text, std::size_t width) {
  const std::size_t shown = shownLength(text);
  // The test also keeps the unsigned difference from wrapping when the text is already wider.
  if (shown < width) text.insert(0, width - shown, ' ');
  return text;
}

std::string leftAligned(std::string text, std::size_t width) {
  const std::size_t shown = shownLength(text);
  if (shown < width) text.append(width - shown, ' ');
  return text;
}

}  // namespace numtext
