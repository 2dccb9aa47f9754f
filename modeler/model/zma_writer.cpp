#include "modeler/model/zma_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace modeler {
namespace {

// A fixed-point number with '.' as the point, whatever the locale; no minus sign on a zero.
std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string text = buf;
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace

platform::Result<std::string> zmaText(std::span<const network::ImpedancePoint> curve,
                                      std::string_view madeBy) {
  std::string text = "* " + std::string(madeBy) + "\n";
  text += "* columns: frequency (Hz), impedance (ohms), phase (degrees)\n";
  double last = -1;
  for (const network::ImpedancePoint& point : curve) {
    const double ohms = std::abs(point.ohms);
    const double degrees = std::arg(point.ohms) * 180 / std::numbers::pi;
    if (!std::isfinite(point.frequencyHz) || !std::isfinite(ohms) || !std::isfinite(degrees))
      return platform::failure("the impedance at " + fixed(point.frequencyHz, 6) +
                               " Hz is not a finite number");
    // Readers want strictly rising frequencies, as printed. Six decimals put each value within a
    // millionth of a hertz or an ohm of the point's own, far finer than any comparison needs.
    const std::string frequency = fixed(point.frequencyHz, 6);
    const double printed = std::strtod(frequency.c_str(), nullptr);
    if (printed <= last) continue;
    last = printed;
    text += frequency + " " + fixed(ohms, 6) + " " + fixed(degrees, 4) + "\n";
  }
  return text;
}

}  // namespace modeler
