// Three drivers for the impedance tests, given as their moving systems are built (force factor,
// moving mass, suspension compliance and losses), and their Thiele-Small parameters worked out
// from those by the definitions alone.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "network/driver_impedance.h"

namespace network::testing {

struct MechanicalDriver {
  std::string name;
  double reOhms, leHenries;
  double blTeslaMetres;          // force factor
  double mmsKilograms;           // moving mass
  double cmsMetresPerNewton;     // suspension compliance
  double rmsKilogramsPerSecond;  // mechanical losses
};

inline const std::vector<MechanicalDriver>& mechanicalDrivers() {
  static const std::vector<MechanicalDriver> drivers = {
      {"woofer", 6.0, 0.9e-3, 7.5, 0.025, 0.8e-3, 1.5},
      {"midrange", 5.6, 0.35e-3, 5.0, 0.006, 0.4e-3, 0.9},
      {"tweeter", 4.7, 0.05e-3, 3.2, 0.0004, 0.05e-3, 0.6},
  };
  return drivers;
}

// fs where the mass resonates with the compliance; Qms = w0 Mms / Rms, the mechanical losses'
// share; Qes = w0 Mms Re / Bl^2, the share of the coil's resistance through the motor.
inline ThieleSmall thieleSmallOf(const MechanicalDriver& d) {
  const double w0 = 1 / std::sqrt(d.mmsKilograms * d.cmsMetresPerNewton);
  return {d.reOhms, d.leHenries, w0 / (2 * std::numbers::pi),
          w0 * d.mmsKilograms / d.rmsKilogramsPerSecond,
          w0 * d.mmsKilograms * d.reOhms / (d.blTeslaMetres * d.blTeslaMetres)};
}

// The terminals' impedance from the motor's equations: the voice coil, plus the moving system's
// mechanical impedance seen through the force factor, Bl^2 / (Rms + j w Mms + 1 / (j w Cms)).
inline std::complex<double> impedanceOf(const MechanicalDriver& d, double frequencyHz) {
  const std::complex<double> s(0, 2 * std::numbers::pi * frequencyHz);
  const std::complex<double> mechanical =
      d.rmsKilogramsPerSecond + s * d.mmsKilograms + 1.0 / (s * d.cmsMetresPerNewton);
  return d.reOhms + s * d.leHenries + d.blTeslaMetres * d.blTeslaMetres / mechanical;
}

// 10 Hz to 40 kHz at 48 points per octave.
inline std::vector<double> testFrequencies() {
  std::vector<double> frequencies;
  for (int k = 0; 10 * std::exp2(k / 48.0) <= 40000; ++k)
    frequencies.push_back(10 * std::exp2(k / 48.0));
  return frequencies;
}

}  // namespace network::testing
