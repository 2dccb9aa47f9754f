/*
 * Scales a value held in base units to the unit its element kind is listed in, so 0.002 henries is
 * shown as 2 in mH; other kinds stay bare.
 */
#include "modeler/cli/component_text.h"

#include "numtext/plain_numbers.h"

namespace modeler {

std::string componentText(network::ElementKind kind, double value) {
  switch (kind) {
    case network::ElementKind::kInductor:
      return numtext::significantText(value * 1e3) + " mH";
    case network::ElementKind::kCapacitor:
      return numtext::significantText(value * 1e6) + " µF";
    case network::ElementKind::kResistor:
      return numtext::significantText(value) + " ohm";
    default:
      return numtext::significantText(value);
  }
}

}  // namespace modeler
