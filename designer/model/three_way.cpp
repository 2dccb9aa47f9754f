/*
 * Turns two crossover frequencies and three driver impedances into the parts of a three-way
 * network. designThreeWay checks the ratio r = fH / fL, takes the alignment constants from a
 * formula, a fixed set or a table row, and hands them to the design function of the order. Each of
 * those designs the low-pass and high-pass for their drivers, but must call absorbGain before the
 * band-pass, whose load includes Ra. The result is built on a copy, tested by firstUnsoundValue
 * and only then written back.
 */
#include "designer/model/three_way.h"

#include <cmath>
#include <utility>

#include "designer/model/alignment_table.h"
#include "designer/model/parts_list.h"
#include "designer/model/section_formulas.h"
#include "numtext/number_text.h"

namespace designer {
namespace {

constexpr float P = 6.28318f;
constexpr float kOrder1BandpassP = 6.28f;  // the order-1 band-pass section's own constant

constexpr const char* kAboveLowerMessage = "Higher frequency must be above Lower frequency.";
constexpr const char* kOrder34RatioMessage =
    "Higher frequency must be 3 to 31 times Lower frequency.";

constexpr const char* kNoPartsMessage = "These frequencies give no design that can be built.";

// What a builder can buy lies far inside these bounds (in H, F and ohms); a value outside them
// comes from a table row or a ratio of no meaning, not from a crossover.
constexpr float kSmallestPart = 1E-12f;
constexpr float kLargestPart = 1E+06f;
constexpr float kLargestGainDb = 100;  // the band-pass's excess gain, either way

ThreeWayOutcome askAgain(ThreeWayNext next, std::string message) {
  return ThreeWayOutcome{next, std::move(message)};
}

std::string valueText(float value) {
  if (std::isnan(value)) return "not a number";
  if (std::isinf(value)) return value < 0 ? "-infinity" : "infinity";
  return numtext::screenNumber(value).substr(value < 0 ? 0 : 1);
}

// NaN fails both comparisons, infinity the upper one, and zero or a negative value the lower one,
// so no separate tests are needed.
bool buildable(float value) {
  return value >= kSmallestPart && value <= kLargestPart;
}

bool finitePolynomial(const network::NetworkPolynomial& p) {
  if (!std::isfinite(p.gain) || p.gain == 0) return false;
  for (float b : p.denominatorCoeffs)
    if (!std::isfinite(b)) return false;
  for (float a : p.numeratorCoeffs)
    if (!std::isfinite(a)) return false;
  return true;
}

// The first value of a computed design that no crossover has: a part, Ra, the gain or a
// network of no finite coefficients; empty when every one is sound.
std::string firstUnsoundValue(const DesignModel& d) {
  const float ra = d.attenuationResistance;
  // Zero stands for no resistor and passes. A band-pass gain below 1 makes an absorbing Ra
  // negative, which is refused here.
  if (ra != 0 && !buildable(ra)) return "Ra would be " + valueText(ra) + " ohms";
  for (int slot = 1; slot <= 3; ++slot) {
    const DesignDriver& driver = d.drivers[slot];
    if (!buildable(driver.components[0]))
      return "the load of driver " + std::to_string(slot) + " would be " +
             valueText(driver.components[0]) + " ohms";
    for (int k = 1; k < driver.componentCount(); ++k) {
      const float value = driver.components[k];
      if (buildable(value)) continue;
      const char kind = componentKind(driver.crossoverChoice, k);
      return componentName(d, slot, k) + " would be " + valueText(value) +
             (kind == 'L' ? " H" : " F");
    }
    if (!finitePolynomial(driver.network))
      return "the network of driver " + std::to_string(slot) + " has no finite coefficients";
  }
  // Written as a negated comparison so that a NaN gain is refused as well.
  if (!(std::fabs(d.bandpassGainDb) <= kLargestGainDb))
    return "the band-pass gain would be " + valueText(d.bandpassGainDb) + " db";
  if (!std::isfinite(d.drivers[3].sensitivityDb))
    return "the mid sensitivity would be " + valueText(d.drivers[3].sensitivityDb) + " db";
  return "";
}

void keepFamilyFlag(DesignModel& d) {
  d.validForApc = d.family == TopologyFamily::kApc;
  d.validForCpc = d.family == TopologyFamily::kCpc;
}

// G = E / g, its level, Ra when absorbing and the mid sensitivity lowered by the level; returns
// R', the load the band-pass section is designed for.
float absorbGain(DesignModel& d, float e, float g) {
  // With e = 3 and g = 1.5 the gain is 2, or 6.02 dB; for Rm 8 an absorbing Ra is 8 and the load
  // returned is 16. A gain of zero or below gives a level that is not finite; the calculation runs
  // on and firstUnsoundValue refuses it at the end.
  const float gain = e / g;
  d.bandpassGainDb = 20 * (std::log(gain) / std::log(10.0f));
  const float rm = d.midImpedance;
  const float ra = d.absorbGain ? (gain - 1) * rm : 0.0f;
  d.attenuationResistance = ra;
  // From the 90 of driver entry, so that a repeated calculation does not lower it twice.
  if (ra != 0) d.drivers[3].sensitivityDb = kFixedSensitivityDb - d.bandpassGainDb;
  return ra + rm;
}

struct Band {
  float fL, fH, f0, wL, w0, wH, r, q;
};

// r is passed in, not divided again from fH and fL, so that a table's ratio reaches the formulas
// without another rounding. For 500 and 5000 Hz r is 10, q 3.162 and f0 1581 Hz.
Band bandOf(float fL, float fH, float r) {
  Band band;
  band.fL = fL;
  band.fH = fH;
  band.f0 = std::sqrt(fL * fH);
  band.wL = P * fL;
  band.w0 = P * band.f0;
  band.wH = P * fH;
  band.r = r;
  band.q = std::sqrt(r);
  return band;
}

void designOrder1(DesignModel& d, const Band& x) {
  const float r = x.r, q = x.q;
  const float ka = 1 / q + q;
  // Both forms reach zero at r = 1, and e / g would divide by it; the caller lets only r above 1
  // through. For r = 4 q is 2 and ka 2.5, so APC has g = 1.5 and a gain of 1.667 (4.44 dB), CPC g
  // = 1.936.
  const float g = d.family == TopologyFamily::kCpc ? std::sqrt(r - 1 / r) : q - 1 / q;
  keepFamilyFlag(d);
  const float e = ka;
  const float rp = absorbGain(d, e, g);
  const float rl = d.lowImpedance, rh = d.highImpedance;
  assignNetwork(d.drivers[1], 2, rl, {rl / x.wL});
  assignNetwork(d.drivers[2], 3, rh, {1 / (rh * x.wH)});
  assignNetwork(d.drivers[3], 4, rp,
                {ka / (rp * x.f0 * kOrder1BandpassP), rp / (x.f0 * kOrder1BandpassP * ka)});
}

void designOrder2(DesignModel& d, const Band& x) {
  const float r = x.r, q = x.q;
  float a, g;
  if (d.family == TopologyFamily::kCpc) {
    a = 1.414f;
    g = std::sqrt(r * r - 1 / (r * r));
  } else {
    // The root needs r above 2, which the caller checks for both families. For r = 4 a is 6 /
    // SQR(8) = 2.121 and g 5.25; below, b0 becomes 8.75 and e 7.75, a gain of 1.476 or 3.38 dB.
    a = (2 * r - 2) / std::sqrt(r * r - 2 * r);
    g = a * a - 4 + r + 3 / r;
  }
  keepFamilyFlag(d);
  const float ka = (1 / q + q) * a;
  const float b0 = a * a + r + 1 / r;
  const float e = b0 - 1;
  // Stays positive, because r above 2 puts b0 above 2.5 and so e above 1.
  const float kc = (1 - 1 / e) * ka;
  d.order2BandpassTerms = {ka, b0, g, x.w0};
  const float rp = absorbGain(d, e, g);
  const float rl = d.lowImpedance, rh = d.highImpedance, w0 = x.w0;
  assignNetwork(d.drivers[1], 5, rl, {1 / (a * rl * x.wL), a * rl / x.wL});
  assignNetwork(d.drivers[2], 6, rh, {a * rh / x.wH, 1 / (a * rh * x.wH)});
  assignNetwork(d.drivers[3], 7, rp,
                {1 / (ka * rp * w0), ka * rp / (w0 * e), kc * rp / w0, e / (kc * rp * w0)});
}

// The band-pass terms depend on the ratio and the alignment but on no load. That is why they can
// give e first, absorbGain then the load from e, and order3BandPass the parts from both.
void designOrder3(DesignModel& d, const Band& x, float a, float b, float g) {
  // The names bind by position, so they must follow the field order of SectionChoices: low-pass,
  // high-pass, band-pass.
  const auto [lowChoice, highChoice, bandChoice] = sections::kOrder3Choices;
  const float rl = d.lowImpedance, rh = d.highImpedance;
  assignNetwork(d.drivers[1], lowChoice, rl, sections::order3LowPass(a, b, rl, x.wL));
  assignNetwork(d.drivers[2], highChoice, rh, sections::order3HighPass(a, b, rh, x.wH));
  const auto terms = sections::order3Terms(x.r, x.q, a, b);
  const float rp = absorbGain(d, terms.e, g);
  assignNetwork(d.drivers[3], bandChoice, rp, sections::order3BandPass(terms, rp, x.w0));
}

// Takes the same path as designOrder3, with c as the third alignment constant in all three
// sections.
void designOrder4(DesignModel& d, const Band& x, float a, float b, float c, float g) {
  const auto [lowChoice, highChoice, bandChoice] = sections::kOrder4Choices;
  const float rl = d.lowImpedance, rh = d.highImpedance;
  assignNetwork(d.drivers[1], lowChoice, rl, sections::order4LowPass(a, b, c, rl, x.wL));
  assignNetwork(d.drivers[2], highChoice, rh, sections::order4HighPass(a, b, c, rh, x.wH));
  const auto terms = sections::order4Terms(x.r, x.q, a, b, c);
  const float rp = absorbGain(d, terms.e, g);
  assignNetwork(d.drivers[3], bandChoice, rp, sections::order4BandPass(terms, rp, x.w0));
}

}  // namespace

// The mid's polarity picks the table in order 3 only; any value but "Y" counts as normal. CPC has
// no table because designThreeWay holds its constants.
std::optional<AlignmentTable> alignmentTableFor(const DesignModel& design) {
  if (design.family != TopologyFamily::kApc) return std::nullopt;
  if (design.order == 4) return AlignmentTable::kFsgp;
  if (design.order == 3)
    return design.drivers[3].polarity == "Y" ? AlignmentTable::kTsgpn : AlignmentTable::kTsgpp;
  return std::nullopt;
}

platform::Result<ThreeWayOutcome> designThreeWay(DesignModel& design, platform::FileLayer& files,
                                                 const ThreeWayOptions& options) {
  // Worked on a copy: a refusal or an unreadable table leaves the design untouched.
  DesignModel d = design;
  const float fL = d.lowerFrequencyHz;
  float fH = d.higherFrequencyHz;
  float r = fH / fL;
  const bool apc = d.family == TopologyFamily::kApc;
  int tableRow = 0;  // the alignment table's row the design stands on, 0 for none

  switch (d.order) {
    case 1:
      // The negated test also turns away a ratio that is NaN, which r <= 1 would let pass.
      if (!(r > 1)) return askAgain(ThreeWayNext::kEnterFrequencies, kAboveLowerMessage);
      designOrder1(d, bandOf(fL, fH, r));
      break;
    case 2:
      if (!(r > 2))
        return askAgain(ThreeWayNext::kEnterFrequenciesAndImpedances, kOrder2RatioMessage);
      designOrder2(d, bandOf(fL, fH, r));
      break;
    case 3:
    case 4: {
      // ratioReentered skips this check altogether, so the branches below must cope with any
      // ratio.
      if (!options.ratioReentered && (r < 3 || r > 31))
        return askAgain(ThreeWayNext::kEnterFrequenciesOnce, kOrder34RatioMessage);
      AlignmentRow row;
      if (apc) {
        // The optional can be dereferenced unchecked: APC with order 3 or 4 yields a table in
        // every case.
        auto found = lookUpAlignment(*alignmentTableFor(d), r, options.tableDirectory, files);
        if (!found) return platform::failure(found.error());
        row = found.value();
        tableRow = row.number;
        // From here on the design stands on the row's ratio, not the typed one. If 500 and 5100 Hz
        // were typed and the row holds 10, the higher frequency becomes 5000 Hz.
        r = row.ratio;
        fH = fL * row.ratio;
        // The next "M" would offer a value its own field refuses.
        if (!(fH <= kHigherFrequencyRange.high))
          return askAgain(
              ThreeWayNext::kEnterFrequenciesAfresh,
              "Higher Frequency becomes " + valueText(fH) + ", above 20000: enter again.");
        d.higherFrequencyHz = fH;
      } else {
        // After the one re-entry nothing else stops a ratio with no real design.
        if (!(r > 1)) return askAgain(ThreeWayNext::kEnterFrequencies, kAboveLowerMessage);
        if (d.order == 3) {
          // The zero is c, which order 3 does not use. With r above 1 the root's argument is
          // positive; for r = 10 g is 31.62.
          row = {r, 2.0f, 2.0f, 0, std::sqrt(r * r * r - 1 / (r * r * r))};
        } else {
          const float r4 = r * r * r * r;
          row = {r, 2.613f, 3.414f, 2.613f, std::sqrt(r4 - 1 / r4)};
        }
      }
      keepFamilyFlag(d);
      if (d.order == 3)
        designOrder3(d, bandOf(fL, fH, r), row.a, row.b, row.g);
      else
        designOrder4(d, bandOf(fL, fH, r), row.a, row.b, row.c, row.g);
      break;
    }
    default:
      return platform::failure("order " + std::to_string(d.order) + " is outside 1 to 4");
  }
  // This one check covers what the design functions let through, so it must come after them and
  // before the copy is written back.
  if (const std::string unsound = firstUnsoundValue(d); !unsound.empty()) {
    // With a table row in use the row is at fault and new frequencies are not asked for: the call
    // fails. Otherwise the frequencies are to blame and the user may enter others.
    if (const auto table = alignmentTableFor(d); table && tableRow != 0)
      return platform::failure(std::string(tableFileName(*table)) + ": row " +
                               std::to_string(tableRow) +
                               " gives no design that can be built: " + unsound);
    return askAgain(ThreeWayNext::kEnterFrequencies, kNoPartsMessage);
  }
  // The only write to the caller's design; each earlier return drops the copy, the adjusted higher
  // frequency included.
  design = d;
  return ThreeWayOutcome{};
}

}  // namespace designer
