#include "modeler/model/zma_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "numtext/plain_numbers.h"

namespace modeler {

platform::Result<std::string> zmaText(std::span<const network::ImpedancePoint> curve,
                                      std::string_view madeBy) {
  std::string text = "* " + std::string(madeBy) + "\n";
  text += "* columns: frequency (Hz), impedance (ohms), phase (degrees)\n";
  double last = -1;
  for (const network::ImpedancePoint& point : curve) {
    const double ohms = std::abs(point.ohms);
    const double degrees = std::arg(point.ohms) * 180 / std::numbers::pi;
    if (!std::isfinite(point.frequencyHz) || !std::isfinite(ohms) || !std::isfinite(degrees))
      return platform::failure("the impedance at " + numtext::fixedText(point.frequencyHz, 6) +
                               " Hz is not a finite number");
    // Readers want strictly rising frequencies, as printed. Six decimals put each value within a
    // millionth of a hertz or an ohm of the point's own, far finer than any comparison needs.
    const std::string frequency = numtext::fixedText(point.frequencyHz, 6);
    const double printed = std::strtod(frequency.c_str(), nullptr);
    if (printed <= last) continue;
    last = printed;
    text +=
        frequency + " " + numtext::fixedText(ohms, 6) + " " + numtext::fixedText(degrees, 4) + "\n";
  }
  return text;
}

}  // namespace modeler
