// An impedance curve as a ZMA file, the text form that measuring and crossover tools exchange:
// comment lines starting with '*', then one line per point of frequency (Hz), magnitude (ohms)
// and phase (degrees), with strictly rising frequencies.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "network/driver_impedance.h"
#include "platform/core/result.h"

namespace modeler {

// The file's text: "* " `madeBy` (what made the curve, from what), a comment naming the columns,
// then the points. A point whose printed frequency does not rise above the one before is left
// out; a point that is not finite is an error naming its frequency.
platform::Result<std::string> zmaText(std::span<const network::ImpedancePoint> curve,
                                      std::string_view madeBy);

}  // namespace modeler
