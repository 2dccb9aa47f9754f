/*
 * Tests evaluateDriver, which turns one driver and one frequency into a magnitude and a phase in
 * radians. Fixed cases start from the same flat driver and change only the settings under study,
 * so a failure points at one factor. Other tests compare fourth-order roll-off with second-order,
 * look drivers up by slot, feed in extreme values, and measure random drivers against a separate
 * double-precision calculation. A case that uses a crossover sets the choice and components first
 * and calls prepareNetwork last, before the driver is evaluated.
 */
#include "modeler/engine/response_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "tests/modeler/response_reference.h"

namespace modeler {
namespace {

// This short value matters: the polarity case allows a phase tolerance of 0, so the engine must
// add exactly this float and not the float nearest to pi.
constexpr float kPi = 3.14159f;
constexpr float kHalfPi = 1.570795f;

// A 0 dB driver with nothing else: every case adds only the factor it is about.
DriverParams flatDriver() {
  DriverParams d;
  clearDriver(d);
  d.polarity = "N";
  return d;
}

struct FactorCase {
  const char* name;
  std::function<void(DriverParams&)> set;
  float f;
  // Corner cases follow 1/(2 * damping) at the corner itself: 0.5 gives 1 and 0.25 gives 2. Far
  // outside the band the square of the frequency ratio remains, so 1 Hz against a 1000 Hz corner
  // gives 1e-6.
  float magnitude;
  // Compared without wrapping, so whole turns count: 2 * pi and 0 are different answers here.
  float phase;
  // Absolute, in radians; 0 demands an exact match.
  float phaseTolerance;
};

TEST(EvaluateDriver, EachFactorAtChosenFrequencies) {
  // Depth cases expect f * depth / 13500 turns: 13.5 in at 1000 Hz is one, at 250 Hz a quarter,
  // and -27 in at 500 Hz is minus one.
  const float turn = 6.28318f;
  const FactorCase cases[] = {
      {"flat", [](DriverParams&) {}, 1000, 1, 0, 0},
      {"sensitivity", [](DriverParams& d) { d.sensitivityDb = 20; }, 50, 10, 0, 0},
      {"polarity Y adds exactly pi", [](DriverParams& d) { d.polarity = "Y"; }, 300, 1, kPi, 0},
      {"low corner, at fc", [](DriverParams& d) { d.lowCornerHz = 100, d.lowDamping = 0.5f; }, 100,
       1, -kHalfPi + kPi, 1e-6f},
      {"low corner, far below", [](DriverParams& d) { d.lowCornerHz = 1000, d.lowDamping = 0.5f; },
       1, 1e-6f, kPi, 2e-3f},
      {"low corner, far above", [](DriverParams& d) { d.lowCornerHz = 20, d.lowDamping = 0.5f; },
       20000, 1, 2 * kPi, 2e-3f},
      {"low corner, damping 0.25 at fc",
       [](DriverParams& d) { d.lowCornerHz = 80, d.lowDamping = 0.25f; }, 80, 2, kHalfPi, 1e-6f},
      {"high corner 2, at fh",
       [](DriverParams& d) { d.highCornerHz = 1000, d.highDamping = 0.5f, d.highRolloffOrder = 2; },
       1000, 1, -kHalfPi, 1e-6f},
      {"high corner 4, at fh",
       [](DriverParams& d) { d.highCornerHz = 1000, d.highDamping = 0.5f, d.highRolloffOrder = 4; },
       1000, 1, -kPi, 1e-6f},
      {"high corner 2, far above",
       [](DriverParams& d) { d.highCornerHz = 100, d.highDamping = 0.7f, d.highRolloffOrder = 2; },
       40000, 1.0f / 160000, kPi, 1e-2f},  // the correction is +N*pi/2, a turn from -pi
      {"step of 0 dB", [](DriverParams& d) { d.stepFrequencyHz = 500; }, 500, 1, 0, 0},
      {"step of +6 dB, far above",
       [](DriverParams& d) { d.stepFrequencyHz = 100, d.stepHeightDb = 6; }, 40000,
       std::pow(10.0f, 0.3f), 0, 2e-3f},
      {"step of -6 dB, far below",
       [](DriverParams& d) { d.stepFrequencyHz = 3000, d.stepHeightDb = -6; }, 1, 1, 0, 3e-3f},
      {"depth 13.5 in: one turn at 1 kHz", [](DriverParams& d) { d.depthInches = 13.5f; }, 1000, 1,
       turn, 1e-5f},
      {"depth 13.5 in: a quarter turn at 250 Hz", [](DriverParams& d) { d.depthInches = 13.5f; },
       250, 1, turn / 4, 1e-6f},
      {"negative depth lags", [](DriverParams& d) { d.depthInches = -27; }, 500, 1, -turn, 1e-5f},
  };
  for (const FactorCase& c : cases) {
    DriverParams d = flatDriver();
    c.set(d);
    const DriverResponse r = evaluateDriver(d, c.f);
    // The tolerance scales with the expected value; a fixed 2e-3 would let any tiny magnitude pass
    // the 1e-6 case.
    EXPECT_NEAR(r.magnitude, c.magnitude, 2e-3f * c.magnitude) << c.name;
    EXPECT_NEAR(r.phase, c.phase, c.phaseTolerance) << c.name;
  }
}

// Two identical sections in cascade: the square of the magnitude, twice the phase change, at
// the corner itself as well as off it.
TEST(EvaluateDriver, FourthOrderHighCornerIsTheSecondOrderSquared) {
  // 2000 is the corner exactly and 2001 lies just past it, so both sides of the turning point are
  // covered.
  for (float f : {20.0f, 700.0f, 2000.0f, 2001.0f, 5000.0f, 40000.0f}) {
    for (float z : {0.1f, 0.7f, 3.0f}) {
      DriverParams d = flatDriver();
      d.highCornerHz = 2000, d.highDamping = z, d.highRolloffOrder = 2;
      const DriverResponse second = evaluateDriver(d, f);
      d.highRolloffOrder = 4;
      // With damping 0.1 at the corner, the second order gives 1/(2 * 0.1) = 5, so this must give
      // 25.
      const DriverResponse fourth = evaluateDriver(d, f);
      EXPECT_NEAR(fourth.magnitude, second.magnitude * second.magnitude,
                  1e-5f * second.magnitude * second.magnitude)
          << "f " << f << " damping " << z;
      EXPECT_NEAR(fourth.phase, 2 * second.phase, 1e-5f) << "f " << f << " damping " << z;
    }
  }
}

TEST(EvaluateDriver, SlotsOfTheModel) {
  SpeakerModel model;
  clearModel(model);
  model.driverCount = 2;
  model.drivers[2] = flatDriver();
  model.drivers[2].sensitivityDb = 40;
  // 40 dB is a factor of 10^(40/20) = 100.
  EXPECT_FLOAT_EQ(evaluateDriver(model, 2, 100).magnitude, 100);
  // Slots count from 1, so 0 is as invalid as -1 or 10; each must yield a zero response.
  for (int slot : {0, 10, -1}) {
    const DriverResponse r = evaluateDriver(model, slot, 100);
    EXPECT_EQ(r.magnitude, 0) << slot;
    EXPECT_EQ(r.phase, 0) << slot;
  }
}

// Values a hand-made file can hold: nothing infinite or NaN comes out, and where the answer is
// an ordinary number it is still found.
TEST(EvaluateDriver, GuardsKeepEveryResultFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(DriverParams&)> set;
    float f;
    // Equal bounds demand one exact value, as for the sensitivities of 1E6 and -1E6 dB. The range
    // 0..kMaxMagnitude asks only for a finite, capped result.
    float low, high;  // the magnitude lies in low..high
  } cases[] = {
      {"no low damping, at the corner",
       [](DriverParams& d) { d.lowCornerHz = 100, d.lowDamping = 0; }, 100, 1e9f, kMaxMagnitude},
      {"no high damping, at the corner",
       [](DriverParams& d) { d.highCornerHz = 100, d.highDamping = 0, d.highRolloffOrder = 4; },
       100, 1e9f, kMaxMagnitude},
      {"no low damping, off the corner: 4/3 as the formula says",
       [](DriverParams& d) { d.lowCornerHz = 100, d.lowDamping = 0; }, 200, 1.3333f, 1.3334f},
      {"huge low damping at the corner: 1/(2z) without overflow",
       [](DriverParams& d) { d.lowCornerHz = 100, d.lowDamping = 1e20f; }, 100, 4.99e-21f,
       5.01e-21f},
      {"huge high damping at the corner",
       [](DriverParams& d) { d.highCornerHz = 100, d.highDamping = 1e20f, d.highRolloffOrder = 2; },
       100, 4.99e-21f, 5.01e-21f},
      {"huge gain behind a tiny network factor",
       [](DriverParams& d) {
         // 500 dB is a factor of 10^25, whose square no longer fits a float. The expected window
         // leaves the network within 1% of unity gain.
         d.sensitivityDb = 500;
         d.crossoverChoice = crossover::kFirstHighpass;
         d.components = {1000, 1e7f, -1};
         prepareNetwork(d);
       },
       1000, 0.99e25f, 1.01e25f},
      {"step of -1000 dB", [](DriverParams& d) { d.stepFrequencyHz = 100, d.stepHeightDb = -1000; },
       10000, 0, 1e-30f},
      {"step of +1000 dB", [](DriverParams& d) { d.stepFrequencyHz = 100, d.stepHeightDb = 1000; },
       10000, 0, kMaxMagnitude},
      {"sensitivity 1E6 dB", [](DriverParams& d) { d.sensitivityDb = 1e6f; }, 100, kMaxMagnitude,
       kMaxMagnitude},
      {"sensitivity -1E6 dB", [](DriverParams& d) { d.sensitivityDb = -1e6f; }, 100, 0, 0},
      {"depth 1E38 in", [](DriverParams& d) { d.depthInches = 1e38f; }, 40000, 1, 1},
      {"roll-off order 32767 near the corner",
       [](DriverParams& d) {
         // At 99 Hz one second-order section gains about 5. Cascading 60 of them would already
         // pass the float range, and this order asks for thousands.
         d.highCornerHz = 100, d.highDamping = 0.1f, d.highRolloffOrder = 32767;
       },
       99, 0, kMaxMagnitude},
      {"roll-off order -4",
       [](DriverParams& d) { d.highCornerHz = 100, d.highDamping = 0, d.highRolloffOrder = -4; },
       100, 0, kMaxMagnitude},
      {"negative corner", [](DriverParams& d) { d.lowCornerHz = -100, d.lowDamping = 0.5f; }, 100,
       0, kMaxMagnitude},
      {"damping not a number", [&](DriverParams& d) { d.lowCornerHz = 100, d.lowDamping = nan; },
       100, 0, kMaxMagnitude},
      {"shorted load",
       [](DriverParams& d) {
         d.crossoverChoice = crossover::kSecondLowpass;
         // The first component is the load, here zero ohms; -1 ends the list.
         d.components = {0, 1e-5f, 1e-3f, -1};
         prepareNetwork(d);
       },
       1000, 0, kMaxMagnitude},
      {"frequency 0", [](DriverParams&) {}, 0, 0, 0},
      {"negative frequency", [](DriverParams&) {}, -5, 0, 0},
  };
  for (const Case& c : cases) {
    DriverParams d = flatDriver();
    c.set(d);
    const DriverResponse r = evaluateDriver(d, c.f);
    EXPECT_TRUE(std::isfinite(r.magnitude)) << c.name << ": " << r.magnitude;
    // The phase has no expected value, only finiteness: a depth of 1E38 in times 40000 Hz already
    // overflows a float.
    EXPECT_TRUE(std::isfinite(r.phase)) << c.name << ": " << r.phase;
    EXPECT_GE(r.magnitude, c.low) << c.name;
    EXPECT_LE(r.magnitude, c.high) << c.name;
  }
}

// Random drivers of every kind against the physics written apart in double: 0.01 dB and 0.1
// degree wherever the level is within 60 dB of the driver's sensitivity.
TEST(EvaluateDriver, MatchesTheDoubleReference) {
  std::mt19937 rng(1234);
  // Drawing the logarithm uniformly gives each octave the same share of points.
  std::uniform_real_distribution<double> logF(std::log(10.0), std::log(48000.0));
  int compared = 0;
  for (int i = 0; i < 420; ++i) {
    const DriverParams d = testing::randomDriver(i % network::kChoiceCount, rng);
    // The driver's own corners are tried first, since random draws would hardly ever hit them
    // exactly. An unused corner of 0 is skipped below.
    std::vector<float> frequencies = {float(d.lowCornerHz), float(d.highCornerHz),
                                      float(d.stepFrequencyHz)};
    for (int j = 0; j < 24; ++j) frequencies.push_back(float(std::exp(logF(rng))));
    for (float f : frequencies) {
      if (f <= 0) continue;
      const testing::Complex want = testing::referenceDriver(d, f);
      // The skip looks at the reference and not at the engine's answer, so an engine that wrongly
      // returned silence would still be compared and fail.
      if (testing::levelDb(want) < d.sensitivityDb - 60) continue;
      const DriverResponse got = evaluateDriver(d, f);
      ++compared;
      EXPECT_NEAR(20 * std::log10(double(got.magnitude)), testing::levelDb(want), 0.01)
          << "driver " << i << " choice " << d.crossoverChoice << " f " << f;
      // std::arg stays within one turn while the engine's phase can run over several, so plain
      // subtraction would not do.
      EXPECT_NEAR(testing::phaseDifferenceDegrees(got.phase, std::arg(want)), 0, 0.1)
          << "driver " << i << " choice " << d.crossoverChoice << " f " << f;
    }
  }
  // At most 420 * 27 = 11340 comparisons are possible; this floor keeps the test from passing
  // because nearly all points were skipped.
  EXPECT_GT(compared, 5000);
}

}  // namespace
}  // namespace modeler
