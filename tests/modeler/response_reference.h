// The driver physics written apart from the engine, in double precision: each factor as the
// complex transfer function it stands for, the network solved from its ladder. Random drivers
// and models for comparing the two.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "modeler/model/speaker_model.h"
#include "tests/network/ladder.h"

namespace modeler::testing {

using Complex = std::complex<double>;

inline Complex referenceDriver(const DriverParams& d, double f) {
  // The programs' angular frequency is 6.28318 f by definition; beside a band-pass network's
  // null the level moves 0.01 dB on the difference to 2 pi f.
  const double w = 6.28318 * f;
  const Complex s(0, w);
  Complex h = std::pow(10.0, d.sensitivityDb / 20.0);
  if (d.crossoverChoice != 0)
    h *= network::testing::ladderResponse(d.crossoverChoice, d.components, w);
  if (d.lowCornerHz != 0) {
    const double wc = 6.28318 * d.lowCornerHz;
    h *= s * s / (s * s + 2.0 * double(d.lowDamping) * wc * s + wc * wc);
  }
  if (d.highCornerHz != 0) {
    const double x = f / d.highCornerHz;
    const Complex section = 1.0 / Complex(1 - x * x, 2 * double(d.highDamping) * x);
    h *= d.highRolloffOrder == 4 ? section * section : section;
  }
  if (d.stepFrequencyHz != 0) {
    const double g = std::pow(10.0, d.stepHeightDb / 20.0);
    const double fs = d.stepFrequencyHz;
    h *= Complex(1, 6 * f / fs) / Complex(1, 6 * f / (fs * g));
  }
  // Sound takes depth / 13500 seconds over the displacement; a positive depth leads.
  h *= std::polar(1.0, double(d.depthInches) * w / 13500);
  if (d.polarity == "Y") h = -h;
  return h;
}

// Random component values for `choice` that make a crossover: no boost above 6 dB anywhere in
// the audio band. (A resonant network of +30 dB is no crossover, and its float polynomial has
// lost the last digits that a 0.01 dB comparison needs.)
inline network::Components randomCrossover(int choice, std::mt19937& rng) {
  for (;;) {
    const network::Components k = network::testing::randomComponents(choice, rng);
    // Steps of 0.4 %: a peak narrower than that would need a Q above 100.
    double f = 10;
    while (f < 50000 &&
           std::abs(network::testing::ladderResponse(choice, k, 2 * std::numbers::pi * f)) <= 2)
      f *= 1.004;
    if (f >= 50000) return k;
  }
}

// A driver as the editor would let one be typed: every optional part present or not.
inline DriverParams randomDriver(int choice, std::mt19937& rng) {
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  auto logUniform = [&](double lo, double hi) {
    return std::exp(uniform(std::log(lo), std::log(hi)));
  };
  auto chance = [&] { return uniform(0, 1) < 0.6; };
  DriverParams d;
  clearDriver(d);
  d.sensitivityDb = float(uniform(80, 100));
  if (chance()) {
    d.lowCornerHz = int16_t(logUniform(15, 2000));
    d.lowDamping = float(logUniform(0.1, 5));
  }
  if (chance()) {
    d.highCornerHz = int16_t(logUniform(200, 30000));
    d.highDamping = float(logUniform(0.1, 5));
    d.highRolloffOrder = chance() ? 2 : 4;
  }
  if (chance()) {
    d.stepFrequencyHz = int16_t(logUniform(50, 10000));
    d.stepHeightDb = float(uniform(-12, 12));
  }
  d.depthInches = chance() ? float(uniform(-10, 10)) : 0;
  d.polarity = chance() ? "N" : "Y";
  d.crossoverChoice = int16_t(choice);
  if (choice != 0) d.components = randomCrossover(choice, rng);
  prepareNetwork(d);
  return d;
}

inline double levelDb(Complex h) {
  return 20 * std::log10(std::abs(h));
}

// The difference of two phases in degrees, taken round to -180..180.
inline double phaseDifferenceDegrees(double a, double b) {
  double d = std::remainder(a - b, 2 * std::numbers::pi);
  return d * 180 / std::numbers::pi;
}

}  // namespace modeler::testing
