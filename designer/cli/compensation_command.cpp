/*
 * Writes the text reports for two networks put across a driver, one against the voice coil's
 * inductance and one against the resonance. Each report works out the parts, wraps the impedance
 * without and with them as functions of frequency, and turns down unusable parts before sampling.
 * Both curves are then sampled at the table's frequencies and over a dense band for the summary
 * lines. An error from the sampling replaces the whole report.
 */
#include "designer/cli/compensation_command.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "designer/model/parts_list.h"
#include "numtext/plain_numbers.h"

namespace designer {
namespace {

using network::Impedance;
using Curve = std::function<Impedance(double frequencyHz)>;

// The parts list's numbers are floats; a value beyond a float's range shows as infinite.
float asFloat(double value) {
  // The range is tested before the cast because converting a double beyond float's range is
  // undefined. A NaN fails the test and is cast as it is.
  return std::fabs(value) > FLT_MAX ? std::copysign(INFINITY, value) : float(value);
}

std::string ohms(double value) {
  return builderNumber(asFloat(value)) + " ohm";
}
std::string millihenries(double henries) {
  return builderNumber(asFloat(henries * 1000)) + " mH";
}
// Scaled while still a double, so the range test in asFloat applies to the number shown: 22e-6 F
// becomes 22.
std::string microfarads(double farads) {
  return builderNumber(asFloat(farads * 1e6)) + " µF";
}

// Right-aligned in `width`; a value that rounds to zero has no minus sign.
std::string fixed(double value, int decimals, int width) {
  // A width of 0 gives the bare number for use inside a sentence. A negative width is raised to 0
  // first, since as a size_t it would become huge.
  return numtext::rightAligned(numtext::fixedText(value, decimals),
                               static_cast<std::size_t>(std::max(0, width)));
}

// The result lies between -180 and 180; it is positive where the impedance is inductive and
// negative where it is capacitive.
double degrees(Impedance z) {
  return std::arg(z) * 180 / std::numbers::pi;
}

// Parts a builder can buy: finite and above 0, as floats too.
bool usableParts(std::initializer_list<double> values) {
  // NaN fails v > 0 and is refused. The last test catches values such as 1e-50, which are above 0
  // as a double but 0 as a float.
  for (double v : values)
    if (!(v > 0 && v <= FLT_MAX && float(v) > 0)) return false;
  return true;
}

platform::Error partsOutOfRange() {
  return platform::failure("these values give parts beyond any that can be built");
}

using Points = std::vector<network::ImpedancePoint>;

// The curve at each of `frequencies`; an error when a value overflows.
platform::Result<Points> sampled(const Curve& curve, const std::vector<double>& frequencies) {
  Points points;
  for (double f : frequencies) {
    const Impedance z = curve(f);
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag()))
      return platform::failure("the impedance at " + fixed(f, 1, 0) + " Hz is not a finite number");
    points.push_back({f, z});
  }
  return points;
}

// Rows are paired by index and the frequency is taken from the first list, so both lists must be
// sampled at the same frequencies. The widths 14, 14, 12, 13 and 12 match the heading's columns.
std::string table(const Points& without, const Points& with) {
  std::string text = "  frequency Hz   without ohm   phase deg     with ohm   phase deg\n";
  for (std::size_t k = 0; k < without.size(); ++k) {
    const Impedance a = without[k].ohms, b = with[k].ohms;
    text += fixed(without[k].frequencyHz, 1, 14) + fixed(std::abs(a), 2, 14) +
            fixed(degrees(a), 1, 12) + fixed(std::abs(b), 2, 13) + fixed(degrees(b), 1, 12) + "\n";
  }
  return text;
}

std::string summaryLine(const std::string& label, const Points& points) {
  // The summary is dereferenced without a test, so the points must be able to give one; an empty
  // list must not come here.
  const network::ImpedanceSummary s = *network::summarizeImpedance(points);
  return label + "lowest " + ohms(s.minimumOhms) + " at " + fixed(s.minimumHz, 0, 0) +
         " Hz, largest phase " + fixed(s.largestPhaseDegrees, 1, 0) + " deg at " +
         fixed(s.largestPhaseHz, 0, 0) + " Hz, EPDR " + ohms(s.epdrOhms) + " at " +
         fixed(s.epdrHz, 0, 0) + " Hz\n";
}

// The table at `frequencies`, then the summary lines over the summary band at 96 points per
// octave, finely enough to find a resonance's peak.
platform::Result<std::string> comparison(const std::vector<double>& frequencies,
                                         const Curve& without, const Curve& with) {
  std::vector<double> band;
  // Each frequency is computed from k and not from the one before, so rounding does not build up:
  // k = 96 is one octave up, twice the low limit. The strict comparison leaves the high limit to
  // the line after the loop, which adds it once.
  for (int k = 0; kSummaryLowHz * std::exp2(k / 96.0) < kSummaryHighHz; ++k)
    band.push_back(kSummaryLowHz * std::exp2(k / 96.0));
  band.push_back(kSummaryHighHz);
  const auto rowsWithout = sampled(without, frequencies), rowsWith = sampled(with, frequencies);
  const auto bandWithout = sampled(without, band), bandWith = sampled(with, band);
  // All four samplings are tested before any value is read; the first error in this order is the
  // one reported.
  for (const auto* points : {&rowsWithout, &rowsWith, &bandWithout, &bandWith})
    if (!*points) return platform::failure(points->error());
  return table(rowsWithout.value(), rowsWith.value()) + "From " + fixed(kSummaryLowHz, 0, 0) +
         " to " + fixed(kSummaryHighHz, 0, 0) + " Hz:\n" +
         summaryLine("  without: ", bandWithout.value()) +
         summaryLine("  with:    ", bandWith.value());
}

}  // namespace

platform::Result<std::string> zobelReport(double reOhms, double leHenries) {
  const network::ZobelNetwork zobel = network::zobelNetwork(reOhms, leHenries);
  // The coil is Re in series with Le, so its reactance grows with frequency: 0.5 mH at 1000 Hz
  // gives about 3.14 ohm. The lambdas capture by value, so each curve carries its own copy of what
  // it needs.
  const Curve coil = [=](double f) {
    return Impedance(reOhms, 2 * std::numbers::pi * f * leHenries);
  };
  const Curve with = [=](double f) {
    return network::inParallel(coil(f), network::zobelImpedance(zobel, f));
  };
  // Tested before the curves are sampled, so that unusable parts get their own message and not one
  // about an impedance that is not finite.
  if (!usableParts({zobel.rOhms, zobel.cFarads})) return partsOutOfRange();
  const auto compared =
      comparison({std::begin(kReportFrequencies), std::end(kReportFrequencies)}, coil, with);
  if (!compared) return compared;
  return "VANTOREX Zobel network: voice coil Re " + ohms(reOhms) + ", Le " +
         millihenries(leHenries) +
         "\nR and C in series, across the driver's terminals:\n  R = " + ohms(zobel.rOhms) +
         "\n  C = " + microfarads(zobel.cFarads) +
         "\n\nThe voice coil's impedance without and with it:\n" + compared.value();
}

platform::Result<std::string> notchReport(const network::ThieleSmall& driver) {
  // The notch and both curves are worked out from this copy with no inductance, so the comparison
  // shows the resonance alone; the caller's driver is unchanged.
  network::ThieleSmall withoutCoil = driver;
  withoutCoil.leHenries = 0;
  const network::ResonanceNotch notch = network::resonanceNotch(withoutCoil);
  const Curve bare = [=](double f) { return network::driverImpedance(withoutCoil, f); };
  const Curve with = [=](double f) {
    return network::inParallel(bare(f), network::notchImpedance(notch, f));
  };
  std::vector<double> frequencies(std::begin(kReportFrequencies), std::end(kReportFrequencies));
  // The resonance gets a row of its own unless exactly that frequency is listed already. It is
  // appended at the end, so the sort is needed to put the rows in rising order.
  if (std::find(frequencies.begin(), frequencies.end(), driver.fsHz) == frequencies.end())
    frequencies.push_back(driver.fsHz);
  std::sort(frequencies.begin(), frequencies.end());
  if (!usableParts({notch.rOhms, notch.lHenries, notch.cFarads})) return partsOutOfRange();
  const auto compared = comparison(frequencies, bare, with);
  if (!compared) return compared;
  char qs[64];
  std::snprintf(qs, sizeof qs, "Qms %.7g, Qes %.7g", driver.qms, driver.qes);
  return "VANTOREX resonance notch: Re " + ohms(driver.reOhms) + ", fs " +
         fixed(driver.fsHz, 1, 0) + " Hz, " + qs +
         "\nR, L and C in series, across the driver's terminals:\n  R = " + ohms(notch.rOhms) +
         "\n  L = " + millihenries(notch.lHenries) + "\n  C = " + microfarads(notch.cFarads) +
         "\n\nThe driver's impedance (without its inductance) without and with it:\n" +
         compared.value();
}

}  // namespace designer
