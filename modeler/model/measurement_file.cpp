/*
 * Turns the text of a frequency response or impedance file into a MeasuredCurve, or into an error
 * that names the file. Each entry function makes a Reader of its kind and calls read once; read
 * cuts the text into lines, and readLine checks one line and appends its point. The column count,
 * the last point and its line number carry over between lines, so lines must be taken in file
 * order. The first error ends the reading, and no partial curve is returned.
 */
#include "modeler/model/measurement_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "numtext/number_text.h"

namespace modeler {
namespace {

enum class CurveKind { kResponse, kImpedance };

constexpr std::string_view kSeparators = " \t,;";

std::string numberText(double value) {
  // %g keeps six significant digits: 12345.678 is shown as 12345.7.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", value);
  return buf;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A data line starts as a number does: a digit, or a sign or point before one. Anything else
// (a letter, a dash line, a quote) is a header.
bool startsNumber(std::string_view line) {
  // Passes over at most one sign and one point: "-.5" starts a number, "--5" and "- 5" do not.
  std::size_t i = 0;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  if (i < line.size() && line[i] == '.') ++i;
  return i < line.size() && isDigit(line[i]);
}

class Reader {
 public:
  Reader(std::string_view fileName, CurveKind kind)
      : name_(numtext::shownName(fileName)), kind_(kind) {
    curve_.fileName = std::string(fileName);
  }

  platform::Result<MeasuredCurve> read(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte-order mark
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
      // Lines end at LF, CR LF or a lone CR (older tools write any of them).
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string_view::npos) end = text.size();
      // Blank and header lines count too, so a message gives the line's place in the whole file.
      ++lineNumber;
      if (auto status = readLine(text.substr(start, end - start), lineNumber); !status)
        return platform::failure(status.error());
      // CR LF is stepped over as one line end, or such lines would count twice. After a last line
      // without an end, start lands past the text and the loop stops.
      start = end < text.size() && text.substr(end, 2) == "\r\n" ? end + 2 : end + 1;
    }
    if (curve_.points.empty())
      return platform::failure(name_ + ": holds no points (lines of frequency, " + valueName() +
                               " and phase)");
    // Moves the points out, so a Reader serves for one read only.
    return std::move(curve_);
  }

 private:
  std::string valueName() const { return kind_ == CurveKind::kImpedance ? "ohms" : "level"; }

  platform::Error lineError(int lineNumber, const std::string& what) const {
    return platform::failure(name_ + ":" + std::to_string(lineNumber) + ": " + what);
  }

  platform::Status readLine(std::string_view line, int lineNumber) {
    // Only blanks and tabs are dropped here: a line that begins with a comma or semicolon fails
    // startsNumber and is skipped.
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return platform::success();
    line.remove_prefix(first);
    if (!startsNumber(line)) return platform::success();  // a comment or a header

    std::vector<std::string_view> tokens;
    // A run of separators counts as one, so "100, 85" and "100,,85" both give two tokens.
    for (std::size_t i = line.find_first_not_of(kSeparators); i != std::string_view::npos;
         i = line.find_first_not_of(kSeparators, i)) {
      const std::size_t end = std::min(line.find_first_of(kSeparators, i), line.size());
      tokens.push_back(line.substr(i, end - i));
      i = end;
    }
    const int count = static_cast<int>(tokens.size());
    // Tested before the tokens are stored, as values has room for three. "20,5 80,1 0" splits into
    // five.
    if (count > 3)
      return lineError(lineNumber, std::to_string(count) + " values where frequency, " +
                                       valueName() + " and phase belong (a decimal comma?)");
    double values[3] = {};
    for (int t = 0; t < count; ++t) {
      auto value = number(tokens[t], lineNumber);
      if (!value) return platform::failure(value.error());
      values[t] = value.value();
    }
    if (count < 2) return lineError(lineNumber, "a frequency without its " + valueName());
    // 0 means no data line yet: this one fixes the column count that later lines must match.
    if (columns_ == 0) {
      if (kind_ == CurveKind::kImpedance && count < 3)
        return lineError(lineNumber, "no phase: an impedance file needs frequency, ohms and phase");
      columns_ = count;
      curve_.hasPhase = count == 3;
    } else if (count != columns_) {
      return lineError(lineNumber, std::to_string(count) + " values where the lines before have " +
                                       std::to_string(columns_));
    }

    MeasuredPoint point{values[0], values[1], count == 3 ? values[2] : 0};
    if (!(point.frequencyHz > 0))
      return lineError(lineNumber,
                       "frequency " + numberText(point.frequencyHz) + " Hz is not above 0");
    // A repeated frequency is refused as well. lastLine_ is kept because headers and blank lines
    // can lie between two points.
    if (!curve_.points.empty() && !(point.frequencyHz > curve_.points.back().frequencyHz))
      return lineError(lineNumber, "frequency " + numberText(point.frequencyHz) +
                                       " Hz does not rise above " +
                                       numberText(curve_.points.back().frequencyHz) +
                                       " Hz of line " + std::to_string(lastLine_));
    // A level in dB may be 0 or negative, so only ohms are bounded.
    if (kind_ == CurveKind::kImpedance && !(point.value > 0))
      return lineError(lineNumber, "impedance " + numberText(point.value) + " ohms is not above 0");
    curve_.points.push_back(point);
    lastLine_ = lineNumber;
    return platform::success();
  }

  platform::Result<double> number(std::string_view token, int lineNumber) const {
    std::string_view digits = token;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    double value = 0;
    // from_chars takes no leading plus, hence the removal above. It stops at the first character
    // that does not fit, so "85dB" is caught by comparing end with the token's end.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range)
      return lineError(lineNumber, numtext::quotedItem(token) + " is out of range");
    // from_chars also takes "inf" and "nan", which no measurement is.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.starts_with('+') ||
        !std::isfinite(value))
      return lineError(lineNumber, numtext::quotedItem(token) + " is no number");
    return value;
  }

  std::string name_;
  CurveKind kind_;
  MeasuredCurve curve_;
  int columns_ = 0;
  int lastLine_ = 0;
};

}  // namespace

platform::Result<MeasuredCurve> readFrdText(std::string_view text, std::string_view fileName) {
  return Reader(fileName, CurveKind::kResponse).read(text);
}

platform::Result<MeasuredCurve> readZmaText(std::string_view text, std::string_view fileName) {
  return Reader(fileName, CurveKind::kImpedance).read(text);
}

}  // namespace modeler
