/*
 * Turns an alignment row into three ladders and measures how far their sum departs from unity
 * gain. designSections takes the component values from the designer's formulas and puts the load
 * first in each ladder, an order the response and the sum rely on. ladderResponse works from
 * element impedances alone, sectionSum weights the three responses by the mid driver's polarity
 * and share, and worstSumDeviationDb sweeps that sum. No state is kept between calls.
 */
#include "tools/alignment/three_way_sections.h"

#include <cmath>

#include "designer/model/section_formulas.h"
#include "network/ladder_elements.h"

namespace alignment {
namespace {

namespace formulas = designer::sections;

constexpr double kTwoPi = 6.28318;  // the designer's constant, for w as for every section

}  // namespace

std::complex<double> ladderResponse(const Ladder& ladder, double w) {
  using C = std::complex<double>;
  const C s(0, w);
  // From the load back to the source: 1 V across the load, the current it draws, and each
  // element adding its voltage (series) or its current (shunt).
  C v = 1;
  C i = v / ladder.components[0];
  // The walk starts beside the load, so k1 must be the element nearest to it and the last
  // component the one nearest the source.
  for (std::size_t k = 1; k < ladder.components.size(); ++k) {
    const network::Element element = network::elementOf(ladder.choice, static_cast<int>(k));
    const double value = ladder.components[k];
    const C z = element.kind == network::ElementKind::kInductor    ? s * value
                : element.kind == network::ElementKind::kCapacitor ? 1.0 / (s * value)
                                                                   : C(value);
    if (element.placement == network::Placement::kShunt)
      i += v / z;
    else
      v += i * z;
  }
  // v has grown into the source voltage that puts 1 V on the load. A load of 8 ohms behind a
  // series 8 ohms gives v = 2 and a response of 0.5.
  return 1.0 / v;
}

ThreeWaySections designSections(const TableKind& kind, const AlignmentRow& row, double lowerHz,
                                double ohms) {
  const double r = row.ratio, q = std::sqrt(r);
  const double a = row.a, b = row.b, c = row.c, g = row.g;
  const double higherHz = lowerHz * r;
  const double wL = kTwoPi * lowerHz, wH = kTwoPi * higherHz;
  const double w0 = kTwoPi * std::sqrt(lowerHz * higherHz);
  const double rl = ohms, rh = ohms, rm = ohms;

  ThreeWaySections out;
  out.midImpedance = rm;
  out.midSign = kind.midSign;
  // Sets the gain and the absorber as a side effect and returns the load R' = G RM, which must be
  // known before the band-pass is designed. With E = 10, g = 8 and 8 ohms, G is 1.25, Ra 2 ohms
  // and the load 10 ohms.
  auto absorb = [&](double e) {
    out.excessGain = e / g;
    out.absorberOhms = (out.excessGain - 1) * rm;
    return out.absorberOhms + rm;
  };

  // The section's load first, then its k1, k2, ... as the formulas give them.
  auto ladder = [](int choice, double load, const auto& values) {
    // With the load at index 0, each index equals the k number that elementOf expects.
    Ladder built{choice, {load}};
    built.components.insert(built.components.end(), values.begin(), values.end());
    return built;
  };
  if (kind.order == 3) {
    const auto choices = formulas::kOrder3Choices;
    out.lowPass = ladder(choices.lowPass, rl, formulas::order3LowPass(a, b, rl, wL));
    out.highPass = ladder(choices.highPass, rh, formulas::order3HighPass(a, b, rh, wH));
    const auto terms = formulas::order3Terms(r, q, a, b);
    const double load = absorb(terms.e);
    out.bandPass = ladder(choices.bandPass, load, formulas::order3BandPass(terms, load, w0));
    return out;
  }
  // An order other than 3 is treated as 4.
  const auto choices = formulas::kOrder4Choices;
  out.lowPass = ladder(choices.lowPass, rl, formulas::order4LowPass(a, b, c, rl, wL));
  out.highPass = ladder(choices.highPass, rh, formulas::order4HighPass(a, b, c, rh, wH));
  const auto terms = formulas::order4Terms(r, q, a, b, c);
  const double load = absorb(terms.e);
  out.bandPass = ladder(choices.bandPass, load, formulas::order4BandPass(terms, load, w0));
  return out;
}

std::complex<double> sectionSum(const ThreeWaySections& sections, double frequencyHz) {
  const double w = kTwoPi * frequencyHz;
  // The mid driver gets RM / R' of the ladder's output, which equals 1 / G and so takes the excess
  // gain out again.
  const double load = sections.bandPass.components[0];
  return ladderResponse(sections.lowPass, w) + ladderResponse(sections.highPass, w) +
         static_cast<double>(sections.midSign) * ladderResponse(sections.bandPass, w) *
             (sections.midImpedance / load);
}

std::string firstNonPositive(const ThreeWaySections& sections) {
  const struct {
    const char* name;
    const Ladder* ladder;
  } ladders[] = {{"low-pass", &sections.lowPass},
                 {"high-pass", &sections.highPass},
                 {"band-pass", &sections.bandPass}};
  // The negated comparison also reports a NaN, which a test for <= 0 would let through.
  for (const auto& [name, ladder] : ladders)
    for (std::size_t k = 0; k < ladder->components.size(); ++k)
      if (!(ladder->components[k] > 0)) return std::string(name) + " k" + std::to_string(k);
  if (!(sections.absorberOhms > 0)) return "Ra";
  return "";
}

double worstSumDeviationDb(const ThreeWaySections& sections, double fromHz, double toHz,
                           int pointsPerDecade) {
  // The extra point puts both ends in the sweep: 10 Hz to 100 kHz at 200 per decade gives 801
  // points. toHz must exceed fromHz, since points - 1 is a divisor below.
  const int points = static_cast<int>(std::ceil(std::log10(toHz / fromHz) * pointsPerDecade)) + 1;
  double worst = 0;
  for (int i = 0; i < points; ++i) {
    const double f = fromHz * std::pow(toHz / fromHz, static_cast<double>(i) / (points - 1));
    // The absolute value makes a dip count as much as a peak.
    worst = std::max(worst, std::fabs(20 * std::log10(std::abs(sectionSum(sections, f)))));
  }
  return worst;
}

}  // namespace alignment
