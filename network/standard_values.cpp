#include "network/standard_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace network {
namespace {

// IEC 60063 as published. E24 keeps the historical values that are not the rounded geometric
// series (2.7, 3.0, 3.3, 3.6, 3.9, 4.3, 4.7 and 8.2 where 10^(k/24) rounds otherwise); E6 and E12
// are every second and every fourth value of it.
constexpr std::array<int, 6> kE6 = {10, 15, 22, 33, 47, 68};
constexpr std::array<int, 12> kE12 = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
constexpr std::array<int, 24> kE24 = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                      33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};

// tenths * 10^(exponent - 1), read from its decimal text so that it is the nearest double to the
// decimal number.
double decimalValue(int tenths, int exponent) {
  char text[32];
  std::snprintf(text, sizeof text, "%de%d", tenths, exponent - 1);
  return std::strtod(text, nullptr);
}

}  // namespace

std::string_view seriesName(Series series) {
  switch (series) {
    case Series::kE6:
      return "E6";
    case Series::kE12:
      return "E12";
    case Series::kE24:
      return "E24";
  }
  return "";
}

std::optional<Series> seriesNamed(std::string_view name) {
  for (Series series : {Series::kE6, Series::kE12, Series::kE24}) {
    const std::string_view known = seriesName(series);
    if (name.size() == known.size() && (name[0] == 'E' || name[0] == 'e') &&
        name.substr(1) == known.substr(1))
      return series;
  }
  return std::nullopt;
}

std::span<const int> seriesTenths(Series series) {
  switch (series) {
    case Series::kE6:
      return kE6;
    case Series::kE12:
      return kE12;
    case Series::kE24:
      return kE24;
  }
  return {};
}

double seriesTolerance(Series series) {
  switch (series) {
    case Series::kE6:
      return 0.20;
    case Series::kE12:
      return 0.10;
    case Series::kE24:
      return 0.05;
  }
  return 0;
}

SnappedValue snapToSeries(double value, Series series) {
  if (!(value > 0) || !std::isfinite(value)) return {value, false};
  // The decade from the logarithm, set right where it rounded across a power of ten.
  int exponent = static_cast<int>(std::floor(std::log10(value)));
  if (value < decimalValue(10, exponent))
    --exponent;
  else if (value >= decimalValue(10, exponent + 1))
    ++exponent;

  const std::span<const int> tenths = seriesTenths(series);
  std::size_t below = tenths.size() - 1;
  while (below > 0 && decimalValue(tenths[below], exponent) > value) --below;
  const double lo = decimalValue(tenths[below], exponent);
  const double hi = below + 1 < tenths.size() ? decimalValue(tenths[below + 1], exponent)
                                              : decimalValue(10, exponent + 1);
  // Ratios, not the products lo * hi and value * value, which leave the range of a double at
  // its ends.
  return {value / lo > hi / value ? hi : lo, true};
}

std::vector<float> comparisonFrequencies() {
  constexpr int kIntervals = 240;
  std::vector<float> frequencies;
  frequencies.reserve(kIntervals + 1);
  for (int i = 0; i <= kIntervals; ++i)
    frequencies.push_back(static_cast<float>(20 * std::pow(1000.0, double(i) / kIntervals)));
  return frequencies;
}

LevelDeviation largestLevelDeviation(std::span<const float> frequencyHz,
                                     std::span<const float> idealMagnitude,
                                     std::span<const float> chosenMagnitude) {
  LevelDeviation largest;
  const std::size_t n =
      std::min({frequencyHz.size(), idealMagnitude.size(), chosenMagnitude.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const double ideal = idealMagnitude[i];
    const double chosen = chosenMagnitude[i];
    if (!(ideal > 0) || !(chosen > 0) || !std::isfinite(ideal) || !std::isfinite(chosen)) continue;
    const double db = 20 * std::log10(chosen / ideal);
    if (!largest.found || std::fabs(db) > std::fabs(largest.db))
      largest = {db, frequencyHz[i], true};
  }
  return largest;
}

}  // namespace network
