/*
 * Writes a crossover ladder's transfer function as polynomial coefficients and evaluates their
 * ratio at one frequency. buildNetworkPolynomial sets the numerator to 1, guards the load against
 * zero and hands over to a builder chosen by the filter's order, which writes the gain, the power
 * of s and B(s). evaluateNetwork then reads only the coefficients and degrees; K and s^n are left
 * to the caller. Nothing is shared between calls except the caller's NetworkPolynomial.
 */
#include "network/network_polynomial.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "network/float_functions.h"
#include "network/polynomial_terms.h"

namespace network {
namespace {

// A divisor that counts as zero (a shorted load, a zero resistor) is taken as 1E-10 of its sign:
// the network then behaves as the nearly shorted circuit it is, and nothing becomes infinite.
float divisor(float value) {
  // 0 becomes 1E-10 and -5E-11 becomes -1E-10, while 8 passes unchanged. A NaN fails both
  // comparisons and comes back as it is.
  if (value > -1E-10f && value < 1E-10f) return value < 0 ? -1E-10f : 1E-10f;
  return value;
}

void setCoefficients(std::array<float, 11>& target, int16_t& degree,
                     std::initializer_list<float> values) {
  // Clears what an earlier, longer polynomial left behind. The degree follows from the number of
  // values, zeros included: {1, 0, 0} has degree 2. The array holds 11 values and the loop does
  // not check.
  target.fill(0);
  int i = 0;
  for (float v : values) target[i++] = v;
  degree = static_cast<int16_t>(i - 1);
}

void evaluatePolynomial(const std::array<float, 11>& c, int degree, float w, float& re, float& im) {
  withDegree(degree, [&](auto d) {
    // The degree arrives as a compile-time constant, and if constexpr keeps the -1 case from
    // instantiating polynomialTerms.
    if constexpr (d.value >= 0)
      polynomialTerms<d.value>(c, w, re, im);
    else
      re = 0, im = 0;
  });
}

// Each family below fills the gain, the power of s and B(s) of its choices from the SI values k
// and the load k0 taken as a divisor; A(s) is 1 unless the family sets it.

void buildNotch(const Components& k, float k0, NetworkPolynomial& p) {
  p.gain = 1, p.sPower = 0;
  setCoefficients(p.numeratorCoeffs, p.numeratorDegree, {1, k[3] / divisor(k[1]), k[2] * k[3]});
  // Two guarded values can multiply to as little as 1E-20, hence the outer divisor. A and B differ
  // only in the s term: where w^2 k2 k3 = 1 the rest cancels and A/B is k0 / (k0 + k1), so 8 ohms
  // into 8 ohms gives 0.5.
  setCoefficients(p.denominatorCoeffs, p.denominatorDegree,
                  {1, (k[0] + k[1]) * k[3] / divisor(k0 * divisor(k[1])), k[2] * k[3]});
}

void buildFirstOrder(int choice, const Components& k, float k0, NetworkPolynomial& p) {
  auto& B = p.denominatorCoeffs;
  switch (choice) {
    case crossover::kFirstLowpass:
      p.gain = 1, p.sPower = 0;
      setCoefficients(B, p.denominatorDegree, {1, k[1] / k0});
      break;
    case crossover::kFirstHighpass:
      // The gain equals the highest coefficient of B, so H tends to 1 far above the corner. With 8
      // ohms and 20 uF both are 1.6E-4 s, a corner at 6250 rad/s. The load multiplies here, so the
      // raw k[0] serves and a zero load gives a gain of 0.
      p.gain = k[0] * k[1], p.sPower = 1;
      setCoefficients(B, p.denominatorDegree, {1, k[0] * k[1]});
      break;
    case crossover::kFirstBandpass:
      p.gain = k[0] * k[1], p.sPower = 1;
      setCoefficients(B, p.denominatorDegree, {1, k[0] * k[1], k[1] * k[2]});
      break;
  }
}

void buildSecondOrder(int choice, const Components& k, float k0, NetworkPolynomial& p) {
  auto& B = p.denominatorCoeffs;
  switch (choice) {
    case crossover::kSecondLowpass:
      p.gain = 1, p.sPower = 0;
      setCoefficients(B, p.denominatorDegree, {1, k[2] / k0, k[1] * k[2]});
      break;
    case crossover::kSecondHighpass:
      p.gain = k[1] * k[2], p.sPower = 2;
      setCoefficients(B, p.denominatorDegree, {1, k[1] / k0, k[1] * k[2]});
      break;
    case crossover::kSecondBandpass:
      p.gain = k[3] * k[4], p.sPower = 2;
      setCoefficients(B, p.denominatorDegree,
                      {1, (k[2] + k[3]) / k0, k[1] * k[2] + k[1] * k[3] + k[3] * k[4],
                       k[2] * k[3] * k[4] / k0, k[1] * k[2] * k[3] * k[4]});
      break;
  }
}

void buildThirdBandpass(const Components& k, NetworkPolynomial& p) {
  // The element next to the load is in series with it, so k0 only ever multiplies, always together
  // with k1 in the odd coefficients. No guarded load is needed.
  p.gain = k[0] * k[1] * k[2] * k[3], p.sPower = 3;
  const float inner = k[3] * k[4] + k[3] * k[6] + k[5] * k[6];
  setCoefficients(
      p.denominatorCoeffs, p.denominatorDegree,
      {1, k[0] * k[1], k[1] * k[2] + k[2] * k[3] + inner, k[0] * k[1] * (k[2] * k[3] + inner),
       k[1] * k[2] * inner + k[3] * k[5] * k[6] * (k[2] + k[4]),
       k[0] * k[1] * k[3] * k[5] * k[6] * (k[2] + k[4]), k[1] * k[2] * k[3] * k[4] * k[5] * k[6]});
}

void buildThirdOrder(int choice, const Components& k, float k0, NetworkPolynomial& p) {
  auto& B = p.denominatorCoeffs;
  switch (choice) {
    case crossover::kThirdLowpass:
      p.gain = 1, p.sPower = 0;
      setCoefficients(B, p.denominatorDegree,
                      {1, (k[1] + k[3]) / k0, k[2] * k[3], k[1] * k[2] * k[3] / k0});
      break;
    case crossover::kThirdHighpass:
      p.gain = k[0] * k[1] * k[2] * k[3], p.sPower = 3;
      setCoefficients(B, p.denominatorDegree,
                      {1, k[0] * k[1], (k[1] + k[3]) * k[2], k[0] * k[1] * k[2] * k[3]});
      break;
    case crossover::kThirdBandpass:
      buildThirdBandpass(k, p);
      break;
  }
}

void buildFourthBandpass(const Components& k, float k0, NetworkPolynomial& p) {
  p.gain = k[5] * k[6] * k[7] * k[8], p.sPower = 4;
  // k1 lies across the load, which together admit 1/k0 + s k1. So each odd coefficient, a sum
  // divided by k0, returns in the next even one as the same sum times k1: b1 in b2, b3 in b4, b5
  // in b6 and b7 in b8.
  const float b1 = (k[2] + k[4] + k[5]) / k0;
  const float b2 =
      (k[2] + k[4] + k[5]) * k[1] + (k[4] + k[5]) * k[3] + (k[5] + k[7]) * k[6] + k[7] * k[8];
  const float b3 = (k[2] * k[3] * (k[4] + k[5]) +
                    k[6] * (k[2] * k[5] + k[2] * k[7] + k[4] * k[5] + k[4] * k[7] + k[5] * k[7]) +
                    k[7] * k[8] * (k[2] + k[4] + k[5])) /
                   k0;
  // k[0] * b3 undoes the division by k0, leaving the sum of b3 times k1. b6 reuses b5 in the same
  // way.
  const float b4 = k[0] * k[1] * b3 + k[3] * k[6] * (k[4] * k[5] + k[4] * k[7] + k[5] * k[7]) +
                   k[3] * k[7] * k[8] * (k[4] + k[5]) + k[5] * k[6] * k[7] * k[8];
  const float b5 =
      (k[2] * k[3] * k[6] * (k[4] * k[5] + k[4] * k[7] + k[5] * k[7]) +
       k[2] * k[3] * k[7] * k[8] * (k[4] + k[5]) + k[5] * k[6] * k[7] * k[8] * (k[2] + k[4])) /
      k0;
  const float b6 = k[0] * k[1] * b5 + k[3] * k[4] * k[5] * k[6] * k[7] * k[8];
  const float b7 = k[2] * k[3] * k[4] * k[5] * k[6] * k[7] * k[8] / k0;
  const float b8 = k[1] * k[2] * k[3] * k[4] * k[5] * k[6] * k[7] * k[8];
  setCoefficients(p.denominatorCoeffs, p.denominatorDegree, {1, b1, b2, b3, b4, b5, b6, b7, b8});
}

void buildFourthOrder(int choice, const Components& k, float k0, NetworkPolynomial& p) {
  auto& B = p.denominatorCoeffs;
  switch (choice) {
    case crossover::kFourthLowpass:
      p.gain = 1, p.sPower = 0;
      setCoefficients(B, p.denominatorDegree,
                      {1, (k[2] + k[4]) / k0, k[1] * k[2] + k[1] * k[4] + k[3] * k[4],
                       k[2] * k[3] * k[4] / k0, k[1] * k[2] * k[3] * k[4]});
      break;
    case crossover::kFourthHighpass:
      p.gain = k[1] * k[2] * k[3] * k[4], p.sPower = 4;
      setCoefficients(B, p.denominatorDegree,
                      {1, k[1] / k0, k[1] * k[2] + k[2] * k[3] + k[3] * k[4],
                       k[1] * k[3] * (k[2] + k[4]) / k0, k[1] * k[2] * k[3] * k[4]});
      break;
    case crossover::kFourthBandpass:
      buildFourthBandpass(k, k0, p);
      break;
  }
}

}  // namespace

void buildNetworkPolynomial(int choice, const Components& k, NetworkPolynomial& p) {
  if (!isKnownChoice(choice)) return;
  // The builders rely on this numerator; only buildNotch replaces it. It comes after the check of
  // the choice, so an unknown choice changes nothing.
  setCoefficients(p.numeratorCoeffs, p.numeratorDegree, {1});
  const float k0 = divisor(k[0]);
  switch (choice) {
    case crossover::kNone:
      p.gain = 1, p.sPower = 0;
      setCoefficients(p.denominatorCoeffs, p.denominatorDegree, {1});
      break;
    case crossover::kNotch:
      buildNotch(k, k0, p);
      break;
    case crossover::kFirstLowpass:
    case crossover::kFirstHighpass:
    case crossover::kFirstBandpass:
      buildFirstOrder(choice, k, k0, p);
      break;
    case crossover::kSecondLowpass:
    case crossover::kSecondHighpass:
    case crossover::kSecondBandpass:
      buildSecondOrder(choice, k, k0, p);
      break;
    case crossover::kThirdLowpass:
    case crossover::kThirdHighpass:
    case crossover::kThirdBandpass:
      buildThirdOrder(choice, k, k0, p);
      break;
    case crossover::kFourthLowpass:
    case crossover::kFourthHighpass:
    case crossover::kFourthBandpass:
      buildFourthOrder(choice, k, k0, p);
      break;
  }
}

NetworkFactor evaluateNetwork(const NetworkPolynomial& p, float w) {
  float reA, imA, reB, imB;
  evaluatePolynomial(p.numeratorCoeffs, p.numeratorDegree, w, reA, imA);
  evaluatePolynomial(p.denominatorCoeffs, p.denominatorDegree, w, reB, imB);
  // B(jw) is scaled to its larger part before squaring: |B|^2 of a high-order network in its
  // stop band exceeds the float range while the ratio A/B is still an ordinary number.
  const float scale = std::max(std::fabs(reB), std::fabs(imB));
  // B(jw) = 0 (an empty polynomial) or overflowed has no response: show silence, never NaN.
  if (!(scale > 0) || !std::isfinite(scale)) return {0, 0};
  // For A = 1 and B = 3E25 + 4E25j the squares would overflow a float. Scaled by 4E25 the parts
  // are 0.75 and 1, d is 1.5625 and the magnitude is 0.8 / 4E25 = 2E-26.
  const float rb = reB / scale;
  const float ib = imB / scale;
  const float d = rb * rb + ib * ib;  // 1..2
  const float re = (reA * rb + imA * ib) / d / scale;
  const float im = (imA * rb - reA * ib) / d / scale;
  NetworkFactor f;
  f.magnitude = std::sqrt((reA * reA + imA * imA) / d) / scale;
  // The real part counts as zero against the size of the ratio, not against 1E-10 alone: a
  // high-pass far above its corner has |A/B| below 1E-10 with a well-defined angle.
  if (re == 0 || std::fabs(re) < 1E-10f * f.magnitude) {
    // The separate test for re == 0 matters when the magnitude is 0 too: the relative test then
    // fails, and im / re would be 0 / 0.
    f.angle = im > 0 ? 1.570795f : -1.570795f;
  } else {
    f.angle = floats::atan(im / re);
    // atan covers only the right half plane, so a negative real part adds half a turn. The angle
    // runs from about -pi/2 to 3pi/2 and is not wrapped: A = 1 over B = -1 + j gives -0.5 - 0.5j
    // and 3.93 rad, not -2.36.
    if (re < 0) f.angle += 3.14159f;
  }
  // Catches what the test of scale lets through: A is squared unscaled and may overflow, and a NaN
  // in imB alone is passed over by std::max, which then returns its first argument.
  if (!std::isfinite(f.magnitude) || !std::isfinite(f.angle)) return {0, 0};
  return f;
}

}  // namespace network
