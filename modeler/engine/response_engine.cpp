#include "modeler/engine/response_engine.h"

#include <cmath>
#include <initializer_list>

#include "modeler/engine/engine_arithmetic.h"
#include "network/float_functions.h"

namespace modeler {
namespace {

using namespace engine;
namespace floats = network::floats;

// m * a / b as written; where m * a alone overflows, m * (a / b).
float scaled(float m, float a, float b) {
  float r = m * a / b;
  if (!std::isfinite(r)) r = m * (a / b);
  return bounded(r);
}

// SQR(a^2 + b^2). Where the squares leave the float range (a damping or frequency far beyond
// any driver), the same from the larger part, so the root is still an ordinary number.
float rootSumOfSquares(float a, float b) {
  const float direct = std::sqrt(a * a + b * b);
  if (std::isfinite(direct) && direct > 1E-18f) return direct;
  const float s = std::fmax(std::fabs(a), std::fabs(b));
  if (s == 0 || !std::isfinite(s)) return s;
  const float x = a / s, y = b / s;
  return s * std::sqrt(x * x + y * y);
}

// The product of the factors left to right; where that overflows or vanishes although no
// factor is 0, the same through logarithms, so a huge gain and a tiny network factor still
// meet in the middle.
float product(std::initializer_list<float> factors) {
  float direct = 1;
  for (float x : factors) {
    if (x == 0 || std::isnan(x)) return 0;
    direct *= x;
  }
  if (std::isfinite(direct) && direct != 0) return bounded(direct);
  float logSum = 0;
  bool negative = false;
  for (float x : factors) {
    logSum += floats::log(std::fabs(x));
    negative = negative != (x < 0);
  }
  const float m = bounded(floats::exp(logSum));
  return negative ? -m : m;
}

}  // namespace

DriverConstants driverConstants(const DriverParams& d) {
  DriverConstants c;
  c.level = floats::pow(10.0f, d.sensitivityDb / 20);
  if (d.stepFrequencyHz != 0) {
    const float h = d.stepHeightDb;
    c.stepPower = floats::pow(10.0f, h / 10);
    c.stepPole = static_cast<float>(d.stepFrequencyHz) * floats::pow(10.0f, h / 20);
  }
  c.inverted = d.polarity == "Y";
  return c;
}

DriverResponse evaluateDriver(const DriverParams& d, float f) {
  return evaluateDriver(d, driverConstants(d), f);
}

namespace {

// The steps of a driver's response, in the order they apply, each turning the vector (m, p).

// 1. Sensitivity and crossover network.
void addSensitivityAndNetwork(const DriverParams& d, const network::NetworkPolynomial& net,
                              const DriverConstants& constants, float f, float& m, float& p) {
  const float w = kTwoPi * f;
  const float level = constants.level;
  if (d.crossoverChoice == 0) {
    m = bounded(level);
  } else {
    const network::NetworkFactor factor = network::evaluateNetwork(net, w);
    m = product(
        {level, net.gain, floats::pow(w, static_cast<float>(net.sPower)), factor.magnitude});
    p = net.sPower * kHalfPi + factor.angle;
  }
  // A negative gain (a component list cut short in a hand-made file) turns the vector round.
  if (m < 0) m = -m, p = p + kPi;
}

// 2. Low-frequency corner: second-order high-pass.
void addLowCorner(const DriverParams& d, float f, float& m, float& p) {
  if (d.lowCornerHz != 0) {
    const float fc = d.lowCornerHz;
    const float z = d.lowDamping;
    const float x = f / fc;
    m = bounded(m / divisor(rootSumOfSquares(1 - x * x, 2 * z / fc * f)));
    const float u = 1 - x * x;
    if (nearZero(u)) {
      p = p - kHalfPi;
    } else {
      p = p - floats::atan(2 * z * f / (fc * u));
      if (f > fc) p = p + kPi;
    }
    m = scaled(m, f * f, fc * fc);
    p = p + kPi;
  }
}

// 3. High-frequency corner: a second-order low-pass raised to N/2.
void addHighCorner(const DriverParams& d, float f, float& m, float& p) {
  if (d.highCornerHz != 0) {
    const float fh = d.highCornerHz;
    const float zh = d.highDamping;
    const int n = d.highRolloffOrder;
    const float x = f / fh;
    const float a = 1 - x * x;
    const float b = 2 * zh / fh * f;
    float power = floats::pow(a * a + b * b, n / 4.0f);
    // Squares out of range: the root first, then the power of it.
    if (!std::isfinite(power) || power == 0) power = floats::pow(rootSumOfSquares(a, b), n / 2.0f);
    m = bounded(m / (n > 0 ? divisor(power) : power));
    const float u = 1 - x * x;
    if (nearZero(u)) {
      p = p - n * kHalfPi / 2;
    } else {
      p = p - n * floats::atan(2 * zh * f / (fh * u)) / 2;
      if (f > fh) p = p + n * kPi / 2;
    }
  }
}

// 4. Response step: a first-order shelf from 0 dB to stepHeightDb.
void addResponseStep(const DriverParams& d, const DriverConstants& constants, float f, float& m,
                     float& p) {
  if (d.stepFrequencyHz != 0) {
    const float fs = d.stepFrequencyHz;
    const float power = constants.stepPower;
    const float top = fs * fs + 36 * f * f;  // 36 = 6^2
    // A step so deep that 10^(h/10) is 0 silences the highs.
    m = power == 0 ? 0 : bounded(m * std::sqrt(top / (fs * fs + 36 * f * f / power)));
    const float pole = constants.stepPole;
    const float poleAngle =
        pole == 0 ? std::copysign(kHalfPi, fs) : floats::atan(kStepShape / pole * f);
    p = p + floats::atan(kStepShape / fs * f) - poleAngle;
  }
}

// 5. Depth displacement. A delay too long for a float is, at that size, a whole number of
// turns: it adds nothing.
void addDepthDelay(const DriverParams& d, float f, float& p) {
  const float delay = d.depthInches * kTwoPi * f / kSpeedOfSound;
  if (std::isfinite(delay)) p = p + delay;
}

// 6. Polarity.
void addPolarity(const DriverConstants& constants, float& p) {
  if (constants.inverted) p = p + kPi;
}

}  // namespace

DriverResponse evaluateDriver(const DriverParams& d, const DriverConstants& constants, float f) {
  return evaluateDriver(d, d.polynomial, constants, f);
}

DriverResponse evaluateDriver(const DriverParams& d, const network::NetworkPolynomial& network,
                              const DriverConstants& constants, float f) {
  if (!(f > 0) || !std::isfinite(f)) return {};
  float m = 0;
  float p = 0;
  addSensitivityAndNetwork(d, network, constants, f, m, p);
  addLowCorner(d, f, m, p);
  addHighCorner(d, f, m, p);
  addResponseStep(d, constants, f, m, p);
  addDepthDelay(d, f, p);
  addPolarity(constants, p);
  if (!std::isfinite(p)) p = 0;
  return {bounded(m), p};
}

DriverResponse evaluateDriver(const SpeakerModel& model, int slot, float f) {
  if (slot < 1 || slot > kMaxDrivers) return {};
  return evaluateDriver(model.drivers[slot], f);
}

}  // namespace modeler
