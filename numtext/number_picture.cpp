#include "numtext/number_picture.h"

#include <algorithm>

namespace numtext {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the field that starts at `at`, filling in what it holds; 0 when none starts there.
int fieldAt(std::string_view picture, std::size_t at, NumberPicture& field) {
  std::size_t i = at;
  const auto next = [&](std::size_t k) { return k < picture.size() ? picture[k] : '\0'; };
  field = NumberPicture{};
  if (next(i) == '+' &&
      (next(i + 1) == '#' || next(i + 1) == '.' || (next(i + 1) == '$' && next(i + 2) == '$') ||
       (next(i + 1) == '*' && next(i + 2) == '*'))) {
    field.plus = true;
    ++i;
  }
  if (next(i) == '$' && next(i + 1) == '$') {
    field.dollar = true;
    field.integerPositions = 1;
    i += 2;
  } else if (next(i) == '*' && next(i + 1) == '*') {
    field.fill = '*';
    field.integerPositions = 2;
    i += 2;
    if (next(i) == '$') {
      field.dollar = true;
      ++field.integerPositions;
      ++i;
    }
  } else if (next(i) != '#' && next(i) != '.') {
    return 0;
  }
  int commas = 0;
  for (; i < picture.size(); ++i) {
    const char c = picture[i];
    if (c == '#') {
      field.point ? ++field.decimals : ++field.integerPositions;
    } else if (c == '.' && !field.point) {
      field.point = true;
    } else if (c == ',' && !field.point) {
      ++field.integerPositions;
      ++commas;
    } else {
      break;
    }
  }
  field.separators = commas == 1;
  field.hasField = true;
  field.fieldStart = static_cast<int>(at);
  field.fieldWidth = static_cast<int>(i - at);
  return field.fieldWidth;
}

// Adds one to a string of decimal digits; a carry out of the leading digit gives a new 1.
void incrementDigits(std::string& digits) {
  for (std::size_t k = digits.size(); k-- > 0;) {
    if (digits[k] != '9') {
      ++digits[k];
      return;
    }
    digits[k] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

NumberPicture parseNumberPicture(std::string_view picture) {
  NumberPicture field;
  for (std::size_t at = 0; at < picture.size(); ++at)
    if (fieldAt(picture, at, field) > 0) return field;
  return NumberPicture{};
}

std::string numberFieldText(std::string_view value, const NumberPicture& picture) {
  // The first character is the sign position, never a digit.
  const bool negative = !value.empty() && value[0] == '-';
  std::string digits;
  int pointAt = -1;  // digits before the point
  int exponent = 0;
  std::size_t i = value.empty() ? 0 : 1;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    if (isDigit(c)) {
      digits += c;
    } else if (c == '.' && pointAt < 0) {
      pointAt = static_cast<int>(digits.size());
    } else {
      break;
    }
  }
  if (pointAt < 0) pointAt = static_cast<int>(digits.size());
  if (i < value.size() && std::string_view("EeDd").find(value[i]) != std::string_view::npos) {
    std::size_t k = i + 1;
    int sign = 1;
    if (k < value.size() && (value[k] == '+' || value[k] == '-')) sign = value[k++] == '-' ? -1 : 1;
    // Two digits are written; three at most are read, which keeps the digit string short.
    int magnitude = 0;
    for (const std::size_t end = k + 3; k < value.size() && k < end && isDigit(value[k]); ++k)
      magnitude = magnitude * 10 + (value[k] - '0');
    exponent = sign * magnitude;
  }

  // Place the point: a negative exponent puts zeros in front, a positive one behind.
  pointAt += exponent;
  if (pointAt < 0) {
    digits.insert(0, static_cast<std::size_t>(-pointAt), '0');
    pointAt = 0;
  }
  if (pointAt > static_cast<int>(digits.size()))
    digits.append(static_cast<std::size_t>(pointAt) - digits.size(), '0');

  // Keep D decimals; the first dropped digit alone decides the rounding.
  const std::size_t kept = static_cast<std::size_t>(pointAt + picture.decimals);
  if (digits.size() > kept) {
    const bool roundUp = digits[kept] >= '5';
    digits.resize(kept);
    if (roundUp) {
      const std::size_t before = digits.size();
      incrementDigits(digits);
      if (digits.size() > before) ++pointAt;
    }
  } else {
    digits.append(kept - digits.size(), '0');
  }
  std::string whole = digits.substr(0, static_cast<std::size_t>(pointAt));
  const std::string decimals = digits.substr(static_cast<std::size_t>(pointAt));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty() && picture.integerPositions > 0) whole.push_back('0');

  std::string grouped;
  for (std::size_t k = 0; k < whole.size(); ++k) {
    if (picture.separators && k > 0 && (whole.size() - k) % 3 == 0) grouped += ',';
    grouped += whole[k];
  }

  std::string text;
  if (negative)
    text += '-';
  else if (picture.plus)
    text += '+';
  if (picture.dollar) text += '$';
  text += grouped;
  if (picture.point) text += '.';
  text += decimals;
  if (static_cast<int>(text.size()) < picture.fieldWidth)
    text.insert(0, static_cast<std::size_t>(picture.fieldWidth) - text.size(), picture.fill);
  return text;
}

}  // namespace numtext
