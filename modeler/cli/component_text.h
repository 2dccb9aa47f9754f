// A part's value as the commands list it: mH, µF or ohm, six significant digits.
#pragma once

#include <string>

#include "network/ladder_elements.h"

namespace modeler {

// Values are held in ohms, henries and farads; a kind that is no part gives the bare number.
std::string componentText(network::ElementKind kind, double value);

}  // namespace modeler
