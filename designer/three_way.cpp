/*
 * Computes the part values of a three-way crossover for orders 1 to 4. designThreeWay tests the
 * frequency ratio against the limits of the order and hands a Band of derived frequencies to the
 * routine for that order. That routine has absorbGain turn the band-pass gain into a level and a
 * load, then assigns networks to drivers 1 (low), 2 (high) and 3 (mid). Orders 3 and 4 also need
 * coefficients, looked up in a table for APC and computed here otherwise.
 */
#include "designer/three_way.h"

#include <cmath>

#include "designer/alignment_table.h"
#include "designer/section_formulas.h"

namespace designer {
namespace {

constexpr float P = 6.28318f;
constexpr float kOrder1BandpassP = 6.28f;  // the order-1 band-pass section's own constant

constexpr const char* kAboveLowerMessage = "Higher frequency must be above Lower frequency.";
constexpr const char* kOrder34RatioMessage =
    "Higher frequency must be 3 to 31 times Lower frequency.";

// A refusal travels as a successful Result naming the step to repeat; a failed Result means an
// unreadable table or an order outside 1 to 4.
ThreeWayOutcome askAgain(ThreeWayNext next, const char* message) {
  return ThreeWayOutcome{next, message};
}

void keepFamilyFlag(DesignModel& d) {
  d.validForApc = d.family == TopologyFamily::kApc ? 1 : 0;
  d.validForCpc = d.family == TopologyFamily::kCpc ? 1 : 0;
}

// G = E / g, its level, Ra when absorbing and the mid sensitivity lowered by the level; returns
// R', the load the band-pass section is designed for.
float absorbGain(DesignModel& d, float e, float g) {
  const float gain = e / g;
  d.bandpassGainDb = 20 * (std::log(gain) / std::log(10.0f));
  const float rm = d.midImpedance;
  // With gain 1.5 and a mid impedance of 8, ra is 0.5 * 8 = 4 and the section is designed for a
  // load of 12; without absorption the load stays 8.
  const float ra = d.absorbGain == 1 ? (gain - 1) * rm : 0.0f;
  d.attenuationResistance = ra;
  // From the 90 of driver entry, so that a repeated calculation does not lower it twice.
  if (ra != 0) d.drivers[3].sensitivityDb = kFixedSensitivityDb - d.bandpassGainDb;
  return ra + rm;
}

struct Band {
  float fL, fH, f0, wL, w0, wH, r, q;
};

// fL = 100 and fH = 400 give f0 = 200, r = 4 and q = 2, so q is the step from fL to f0 and again
// from f0 to fH. r must equal fH / fL, as the formulas mix both.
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
  // Both forms reach 0 at r = 1, and absorbGain divides by g; the caller's r > 1 test prevents
  // that. At r = 4 CPC gives 1.94 and the other form 1.5.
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
    // The root's argument is 0 at r = 2 and negative just below, hence the caller's r > 2 test. At
    // r = 4, a is 6 / sqrt(8) = 2.12 and g is 5.25.
    a = (2 * r - 2) / std::sqrt(r * r - 2 * r);
    g = a * a - 4 + r + 3 / r;
  }
  keepFamilyFlag(d);
  const float ka = (1 / q + q) * a;
  const float b0 = a * a + r + 1 / r;
  const float e = b0 - 1;
  const float kc = (1 - 1 / e) * ka;
  d.order2BandpassTerms = {ka, b0, g, x.w0};
  const float rp = absorbGain(d, e, g);
  const float rl = d.lowImpedance, rh = d.highImpedance, w0 = x.w0;
  assignNetwork(d.drivers[1], 5, rl, {1 / (a * rl * x.wL), a * rl / x.wL});
  assignNetwork(d.drivers[2], 6, rh, {a * rh / x.wH, 1 / (a * rh * x.wH)});
  assignNetwork(d.drivers[3], 7, rp,
                {1 / (ka * rp * w0), ka * rp / (w0 * e), kc * rp / w0, e / (kc * rp * w0)});
}

void designOrder3(DesignModel& d, const Band& x, float a, float b, float g) {
  const auto [lowChoice, highChoice, bandChoice] = sections::kOrder3Choices;
  const float rl = d.lowImpedance, rh = d.highImpedance;
  assignNetwork(d.drivers[1], lowChoice, rl, sections::order3LowPass(a, b, rl, x.wL));
  assignNetwork(d.drivers[2], highChoice, rh, sections::order3HighPass(a, b, rh, x.wH));
  const auto terms = sections::order3Terms(x.r, x.q, a, b);
  const float rp = absorbGain(d, terms.e, g);
  assignNetwork(d.drivers[3], bandChoice, rp, sections::order3BandPass(terms, rp, x.w0));
}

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

std::optional<AlignmentTable> alignmentTableFor(const DesignModel& design) {
  if (design.family != TopologyFamily::kApc) return std::nullopt;
  if (design.order == 4) return AlignmentTable::kFsgp;
  // Order 3 has two tables, picked by the polarity of driver 3, so that letter must be set before
  // the design is run.
  if (design.order == 3)
    return design.drivers[3].polarity == "Y" ? AlignmentTable::kTsgpn : AlignmentTable::kTsgpp;
  return std::nullopt;
}

platform::Result<ThreeWayOutcome> designThreeWay(DesignModel& design,
                                                 const ThreeWayOptions& options) {
  // Worked on a copy: a refusal or an unreadable table leaves the design untouched.
  DesignModel d = design;
  const float fL = d.lowerFrequencyHz;
  float fH = d.higherFrequencyHz;
  float r = fH / fL;
  const bool apc = d.family == TopologyFamily::kApc;

  switch (d.order) {
    case 1:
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
      // With ratioReentered set, a ratio outside 3 to 31 is no longer sent back here and goes on
      // to the table or to the r > 1 test.
      if (!options.ratioReentered && (r < 3 || r > 31))
        return askAgain(ThreeWayNext::kEnterFrequenciesOnce, kOrder34RatioMessage);
      AlignmentRow row;
      if (apc) {
        auto found = lookUpAlignment(*alignmentTableFor(d), r, options.tableDirectory);
        if (!found) return platform::failure(found.error());
        row = found.value();
        // The coefficients belong to the row's own ratio, so r and fH follow it: fL = 300 with a
        // row of ratio 10 moves fH to 3000.
        r = row.ratio;
        fH = fL * row.ratio;
        d.higherFrequencyHz = fH;
      } else {
        // After the one re-entry nothing else stops a ratio with no real design.
        if (!(r > 1)) return askAgain(ThreeWayNext::kEnterFrequencies, kAboveLowerMessage);
        if (d.order == 3) {
          // r > 1 keeps the root's argument above 0; r = 3 gives sqrt(27 - 1/27) = 5.19. The 0
          // fills c, which designOrder3 does not take.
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
  design = d;
  return ThreeWayOutcome{};
}

}  // namespace designer
