/*
 * Computes the component values of a two-way crossover's low-pass and high-pass networks and hands
 * them to assignNetwork for slots 1 and 2. The order picks the set of formulas; in orders 2 and 4
 * the family also picks the coefficients. The frequency and both impedances serve as divisors, so
 * none of them may be zero.
 */
#include "designer/model/two_way.h"

namespace designer {
namespace {

constexpr float P = 6.28318f;
constexpr float kInverseP = 0.1591551f;  // 1/P, for the reciprocal forms 1 / (w ...)
constexpr float kFourOverP = 0.6366203f;
constexpr float kTwoP = 12.56636f;
constexpr float kFourP = 25.13272f;

// Writes both flags, so the flag of the family not chosen is cleared even if it was set before.
void keepFamilyFlag(DesignModel& design) {
  design.validForApc = design.family == TopologyFamily::kApc;
  design.validForCpc = design.family == TopologyFamily::kCpc;
}

}  // namespace

void designTwoWay(DesignModel& design) {
  const float f = design.crossoverFrequencyHz;
  const float rl = design.lpImpedance;
  const float rh = design.hpImpedance;
  const float w = P * f;
  const bool apc = design.family == TopologyFamily::kApc;
  DesignDriver& low = design.drivers[1];
  DesignDriver& high = design.drivers[2];

  switch (design.order) {
    case 1:
      assignNetwork(low, 2, rl, {rl / w});
      assignNetwork(high, 3, rh, {kInverseP / (f * rh)});
      break;
    case 2: {
      // At 1000 Hz and 8 ohm, kApc gives the low-pass 0.1591551 / (1000 * 8 * 2) = 9.95 µF and 2 *
      // 8 / 6283.18 = 2.55 mH.
      const float a = apc ? 2.0f : 1.414f;
      keepFamilyFlag(design);
      assignNetwork(low, 5, rl, {kInverseP / (f * rl * a), a * rl / w});
      assignNetwork(high, 6, rh, {a * rh / w, kInverseP / (f * rh * a)});
      break;
    }
    case 3:
      assignNetwork(low, 8, rl,
                    {rl / (kTwoP * f), kFourOverP / (3 * f * rl), 3 * rl / (kTwoP * f)});
      assignNetwork(
          high, 9, rh,
          {2 * kInverseP / (f * rh), 3 * rh / (kFourP * f), 2 * kInverseP / (3 * f * rh)});
      break;
    case 4: {
      const float a = apc ? 2.828f : 2.613f;
      const float bigB = apc ? 4.0f : 3.414f;
      const float b = bigB - 1;
      // For kApc b is 3, so c = (1 - 1/3) * 2.828 = 1.885.
      const float c = (1 - 1 / b) * a;
      keepFamilyFlag(design);
      assignNetwork(
          low, 11, rl,
          {kInverseP / (f * rl * a), a * rl / (w * b), b * kInverseP / (f * rl * c), c * rl / w});
      assignNetwork(
          high, 12, rh,
          {a * rh / w, b * kInverseP / (f * rh * a), c * rh / (w * b), kInverseP / (f * rh * c)});
      break;
    }
    default:
      break;
  }
}

}  // namespace designer
