// The driver's impedance against the motor's own equations, the Zobel and the notch against
// flatness, and the equivalent peak dissipation resistance against the output device's
// dissipation found by brute force.
#include "network/driver_impedance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tests/network/drivers.h"

namespace network {
namespace {

using testing::impedanceOf;
using testing::mechanicalDrivers;
using testing::testFrequencies;
using testing::thieleSmallOf;

double relative(Impedance ours, Impedance reference) {
  return std::abs(ours - reference) / std::abs(reference);
}

double degrees(Impedance z) {
  return std::arg(z) * 180 / std::numbers::pi;
}

TEST(DriverImpedance, MatchesTheMotorEquations) {
  for (const testing::MechanicalDriver& d : mechanicalDrivers()) {
    const ThieleSmall driver = thieleSmallOf(d);
    // The parallel RLC is the moving system seen through Bl: losses, compliance, mass.
    const double bl2 = d.blTeslaMetres * d.blTeslaMetres;
    const MotionalCircuit m = motionalCircuit(driver);
    EXPECT_NEAR(m.resOhms, bl2 / d.rmsKilogramsPerSecond, 1e-12 * m.resOhms) << d.name;
    EXPECT_NEAR(m.lcesHenries, bl2 * d.cmsMetresPerNewton, 1e-12 * m.lcesHenries) << d.name;
    EXPECT_NEAR(m.cmesFarads, d.mmsKilograms / bl2, 1e-12 * m.cmesFarads) << d.name;
    for (double f : testFrequencies())
      EXPECT_LT(relative(driverImpedance(driver, f), impedanceOf(d, f)), 1e-12)
          << d.name << " at " << f << " Hz";
    // At fs the motion's reactances cancel: the peak is Re + Res, less only the coil's Le.
    const Impedance peak =
        driverImpedance({driver.reOhms, 0, driver.fsHz, driver.qms, driver.qes}, driver.fsHz);
    EXPECT_NEAR(peak.real(), driver.reOhms * (1 + driver.qms / driver.qes), 1e-9) << d.name;
    EXPECT_NEAR(peak.imag(), 0, 1e-9) << d.name;
  }
}

// The coil with its Zobel is Re at every frequency; the coil and the motion with the notch (and
// no inductance) is Re too. With the inductance, Zobel and notch side by side leave the peaks of
// their interplay, which the table's drivers keep within 11 % (measured 9.7 %, 8.3 %, 10.4 %),
// from resonance peaks of 4.6 to 7.3 times Re.
TEST(DriverImpedance, ZobelAndNotchMakeTheDriverResistive) {
  for (const testing::MechanicalDriver& d : mechanicalDrivers()) {
    const ThieleSmall driver = thieleSmallOf(d);
    const ZobelNetwork zobel = zobelNetwork(driver.reOhms, driver.leHenries);
    EXPECT_DOUBLE_EQ(zobel.rOhms, driver.reOhms) << d.name;
    EXPECT_NEAR(zobel.cFarads * driver.reOhms * driver.reOhms, driver.leHenries, 1e-15) << d.name;
    const ResonanceNotch notch = resonanceNotch(driver);
    const ThieleSmall noCoil = {driver.reOhms, 0, driver.fsHz, driver.qms, driver.qes};
    double worstBoth = 0, peakBefore = 0;
    for (double f : testFrequencies()) {
      const Impedance coil(driver.reOhms, 2 * std::numbers::pi * f * driver.leHenries);
      EXPECT_LT(relative(inParallel(coil, zobelImpedance(zobel, f)), driver.reOhms), 1e-12)
          << d.name << " coil and Zobel at " << f << " Hz";
      EXPECT_LT(
          relative(inParallel(driverImpedance(noCoil, f), notchImpedance(notch, f)), driver.reOhms),
          1e-12)
          << d.name << " notch at " << f << " Hz";
      const Impedance both =
          inParallel(inParallel(driverImpedance(driver, f), zobelImpedance(zobel, f)),
                     notchImpedance(notch, f));
      worstBoth = std::max(worstBoth, relative(both, driver.reOhms));
      peakBefore = std::max(peakBefore, std::abs(driverImpedance(driver, f)) / driver.reOhms);
    }
    EXPECT_LT(worstBoth, 0.11) << d.name;
    EXPECT_GT(peakBefore, 4.5) << d.name;
  }
}

// The upper and the lower device of a class-B stage on rails of +-1, the load `z` driven by
// V sin t: the highest instantaneous dissipation of either, over one period and every V up to the
// rail, searched on a grid.
double peakDissipation(Impedance z, int timeSteps, int levelSteps) {
  double peak = 0;
  for (int k = 0; k < timeSteps; ++k) {
    const double t = 2 * std::numbers::pi * k / timeSteps;
    const double voltage = std::sin(t), current = std::sin(t - std::arg(z)) / std::abs(z);
    for (int n = 0; n <= levelSteps; ++n) {
      const double level = double(n) / levelSteps;
      const double v = level * voltage, i = level * current;
      peak = std::max(peak, i > 0 ? (1 - v) * i : (1 + v) * -i);
    }
  }
  return peak;
}

// A resistor R dissipates at most 1 / (4 R) in either device (half the rail across it).
double resistanceOfPeak(double dissipation) {
  return 1 / (4 * dissipation);
}

TEST(EquivalentPeakDissipation, AgreesWithTheDevicesDissipation) {
  for (int angle = -90; angle <= 90; angle += 15) {
    const Impedance z = std::polar(8.0, angle * std::numbers::pi / 180);
    const double ours = equivalentPeakDissipationResistance(z);
    const double found = resistanceOfPeak(peakDissipation(z, 3600, 200));
    EXPECT_NEAR(ours / found, 1, 1e-5) << angle << " degrees: " << ours << " against " << found;
  }
  // A resistor is itself; a pure reactance is |Z| / (3 sqrt 3), at the peak of sin^2 u (1 - cos u).
  EXPECT_NEAR(equivalentPeakDissipationResistance(8), 8, 1e-12);
  EXPECT_NEAR(equivalentPeakDissipationResistance({0, -8}), 8 / (3 * std::sqrt(3.0)), 1e-12);
}

// A curve's summary against a plain walk over the same points in the test.
struct SummaryCase {
  const char* what;
  std::vector<ImpedancePoint> curve;
  double minimumOhms, largestPhaseDegrees, epdrOhms;  // the figures by hand; NAN: not known
  double tolerance;
};

std::vector<ImpedancePoint> curveOf(auto impedance) {
  std::vector<ImpedancePoint> curve;
  for (double f : testFrequencies()) curve.push_back({f, impedance(f)});
  return curve;
}

TEST(ImpedanceSummary, TheFiguresTheAmplifierMeets) {
  const testing::MechanicalDriver& woofer = mechanicalDrivers()[0];
  const ThieleSmall driver = thieleSmallOf(woofer);
  const ZobelNetwork zobel = zobelNetwork(8, 0.5e-3);
  const auto compensatedCoil = [&](double f) {
    return inParallel(Impedance(8, 2 * std::numbers::pi * f * 0.5e-3), zobelImpedance(zobel, f));
  };
  const SummaryCase cases[] = {
      {"a resistor", curveOf([](double) { return Impedance(6.8); }), 6.8, 0, 6.8, 1e-12},
      {"two Zobel-compensated 8 ohm coils in parallel",
       curveOf([&](double f) { return inParallel(compensatedCoil(f), compensatedCoil(f)); }), 4, 0,
       4, 0.01 * 4},
      {"the woofer", curveOf([&](double f) { return impedanceOf(woofer, f); }), NAN, NAN, NAN, 0},
      {"the woofer with its Zobel", curveOf([&](double f) {
         return inParallel(impedanceOf(woofer, f),
                           zobelImpedance(zobelNetwork(driver.reOhms, driver.leHenries), f));
       }),
       NAN, NAN, NAN, 0},
  };
  for (const SummaryCase& c : cases) {
    const std::optional<ImpedanceSummary> summary = summarizeImpedance(c.curve);
    ASSERT_TRUE(summary) << c.what;
    // The same figures by walking the points: the lowest |Z|, the angle farthest from zero, the
    // lowest resistance of the devices' peak dissipation found by search.
    double minimum = INFINITY, minimumHz = 0, phase = 0, phaseHz = 0, epdr = INFINITY;
    for (const ImpedancePoint& p : c.curve) {
      if (std::abs(p.ohms) < minimum) minimum = std::abs(p.ohms), minimumHz = p.frequencyHz;
      if (std::fabs(degrees(p.ohms)) > std::fabs(phase))
        phase = degrees(p.ohms), phaseHz = p.frequencyHz;
      const double found = resistanceOfPeak(peakDissipation(p.ohms, 360, 20));
      epdr = std::min(epdr, found);
    }
    EXPECT_NEAR(summary->minimumOhms / minimum, 1, 1e-9) << c.what;
    EXPECT_NEAR(summary->largestPhaseDegrees, phase, 1e-6) << c.what;
    if (std::isnan(c.minimumOhms)) {
      EXPECT_EQ(summary->minimumHz, minimumHz) << c.what;
      EXPECT_EQ(summary->largestPhaseHz, phaseHz) << c.what;
    } else {
      // A flat curve's figures, equal but for rounding, fall at its first point.
      const double firstHz = c.curve.front().frequencyHz;
      EXPECT_EQ(summary->minimumHz, firstHz) << c.what;
      EXPECT_EQ(summary->largestPhaseHz, firstHz) << c.what;
      EXPECT_EQ(summary->epdrHz, firstHz) << c.what;
    }
    // The search's coarse grid finds a little less dissipation than there is, so the frequencies
    // of two nearly equal points may differ: the search's figure at ours is the lowest too.
    EXPECT_NEAR(summary->epdrOhms / epdr, 1, 2e-3) << c.what;
    const auto at = std::find_if(c.curve.begin(), c.curve.end(), [&](const ImpedancePoint& p) {
      return p.frequencyHz == summary->epdrHz;
    });
    ASSERT_NE(at, c.curve.end()) << c.what;
    EXPECT_NEAR(resistanceOfPeak(peakDissipation(at->ohms, 360, 20)) / epdr, 1, 2e-3) << c.what;
    if (!std::isnan(c.minimumOhms)) {
      EXPECT_NEAR(summary->minimumOhms, c.minimumOhms, c.tolerance) << c.what;
      EXPECT_NEAR(summary->largestPhaseDegrees, c.largestPhaseDegrees, 1e-6) << c.what;
      EXPECT_NEAR(summary->epdrOhms, c.epdrOhms, c.tolerance) << c.what;
    }
  }
  EXPECT_FALSE(summarizeImpedance({}));
}

}  // namespace
}  // namespace network
