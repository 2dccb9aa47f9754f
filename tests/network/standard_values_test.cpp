#include "network/standard_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/network/series_reference.h"

namespace network {
namespace {

using testing::publishedSeries;

const Series kAllSeries[] = {Series::kE6, Series::kE12, Series::kE24};

std::vector<double> decadeOf(Series series) {
  std::vector<double> values;
  for (int tenths : seriesTenths(series)) values.push_back(tenths / 10.0);
  return values;
}

TEST(StandardValues, SeriesAreThePublishedTables) {
  for (Series series : kAllSeries) {
    SCOPED_TRACE(seriesName(series));
    EXPECT_EQ(decadeOf(series), publishedSeries(series));
  }
}

// Each value lies within the series' tolerance of the geometric value 10^(k/n) it stands for;
// E24's historical values are the ones that are not that value rounded to two digits.
TEST(StandardValues, ValuesStayWithinTheirToleranceOfTheGeometricSeries) {
  std::vector<double> notRounded;
  for (Series series : kAllSeries) {
    const std::vector<double> values = decadeOf(series);
    const double n = static_cast<double>(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
      const double geometric = std::pow(10.0, static_cast<double>(k) / n);
      SCOPED_TRACE(::testing::Message()
                   << seriesName(series) << " " << values[k] << " against " << geometric);
      EXPECT_LE(std::fabs(values[k] / geometric - 1), seriesTolerance(series));
      if (series == Series::kE24 && std::fabs(std::round(geometric * 10) / 10 - values[k]) > 1e-9)
        notRounded.push_back(values[k]);
    }
  }
  EXPECT_EQ(notRounded, (std::vector<double>{2.7, 3.0, 3.3, 3.6, 3.9, 4.3, 4.7, 8.2}));
}

TEST(StandardValues, SeriesNames) {
  struct Case {
    const char* text;
    std::optional<Series> series;
  };
  const Case cases[] = {{"E6", Series::kE6},    {"e12", Series::kE12}, {"E24", Series::kE24},
                        {"E48", std::nullopt},  {"12", std::nullopt},  {"", std::nullopt},
                        {"E 12", std::nullopt}, {"E120", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(seriesNamed(c.text), c.series) << '"' << c.text << '"';
}

// Decade edges, the midpoints between neighbours by ratio (sqrt(lo * hi), which is below the
// arithmetic midpoint), and values far from 1. The expected value is the decimal number itself.
TEST(StandardValues, SnapsToTheNearestValueByRatio) {
  struct Case {
    double value;
    Series series;
    double chosen;
  };
  const Case cases[] = {
      // on a series value
      {4.7, Series::kE12, 4.7},
      {1.0, Series::kE6, 1.0},
      {10, Series::kE24, 10},
      {0.1, Series::kE6, 0.1},
      // decade edges: the first value of the next decade, or the last of this one
      {9.6, Series::kE12, 10},
      {9.0, Series::kE12, 8.2},
      {0.96, Series::kE24, 1.0},
      {0.099, Series::kE6, 0.1},
      {0.08, Series::kE6, 0.068},
      {999, Series::kE24, 1000},
      {1.02, Series::kE12, 1.0},
      // just either side of sqrt(lo * hi)
      {1.0954, Series::kE12, 1.0},
      {1.0955, Series::kE12, 1.2},
      {1.098, Series::kE12, 1.2},  // below the arithmetic midpoint 1.1, nearer 1.2 by ratio
      {4.4955, Series::kE24, 4.3},
      {4.4956, Series::kE24, 4.7},
      {8.246, Series::kE6, 6.8},
      {8.247, Series::kE6, 10},
      // far below 1 and far above 1000
      {4.6e-6, Series::kE12, 4.7e-6},
      {3.0e-9, Series::kE24, 3.0e-9},
      {2.6e-12, Series::kE6, 2.2e-12},
      {2.7e-12, Series::kE6, 3.3e-12},
      {0.000427, Series::kE12, 0.00039},
      {5.3e5, Series::kE12, 5.6e5},
      {1.25e7, Series::kE24, 1.3e7},  // sqrt(1.2 * 1.3) = 1.249
      {1.24e7, Series::kE24, 1.2e7},
      // the largest float: no series rounds it up past what a float holds
      {3.4028234e38, Series::kE6, 3.3e38},
      {3.4028234e38, Series::kE12, 3.3e38},
      {3.4028234e38, Series::kE24, 3.3e38},
  };
  for (const Case& c : cases) {
    const SnappedValue snapped = snapToSeries(c.value, c.series);
    EXPECT_TRUE(snapped.snapped) << c.value;
    EXPECT_EQ(snapped.value, c.chosen) << c.value << " in " << seriesName(c.series);
  }
}

// Against a search over every series value of every decade: the same part, across 20 decades.
TEST(StandardValues, NoSeriesValueIsNearerByRatio) {
  for (Series series : kAllSeries) {
    for (double exponent = -13; exponent < 7; exponent += 0.0123) {
      const double value = std::pow(10.0, exponent);
      const double expected = testing::nearestPublished(value, series);
      EXPECT_NEAR(snapToSeries(value, series).value / expected, 1, 1e-12)
          << value << " in " << seriesName(series);
    }
  }
}

// Values that no part has are handed back as they came, flagged.
TEST(StandardValues, KeepsValuesWithoutAPart) {
  const double cases[] = {0.0, -0.0, -4.7, std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (double value : cases) {
    const SnappedValue snapped = snapToSeries(value, Series::kE12);
    EXPECT_FALSE(snapped.snapped) << value;
    EXPECT_EQ(snapped.value, value) << value;
  }
  const SnappedValue nan = snapToSeries(std::numeric_limits<double>::quiet_NaN(), Series::kE6);
  EXPECT_FALSE(nan.snapped);
  EXPECT_TRUE(std::isnan(nan.value));
}

TEST(StandardValues, ComparisonFrequenciesSpanTheAudioBand) {
  const std::vector<float> f = comparisonFrequencies();
  ASSERT_EQ(f.size(), 241u);
  EXPECT_EQ(f.front(), 20.0f);
  EXPECT_EQ(f.back(), 20000.0f);
  for (std::size_t i = 1; i < f.size(); ++i)
    EXPECT_NEAR(f[i] / f[i - 1], std::pow(10.0, 1.0 / 80), 1e-6) << i;
}

TEST(StandardValues, LargestLevelDeviation) {
  const std::vector<float> f = {100, 200, 400, 800};
  // Points without a level in both sums (0, infinite, NaN) are passed over.
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> ideal = {1, 1, 0, 2};
  const std::vector<float> chosen = {1.1f, 0.5f, 1, inf};
  const LevelDeviation d = largestLevelDeviation(f, ideal, chosen);
  EXPECT_TRUE(d.found);
  EXPECT_NEAR(d.db, 20 * std::log10(0.5), 1e-9);
  EXPECT_EQ(d.frequencyHz, 200);

  const std::vector<float> silent = {0, 0, 0, 0};
  EXPECT_FALSE(largestLevelDeviation(f, silent, chosen).found);
}

}  // namespace
}  // namespace network
