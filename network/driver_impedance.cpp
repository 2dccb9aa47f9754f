#include "network/driver_impedance.h"

#include <cmath>
#include <numbers>

namespace network {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

Impedance jOmega(double frequencyHz) {
  return {0, kTwoPi * frequencyHz};
}

}  // namespace

MotionalCircuit motionalCircuit(const ThieleSmall& driver) {
  const double w0 = kTwoPi * driver.fsHz;
  const double res = driver.reOhms * driver.qms / driver.qes;
  return {res, res / (w0 * driver.qms), driver.qms / (w0 * res)};
}

Impedance driverImpedance(const ThieleSmall& driver, double frequencyHz) {
  const MotionalCircuit m = motionalCircuit(driver);
  const Impedance s = jOmega(frequencyHz);
  const Impedance admittance = 1 / m.resOhms + 1.0 / (s * m.lcesHenries) + s * m.cmesFarads;
  return driver.reOhms + s * driver.leHenries + 1.0 / admittance;
}

ZobelNetwork zobelNetwork(double reOhms, double leHenries) {
  return {reOhms, leHenries / (reOhms * reOhms)};
}

Impedance zobelImpedance(const ZobelNetwork& zobel, double frequencyHz) {
  return zobel.rOhms + 1.0 / (jOmega(frequencyHz) * zobel.cFarads);
}

ResonanceNotch resonanceNotch(const ThieleSmall& driver) {
  const double re = driver.reOhms, w0 = kTwoPi * driver.fsHz;
  return {re * (1 + driver.qes / driver.qms), re * driver.qes / w0, 1 / (w0 * driver.qes * re)};
}

Impedance notchImpedance(const ResonanceNotch& notch, double frequencyHz) {
  const Impedance s = jOmega(frequencyHz);
  return notch.rOhms + s * notch.lHenries + 1.0 / (s * notch.cFarads);
}

Impedance inParallel(Impedance a, Impedance b) {
  if (a == 0.0 || b == 0.0) return 0;
  return a * b / (a + b);
}

// A class-B stage on rails of +-1 drives v = V sin t (V <= 1) into |Z| at angle f; the current
// is i = (V / |Z|) sin u, u = t - f. While i > 0 the upper device carries it with 1 - v across
// it:
//   p |Z| = V sin u - V^2 sin u sin(u + f),
// the same for -f (t -> pi - t), so f = |arg Z|, at most pi/2 for a passive load. At each moment
// p is a parabola in V; where its top lies below the rail, that top is sin u / (4 sin(u + f)),
// which grows with u until the top reaches V = 1. So the worst moment is at full drive:
//   p |Z| = sin u (1 - sin(u + f)),  zero slope where cos u = sin(2u + f),
// highest at u = a = (5 pi / 2 - f) / 3, where 1 - sin(a + f) = 1 - cos 2a = 2 sin^2 a:
//   p |Z| = 2 sin^3 a.
// A resistor R (f = 0, a = 5 pi / 6) gives 1 / (4 R), so the equal resistor is |Z| / (8 sin^3 a).
double equivalentPeakDissipationResistance(Impedance z) {
  const double a = (2.5 * std::numbers::pi - std::fabs(std::arg(z))) / 3;
  const double sine = std::sin(a);
  return std::abs(z) / (8 * sine * sine * sine);
}

std::optional<ImpedanceSummary> summarizeImpedance(std::span<const ImpedancePoint> curve) {
  if (curve.empty()) return std::nullopt;
  // A point takes the place of an earlier one only by more than rounding, so that a flat curve's
  // figures fall at its first point and not wherever the last bits happen to dip.
  constexpr double kRounding = 1e-9;
  const ImpedancePoint& first = curve.front();
  ImpedanceSummary summary = {std::abs(first.ohms),
                              first.frequencyHz,
                              0,
                              first.frequencyHz,
                              equivalentPeakDissipationResistance(first.ohms),
                              first.frequencyHz};
  double largestAngle = std::arg(first.ohms);
  for (const ImpedancePoint& point : curve.subspan(1)) {
    const double magnitude = std::abs(point.ohms);
    const double angle = std::arg(point.ohms);
    const double epdr = equivalentPeakDissipationResistance(point.ohms);
    if (magnitude < summary.minimumOhms * (1 - kRounding)) {
      summary.minimumOhms = magnitude;
      summary.minimumHz = point.frequencyHz;
    }
    if (std::fabs(angle) > std::fabs(largestAngle) + kRounding) {
      largestAngle = angle;
      summary.largestPhaseHz = point.frequencyHz;
    }
    if (epdr < summary.epdrOhms * (1 - kRounding)) {
      summary.epdrOhms = epdr;
      summary.epdrHz = point.frequencyHz;
    }
  }
  summary.largestPhaseDegrees = largestAngle * 180 / std::numbers::pi;
  return summary;
}

}  // namespace network
