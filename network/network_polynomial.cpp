#include "network/network_polynomial.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "network/float_functions.h"
#include "network/ladder_elements.h"
#include "network/polynomial_terms.h"

namespace network {
namespace {

static_assert(detail::kLadders.size() == kChoiceCount);

struct ChoiceInfo {
  std::string_view listText;
  std::string_view name;
};

constexpr ChoiceInfo kChoices[kChoiceCount] = {
    {"None", "None"},
    {"Notch", "1st Order NOTCH"},
    {"1st LP", "1st Order LOWPASS"},
    {"1st HP", "1st Order HIGHPASS"},
    {"1st BP", "1st Order BANDPASS"},
    {"2nd LP", "2nd Order LOWPASS"},
    {"2nd HP", "2nd Order HIGHPASS"},
    {"2nd BP", "2nd Order BANDPASS"},
    {"3rd LP", "3rd Order LOWPASS"},
    {"3rd HP", "3rd Order HIGHPASS"},
    {"3rd BP", "3rd Order BANDPASS"},
    {"4th LP", "4th Order LOWPASS"},
    {"4th HP", "4th Order HIGHPASS"},
    {"4th BP", "4th Order BANDPASS"},
};

bool known(int choice) {
  return choice >= 0 && choice < kChoiceCount;
}

// A divisor that counts as zero (a shorted load, a zero resistor) is taken as 1E-10 of its sign:
// the network then behaves as the nearly shorted circuit it is, and nothing becomes infinite.
float divisor(float value) {
  if (value > -1E-10f && value < 1E-10f) return value < 0 ? -1E-10f : 1E-10f;
  return value;
}

void setCoefficients(std::array<float, 11>& target, int16_t& degree,
                     std::initializer_list<float> values) {
  target.fill(0);
  int i = 0;
  for (float v : values) target[i++] = v;
  degree = static_cast<int16_t>(i - 1);
}

void evaluatePolynomial(const std::array<float, 11>& c, int degree, float w, float& re, float& im) {
  withDegree(degree, [&](auto d) {
    if constexpr (d.value >= 0)
      polynomialTerms<d.value>(c, w, re, im);
    else
      re = 0, im = 0;
  });
}

}  // namespace

int componentCountOf(int choice) {
  if (!known(choice) || choice == 0) return 0;
  int count = 1;  // k0, the load
  while (elementOf(choice, count).kind != ElementKind::kNone) ++count;
  return count;
}
std::string_view choiceListText(int choice) {
  return known(choice) ? kChoices[choice].listText : "";
}
std::string_view choiceName(int choice) {
  return known(choice) ? kChoices[choice].name : "";
}

void buildNetworkPolynomial(int choice, const Components& k, NetworkPolynomial& p) {
  if (!known(choice)) return;
  auto& A = p.numeratorCoeffs;
  auto& B = p.denominatorCoeffs;
  setCoefficients(A, p.numeratorDegree, {1});
  const float k0 = divisor(k[0]);
  switch (choice) {
    case 0:
      p.gain = 1, p.sPower = 0;
      setCoefficients(B, p.denominatorDegree, {1});
      break;
    case 1:
      p.gain = 1, p.sPower = 0;
      setCoefficients(A, p.numeratorDegree, {1, k[3] / divisor(k[1]), k[2] * k[3]});
      setCoefficients(B, p.denominatorDegree,
                      {1, (k[0] + k[1]) * k[3] / divisor(k0 * divisor(k[1])), k[2] * k[3]});
      break;
    case 2:
      p.gain = 1, p.sPower = 0;
      setCoefficients(B, p.denominatorDegree, {1, k[1] / k0});
      break;
    case 3:
      p.gain = k[0] * k[1], p.sPower = 1;
      setCoefficients(B, p.denominatorDegree, {1, k[0] * k[1]});
      break;
    case 4:
      p.gain = k[0] * k[1], p.sPower = 1;
      setCoefficients(B, p.denominatorDegree, {1, k[0] * k[1], k[1] * k[2]});
      break;
    case 5:
      p.gain = 1, p.sPower = 0;
      setCoefficients(B, p.denominatorDegree, {1, k[2] / k0, k[1] * k[2]});
      break;
    case 6:
      p.gain = k[1] * k[2], p.sPower = 2;
      setCoefficients(B, p.denominatorDegree, {1, k[1] / k0, k[1] * k[2]});
      break;
    case 7:
      p.gain = k[3] * k[4], p.sPower = 2;
      setCoefficients(B, p.denominatorDegree,
                      {1, (k[2] + k[3]) / k0, k[1] * k[2] + k[1] * k[3] + k[3] * k[4],
                       k[2] * k[3] * k[4] / k0, k[1] * k[2] * k[3] * k[4]});
      break;
    case 8:
      p.gain = 1, p.sPower = 0;
      setCoefficients(B, p.denominatorDegree,
                      {1, (k[1] + k[3]) / k0, k[2] * k[3], k[1] * k[2] * k[3] / k0});
      break;
    case 9:
      p.gain = k[0] * k[1] * k[2] * k[3], p.sPower = 3;
      setCoefficients(B, p.denominatorDegree,
                      {1, k[0] * k[1], (k[1] + k[3]) * k[2], k[0] * k[1] * k[2] * k[3]});
      break;
    case 10: {
      p.gain = k[0] * k[1] * k[2] * k[3], p.sPower = 3;
      const float inner = k[3] * k[4] + k[3] * k[6] + k[5] * k[6];
      setCoefficients(
          B, p.denominatorDegree,
          {1, k[0] * k[1], k[1] * k[2] + k[2] * k[3] + inner, k[0] * k[1] * (k[2] * k[3] + inner),
           k[1] * k[2] * inner + k[3] * k[5] * k[6] * (k[2] + k[4]),
           k[0] * k[1] * k[3] * k[5] * k[6] * (k[2] + k[4]),
           k[1] * k[2] * k[3] * k[4] * k[5] * k[6]});
      break;
    }
    case 11:
      p.gain = 1, p.sPower = 0;
      setCoefficients(B, p.denominatorDegree,
                      {1, (k[2] + k[4]) / k0, k[1] * k[2] + k[1] * k[4] + k[3] * k[4],
                       k[2] * k[3] * k[4] / k0, k[1] * k[2] * k[3] * k[4]});
      break;
    case 12:
      p.gain = k[1] * k[2] * k[3] * k[4], p.sPower = 4;
      setCoefficients(B, p.denominatorDegree,
                      {1, k[1] / k0, k[1] * k[2] + k[2] * k[3] + k[3] * k[4],
                       k[1] * k[3] * (k[2] + k[4]) / k0, k[1] * k[2] * k[3] * k[4]});
      break;
    case 13: {
      p.gain = k[5] * k[6] * k[7] * k[8], p.sPower = 4;
      const float b1 = (k[2] + k[4] + k[5]) / k0;
      const float b2 =
          (k[2] + k[4] + k[5]) * k[1] + (k[4] + k[5]) * k[3] + (k[5] + k[7]) * k[6] + k[7] * k[8];
      const float b3 =
          (k[2] * k[3] * (k[4] + k[5]) +
           k[6] * (k[2] * k[5] + k[2] * k[7] + k[4] * k[5] + k[4] * k[7] + k[5] * k[7]) +
           k[7] * k[8] * (k[2] + k[4] + k[5])) /
          k0;
      const float b4 = k[0] * k[1] * b3 + k[3] * k[6] * (k[4] * k[5] + k[4] * k[7] + k[5] * k[7]) +
                       k[3] * k[7] * k[8] * (k[4] + k[5]) + k[5] * k[6] * k[7] * k[8];
      const float b5 =
          (k[2] * k[3] * k[6] * (k[4] * k[5] + k[4] * k[7] + k[5] * k[7]) +
           k[2] * k[3] * k[7] * k[8] * (k[4] + k[5]) + k[5] * k[6] * k[7] * k[8] * (k[2] + k[4])) /
          k0;
      const float b6 = k[0] * k[1] * b5 + k[3] * k[4] * k[5] * k[6] * k[7] * k[8];
      const float b7 = k[2] * k[3] * k[4] * k[5] * k[6] * k[7] * k[8] / k0;
      const float b8 = k[1] * k[2] * k[3] * k[4] * k[5] * k[6] * k[7] * k[8];
      setCoefficients(B, p.denominatorDegree, {1, b1, b2, b3, b4, b5, b6, b7, b8});
      break;
    }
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
    f.angle = im > 0 ? 1.570795f : -1.570795f;
  } else {
    f.angle = floats::atan(im / re);
    if (re < 0) f.angle += 3.14159f;
  }
  if (!std::isfinite(f.magnitude) || !std::isfinite(f.angle)) return {0, 0};
  return f;
}

}  // namespace network
