/*
 * Computes a driver's impedance over a logarithmic frequency grid and writes it as ZMA text to
 * standard output or a file. runZma checks the range first, because zmaCurve relies on it to
 * finish, and builds the whole text before it touches the output, so a curve that cannot be
 * written as text leaves an existing file as it was.
 */
#include "modeler/cli/zma_command.h"

#include <cmath>
#include <cstdio>

#include "modeler/model/zma_writer.h"
#include "platform/session/command_line.h"

namespace modeler {
namespace {

// A parameter as the comment line shows it: up to seven significant digits.
std::string shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

std::string madeBy(const network::ThieleSmall& d) {
  return "zentra " ZENTRA_VERSION " zma: a driver from Thiele-Small parameters, Re " +
         shown(d.reOhms) + " ohm, Le " + shown(d.leHenries * 1000) + " mH, fs " + shown(d.fsHz) +
         " Hz, Qms " + shown(d.qms) + ", Qes " + shown(d.qes);
}

}  // namespace

std::vector<network::ImpedancePoint> zmaCurve(const ZmaRequest& request) {
  std::vector<network::ImpedancePoint> curve;
  // The point that reaches highHz is kept and ends the loop, so the curve covers the whole range:
  // 10 to 100000 Hz at 96 points per octave ends at k = 1276, just above 100000 Hz.
  // pointsPerOctave must be positive and highHz finite, or no point would end it.
  for (int k = 0;; ++k) {
    // Each point from the low end, so that no rounding builds up along the grid.
    const double f = request.lowHz * std::exp2(double(k) / request.pointsPerOctave);
    curve.push_back({f, network::driverImpedance(request.driver, f)});
    if (f >= request.highHz) break;
  }
  return curve;
}

int runZma(const ZmaRequest& request, platform::FileLayer& files, std::ostream& out,
           std::ostream& err) {
  // The range tests are written as negated comparisons so that NaN, which compares false with
  // everything, is refused too.
  if (!(request.lowHz >= kZmaLowestHz)) {
    err << "zentra: --range: the low limit must be at least 1 Hz, not " << shown(request.lowHz)
        << "\n";
    return platform::kUsageStatus;
  }
  if (!(request.highHz <= kZmaHighestHz)) {
    err << "zentra: --range: the high limit must be at most 1000000 Hz, not "
        << shown(request.highHz) << "\n";
    return platform::kUsageStatus;
  }
  if (!(request.lowHz < request.highHz)) {
    err << "zentra: --range: the low limit must be below the high limit, not "
        << shown(request.lowHz) << " and " << shown(request.highHz) << "\n";
    return platform::kUsageStatus;
  }
  const auto text = zmaText(zmaCurve(request), madeBy(request.driver));
  if (!text) {
    err << "zentra: " << text.error() << "\n";
    return 1;
  }
  if (request.output == "-") {
    out << text.value() << std::flush;
    return 0;
  }
  if (auto written =
          files.replaceFile(request.output, text.value(), platform::FileRole::kNamedStream);
      !written) {
    err << "zentra: " << written.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace modeler
