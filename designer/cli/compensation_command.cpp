#include "designer/cli/compensation_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include "designer/model/parts_list.h"

namespace designer {
namespace {

using network::Impedance;
using Curve = std::function<Impedance(double frequencyHz)>;

std::string ohms(double value) {
  return builderNumber(float(value)) + " ohm";
}
std::string millihenries(double henries) {
  return builderNumber(float(henries * 1000)) + " mH";
}
std::string microfarads(double farads) {
  return builderNumber(float(farads * 1e6)) + " µF";
}

// Right-aligned in `width`; a value that rounds to zero has no minus sign.
std::string fixed(double value, int decimals, int width) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string digits = text;
  if (digits[0] == '-' && digits.find_first_not_of("-0.") == std::string::npos) digits.erase(0, 1);
  return std::string(std::max(0, width - int(digits.size())), ' ') + digits;
}

double degrees(Impedance z) {
  return std::arg(z) * 180 / std::numbers::pi;
}

std::string table(const std::vector<double>& frequencies, const Curve& without, const Curve& with) {
  std::string text = "  frequency Hz   without ohm   phase deg     with ohm   phase deg\n";
  for (double f : frequencies) {
    const Impedance a = without(f), b = with(f);
    text += fixed(f, 1, 14) + fixed(std::abs(a), 2, 14) + fixed(degrees(a), 1, 12) +
            fixed(std::abs(b), 2, 13) + fixed(degrees(b), 1, 12) + "\n";
  }
  return text;
}

// The summary of a curve over the summary band, at 96 points per octave, finely enough to find
// a resonance's peak.
std::string summaryLine(const std::string& label, const Curve& curve) {
  std::vector<network::ImpedancePoint> points;
  for (int k = 0; kSummaryLowHz * std::exp2(k / 96.0) < kSummaryHighHz; ++k) {
    const double f = kSummaryLowHz * std::exp2(k / 96.0);
    points.push_back({f, curve(f)});
  }
  points.push_back({kSummaryHighHz, curve(kSummaryHighHz)});
  const network::ImpedanceSummary s = *network::summarizeImpedance(points);
  return label + "lowest " + ohms(s.minimumOhms) + " at " + fixed(s.minimumHz, 0, 0) +
         " Hz, largest phase " + fixed(s.largestPhaseDegrees, 1, 0) + " deg at " +
         fixed(s.largestPhaseHz, 0, 0) + " Hz, EPDR " + ohms(s.epdrOhms) + " at " +
         fixed(s.epdrHz, 0, 0) + " Hz\n";
}

std::string comparison(const std::vector<double>& frequencies, const Curve& without,
                       const Curve& with) {
  return table(frequencies, without, with) + "From " + fixed(kSummaryLowHz, 0, 0) + " to " +
         fixed(kSummaryHighHz, 0, 0) + " Hz:\n" + summaryLine("  without: ", without) +
         summaryLine("  with:    ", with);
}

}  // namespace

std::string zobelReport(double reOhms, double leHenries) {
  const network::ZobelNetwork zobel = network::zobelNetwork(reOhms, leHenries);
  const Curve coil = [=](double f) {
    return Impedance(reOhms, 2 * std::numbers::pi * f * leHenries);
  };
  const Curve with = [=](double f) {
    return network::inParallel(coil(f), network::zobelImpedance(zobel, f));
  };
  return "VANTOREX Zobel network: voice coil Re " + ohms(reOhms) + ", Le " +
         millihenries(leHenries) +
         "\nR and C in series, across the driver's terminals:\n  R = " + ohms(zobel.rOhms) +
         "\n  C = " + microfarads(zobel.cFarads) +
         "\n\nThe voice coil's impedance without and with it:\n" +
         comparison({std::begin(kReportFrequencies), std::end(kReportFrequencies)}, coil, with);
}

std::string notchReport(const network::ThieleSmall& driver) {
  network::ThieleSmall withoutCoil = driver;
  withoutCoil.leHenries = 0;
  const network::ResonanceNotch notch = network::resonanceNotch(withoutCoil);
  const Curve bare = [=](double f) { return network::driverImpedance(withoutCoil, f); };
  const Curve with = [=](double f) {
    return network::inParallel(bare(f), network::notchImpedance(notch, f));
  };
  std::vector<double> frequencies(std::begin(kReportFrequencies), std::end(kReportFrequencies));
  if (std::find(frequencies.begin(), frequencies.end(), driver.fsHz) == frequencies.end())
    frequencies.push_back(driver.fsHz);
  std::sort(frequencies.begin(), frequencies.end());
  char qs[64];
  std::snprintf(qs, sizeof qs, "Qms %.7g, Qes %.7g", driver.qms, driver.qes);
  return "VANTOREX resonance notch: Re " + ohms(driver.reOhms) + ", fs " +
         fixed(driver.fsHz, 1, 0) + " Hz, " + qs +
         "\nR, L and C in series, across the driver's terminals:\n  R = " + ohms(notch.rOhms) +
         "\n  L = " + millihenries(notch.lHenries) + "\n  C = " + microfarads(notch.cFarads) +
         "\n\nThe driver's impedance (without its inductance) without and with it:\n" +
         comparison(frequencies, bare, with);
}

}  // namespace designer
