// The preferred number series that parts are sold in (E6, E12, E24), and rounding a computed
// value to the part a builder can buy: the series value nearest by ratio, in any decade.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace network {

enum class Series { kE6, kE12, kE24 };

// "E6", "E12", "E24".
std::string_view seriesName(Series series);
// The series of a name as a user types it ("E12", "e12"); nothing for any other text.
std::optional<Series> seriesNamed(std::string_view name);

// The series' values of one decade in tenths, 10 (1.0) up to the last below 100 (E12: 10, 12,
// 15, ... 82), as the standard publishes them.
std::span<const int> seriesTenths(Series series);

// The tolerance the series was laid out for: 0.20, 0.10 and 0.05.
double seriesTolerance(Series series);

// A value rounded to a series. `snapped` is false for a value that has no nearest part (zero,
// negative, infinite or NaN): `value` is then the value given, unchanged.
struct SnappedValue {
  double value = 0;
  bool snapped = false;
};

// The series value nearest to `value` by ratio: of the neighbours lo <= value < hi the one whose
// ratio to `value` is smaller (hi when value / lo > hi / value; a tie keeps lo), the first value
// of the next decade included, so 9.6 in E12 gives 10. The chosen value is the decimal number
// itself (47E-7, not 4.7 * 1E-6 rounded twice), correctly rounded to a double.
SnappedValue snapToSeries(double value, Series series);

// The frequencies that a snapped design is compared with its ideal on: 241 points spread evenly
// on a log scale from 20 Hz to 20 kHz, both included (80 to a decade).
std::vector<float> comparisonFrequencies();

// Where a snapped design's summed level departs most from the ideal's: the difference in dB
// (positive where the snapped one is louder) and its frequency. `found` is false when no point
// had a level in both (a sum of zero or one that is not finite has none).
struct LevelDeviation {
  double db = 0;
  double frequencyHz = 0;
  bool found = false;
};

// The largest |20 log10(chosen[i] / ideal[i])| over the points i of linear magnitudes at
// frequencyHz[i]; the first point of the largest wins a tie.
LevelDeviation largestLevelDeviation(std::span<const float> frequencyHz,
                                     std::span<const float> idealMagnitude,
                                     std::span<const float> chosenMagnitude);

}  // namespace network
