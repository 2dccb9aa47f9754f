#include "tools/alignment/three_way_sections.h"

#include <cmath>

namespace alignment {
namespace {

using Element = Ladder::Element;

constexpr double kTwoPi = 6.28318;  // the designer's constant, for w as for every section

}  // namespace

std::complex<double> ladderResponse(const Ladder& ladder, double w) {
  using C = std::complex<double>;
  const C s(0, w);
  // From the load back to the source: 1 V across the load, the current it draws, and each
  // element adding its voltage (series) or its current (shunt).
  C v = 1;
  C i = v / ladder.components[0];
  for (std::size_t k = 0; k < ladder.elements.size(); ++k) {
    const double value = ladder.components[k + 1];
    switch (ladder.elements[k]) {
      case Element::kSeriesL:
        v += i * s * value;
        break;
      case Element::kSeriesC:
        v += i / (s * value);
        break;
      case Element::kShuntL:
        i += v / (s * value);
        break;
      case Element::kShuntC:
        i += v * s * value;
        break;
    }
  }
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
  auto absorb = [&](double e) {
    out.excessGain = e / g;
    out.absorberOhms = (out.excessGain - 1) * rm;
    return out.absorberOhms + rm;
  };

  if (kind.order == 3) {
    const double ka = b * q + a / q;
    const double b0 = a * r + a * b + b / r;
    const double d = q * r + a * a * q + b * b / q + 1 / (r * q);
    const double h = b - 1 / a;
    out.lowPass = {{Element::kSeriesL, Element::kShuntC, Element::kSeriesL},
                   {rl, rl / (wL * a), a / (h * rl * wL), h * rl / wL}};
    out.highPass = {{Element::kSeriesC, Element::kShuntL, Element::kSeriesC},
                    {rh, a / (rh * wH), h * rh / (wH * a), 1 / (h * rh * wH)}};
    const double kc = b0 - d / ka;
    const double m = (1 - 1 / kc) * ka;
    const double e = d - (b0 - 1) * ka / kc;
    const double n = (b0 - 1) - e / m - kc * m / e;
    const double load = absorb(e);
    out.bandPass = {{Element::kSeriesC, Element::kShuntL, Element::kSeriesC, Element::kSeriesL,
                     Element::kShuntC, Element::kSeriesL},
                    {load, ka / (load * w0), kc * load / (w0 * ka), e / (kc * load * w0),
                     load / (w0 * m), m / (n * load * w0), n * load / (w0 * e)}};
    return out;
  }

  const double ka = c * q + a / q;
  const double b0 = b * r + a * c + b / r;
  const double d = a * q * r + a * b * q + b * c / q + c / (r * q);
  const double kb = r * r + a * a * r + b * b + c * c / r + 1 / (r * r);
  const double h = b - c / a;
  const double v = c - a / h;
  out.lowPass = {{Element::kShuntC, Element::kSeriesL, Element::kShuntC, Element::kSeriesL},
                 {rl, 1 / (a * rl * wL), a * rl / (wL * h), h / (v * rl * wL), v * rl / wL}};
  out.highPass = {{Element::kShuntL, Element::kSeriesC, Element::kShuntL, Element::kSeriesC},
                  {rh, a * rh / wH, h / (a * rh * wH), v * rh / (wH * h), 1 / (v * rh * wH)}};
  const double kc = b0 - d / ka;
  const double m = kb - d / ka;
  const double n = d - ka * m / kc;
  const double e = (m - d * kc / n) + (b0 - 1) * ka / n;
  const double u = (b0 - 1) - ka * kc / n + ka / n;
  const double w = (d - (b0 - 1) * ka / kc) - n * u / e;
  const double x = (ka - ka / kc) - n / e;
  const double y = u - w / x;
  const double z = w - x * e / y;
  const double load = absorb(e);
  out.bandPass = {
      {Element::kShuntC, Element::kSeriesL, Element::kShuntC, Element::kSeriesL, Element::kShuntL,
       Element::kSeriesC, Element::kShuntL, Element::kSeriesC},
      {load, 1 / (ka * load * w0), ka * load / (w0 * kc), kc / (n * load * w0), n * load / (w0 * e),
       x * load / w0, y / (x * load * w0), z * load / (w0 * y), e / (load * w0 * z)}};
  return out;
}

std::complex<double> sectionSum(const ThreeWaySections& sections, double frequencyHz) {
  const double w = kTwoPi * frequencyHz;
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
  for (const auto& [name, ladder] : ladders)
    for (std::size_t k = 0; k < ladder->components.size(); ++k)
      if (!(ladder->components[k] > 0)) return std::string(name) + " k" + std::to_string(k);
  if (!(sections.absorberOhms > 0)) return "Ra";
  return "";
}

double worstSumDeviationDb(const ThreeWaySections& sections, double fromHz, double toHz,
                           int pointsPerDecade) {
  const int points = static_cast<int>(std::ceil(std::log10(toHz / fromHz) * pointsPerDecade)) + 1;
  double worst = 0;
  for (int i = 0; i < points; ++i) {
    const double f = fromHz * std::pow(toHz / fromHz, static_cast<double>(i) / (points - 1));
    worst = std::max(worst, std::fabs(20 * std::log10(std::abs(sectionSum(sections, f)))));
  }
  return worst;
}

}  // namespace alignment
