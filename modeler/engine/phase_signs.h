// Whether sin(p) and cos(p) of a float phase are below zero, from its quadrant: the system
// response turns its phase by half a turn on these signs alone, and working them out costs far
// less than the sine and cosine. For |p| < kPhaseSignsLimit they are the signs of the engine's
// sine and cosine (network/float_functions.h) for every float (an exhaustive check,
// bench/grid_shortcuts_check.cpp, compares them).
#pragma once

#include <cmath>

namespace modeler {

constexpr float kPhaseSignsLimit = 120;

struct PhaseSigns {
  int sineNegative;
  int cosineNegative;
};

// p = n pi/2 + r with |r| <= pi/4, in double: pi/2 in two parts keeps r exact enough that its
// sign is right (no float below 120 comes within 1E-9 of a multiple of pi/2, and no nonzero
// float is one).
inline PhaseSigns phaseSigns(float p) {
  constexpr double kTwoOverPi = 0.63661977236758134308;
  constexpr double kHalfPiHigh = 1.5707963267948966;    // pi/2 rounded to a double
  constexpr double kHalfPiLow = 6.123233995736766e-17;  // pi/2 - kHalfPiHigh
  const double x = p;
  const double n = std::nearbyint(x * kTwoOverPi);
  const double r = (x - n * kHalfPiHigh) - n * kHalfPiLow;
  const int q = static_cast<int>(n) & 3;
  // sin(n pi/2 + r): sin r, cos r, -sin r, -cos r; cos: cos r, -sin r, -cos r, sin r.
  const int sineNegative = q == 0 ? r < 0 : (q == 1 ? 0 : (q == 2 ? r > 0 : 1));
  const int cosineNegative = q == 0 ? 0 : (q == 1 ? r > 0 : (q == 2 ? 1 : r < 0));
  return {sineNegative, cosineNegative};
}

}  // namespace modeler
