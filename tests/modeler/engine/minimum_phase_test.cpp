#include "modeler/engine/minimum_phase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

namespace modeler {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

Complex highPass2(double f, double fc, double q) {
  const Complex s(0, f / fc);
  return s * s / (s * s + s / q + 1.0);
}
Complex lowPass2(double f, double fc, double q) {
  const Complex s(0, f / fc);
  return 1.0 / (s * s + s / q + 1.0);
}

// Systems of known phase, their levels sampled at 48 points per octave: the phase worked out from
// the level alone is theirs within 1 degree wherever the level is within 20 dB of its maximum.
TEST(MinimumPhase, GivesBackThePhaseOfMinimumPhaseSystems) {
  struct Case {
    const char* what;
    double lowHz, highHz;
    std::function<Complex(double)> h;
  };
  const Case cases[] = {
      {"2nd order high-pass, Q 0.707", 10, 20000,
       [](double f) { return highPass2(f, 100, 0.707); }},
      {"2nd order high-pass, Q 0.5", 10, 20000, [](double f) { return highPass2(f, 100, 0.5); }},
      {"2nd order high-pass, Q 2", 10, 20000, [](double f) { return highPass2(f, 100, 2); }},
      {"2nd order high-pass, data from a third of fc", 33, 20000,
       [](double f) { return highPass2(f, 100, 0.707); }},
      {"4th order low-pass (two sections)", 20, 40000,
       [](double f) { return std::pow(lowPass2(f, 3000, 0.707), 2); }},
      {"a woofer: high-pass at 45 Hz, low-pass at 2500 Hz, a step", 10, 40000,
       [](double f) {
         const double g = std::pow(10.0, -4 / 20.0);  // a 4 dB step down from 600 Hz
         return highPass2(f, 45, 1.0) * lowPass2(f, 2500, 0.6) * Complex(1, 6 * f / 600) /
                Complex(1, 6 * f / (600 * g));
       }},
      {"first order high-pass: +6 dB per octave below 500 Hz", 20, 20000,
       [](double f) { return Complex(0, f / 500) / Complex(1, f / 500); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> f, level;
    std::vector<Complex> h;
    for (double x = c.lowHz; x <= c.highHz * 1.0001; x *= std::pow(2.0, 1.0 / 48)) {
      f.push_back(x);
      h.push_back(c.h(x));
      level.push_back(20 * std::log10(std::abs(h.back())));
    }
    const std::vector<double> phase = minimumPhase(f, level);
    ASSERT_EQ(phase.size(), f.size());
    const double top = *std::max_element(level.begin(), level.end());
    double worst = 0;
    int compared = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (level[i] < top - 20) continue;
      const double error = std::remainder(phase[i] - std::arg(h[i]), 2 * kPi) * 180 / kPi;
      worst = std::max(worst, std::fabs(error));
      ++compared;
      EXPECT_LT(std::fabs(error), 1.0) << "f " << f[i] << " level " << level[i];
    }
    EXPECT_GT(compared, 48);
    std::printf("%s: worst %.3f degrees\n", c.what, worst);
  }
}

// Levels whose phase is known exactly: flat has none, a constant slope of 6 dB per octave is
// +90 degrees everywhere (the tails carry it on), -12 dB per octave -180; one point, or none,
// has no phase.
TEST(MinimumPhase, ConstantSlopesAndDegenerateCurves) {
  struct Case {
    const char* what;
    double dbPerOctave;
    double degrees;
  };
  const Case cases[] = {{"flat", 0, 0}, {"+6 dB/oct", 6.0206, 90}, {"-12 dB/oct", -12.0412, -180}};

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> f, level;
    for (double x = 100; x <= 1000; x *= 1.1) {
      f.push_back(x);
      level.push_back(80 + c.dbPerOctave * std::log2(x / 100));
    }
    for (double phase : minimumPhase(f, level)) EXPECT_NEAR(phase * 180 / kPi, c.degrees, 0.01);
  }
  EXPECT_EQ(minimumPhase(std::vector<double>{}, std::vector<double>{}).size(), 0u);
  EXPECT_EQ(minimumPhase(std::vector<double>{1000}, std::vector<double>{90}),
            std::vector<double>{0});
  // Levels beyond any measurement give a finite phase (0 where they overflow), never NaN.
  for (double phase : minimumPhase(std::vector<double>{1, 1.0000001, 1E300},
                                   std::vector<double>{-1E300, 1E300, 0}))
    EXPECT_TRUE(std::isfinite(phase));
}

}  // namespace
}  // namespace modeler
