// The standard series as IEC 60063 publishes them, typed from its table, and the nearest value
// by ratio found by searching every decade: the tests' reference for rounding to a series.
#pragma once

#include <cmath>
#include <vector>

#include "network/standard_values.h"

namespace network::testing {

inline const std::vector<double>& publishedSeries(Series series) {
  static const std::vector<double> e6 = {1.0, 1.5, 2.2, 3.3, 4.7, 6.8};
  static const std::vector<double> e12 = {1.0, 1.2, 1.5, 1.8, 2.2, 2.7,
                                          3.3, 3.9, 4.7, 5.6, 6.8, 8.2};
  static const std::vector<double> e24 = {1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0,
                                          2.2, 2.4, 2.7, 3.0, 3.3, 3.6, 3.9, 4.3,
                                          4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1};
  return series == Series::kE6 ? e6 : series == Series::kE12 ? e12 : e24;
}

// The published value times a power of ten (10^-15 .. 10^10) nearest to `value` by ratio.
inline double nearestPublished(double value, Series series) {
  double best = 0;
  for (int decade = -15; decade <= 10; ++decade)
    for (double v : publishedSeries(series)) {
      const double candidate = v * std::pow(10.0, decade);
      if (best == 0 || std::fabs(std::log(candidate / value)) < std::fabs(std::log(best / value)))
        best = candidate;
    }
  return best;
}

}  // namespace network::testing
