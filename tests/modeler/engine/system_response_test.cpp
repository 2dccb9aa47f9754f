/*
 * Adds lists of driver responses one at a time into a single running state and checks that the
 * final magnitude and phase match the vector sum worked out for each list.
 */
#include "modeler/engine/system_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace modeler {
namespace {

constexpr float kPi = 3.14159f;

// Folds the drivers in list order into one default-constructed state, so each call builds on the
// sum so far.
SystemResponse sumOf(std::initializer_list<DriverResponse> drivers) {
  SystemResponse s;
  for (const DriverResponse& d : drivers) accumulateResponse(s, d);
  return s;
}

TEST(AccumulateResponse, VectorSums) {
  const float m = 3;
  struct Case {
    const char* name;
    std::initializer_list<DriverResponse> drivers;
    float magnitude, phase;
  } cases[] = {
      {"one driver keeps its magnitude and phase", {{m, 0.7f}}, m, 0.7f},
      {"one driver, phase reduced from two turns on", {{m, 0.7f + 4 * kPi}}, m, 0.7f},
      {"one driver, phase reduced from below", {{m, -2.5f - 2 * kPi}}, m, -2.5f},
      {"one driver in the second quadrant", {{m, 2.5f}}, m, 2.5f},
      {"one driver at a half turn", {{m, kPi}}, m, kPi},
      {"one driver at a quarter turn", {{m, kPi / 2}}, m, kPi / 2},
      {"two alike add 6.02 dB", {{m, 1.1f}, {m, 1.1f}}, 2 * m, 1.1f},
      {"a quarter turn apart: SQR(2) and halfway",
       {{m, 0.2f}, {m, 0.2f + kPi / 2}},
       m * std::sqrt(2.0f),
       0.2f + kPi / 4},
      {"opposite polarity cancels", {{m, 0.4f}, {m, 0.4f + kPi}}, 0, 0},
      {"nothing at all", {{0, 0}, {0, 0}}, 0, 0},
      // Far below 1E-10 and still a sum with its own direction.
      {"tiny vectors", {{1e-15f, 0.3f}, {1e-15f, 0.5f}}, 2e-15f * std::cos(0.1f), 0.4f},
      {"huge vectors do not overflow", {{1e30f, 0.3f}, {1e30f, 0.3f}}, 2e30f, 0.3f},
  };
  for (const Case& c : cases) {
    const SystemResponse s = sumOf(c.drivers);
    // The tolerance grows with the expected magnitude: 3 gives 1e-5 * 3 * 3 + 1e-5 = 1e-4.
    EXPECT_NEAR(s.magnitude, c.magnitude, 1e-5f * m * c.magnitude + 1e-5f) << c.name;
    // Cancelled vectors may leave a rounding residue pointing anywhere, so a zero sum has no phase
    // to compare.
    if (c.magnitude != 0) {
      EXPECT_NEAR(s.phase, c.phase, 1e-4f) << c.name;
    }
    EXPECT_TRUE(std::isfinite(s.phase)) << c.name;
    // kPi lies just below pi, so a phase of 3.1415927 would already fail here.
    EXPECT_LE(std::fabs(s.phase), kPi) << c.name;
  }
}

}  // namespace
}  // namespace modeler
