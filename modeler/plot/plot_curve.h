// A plotted level curve: where each grid point of a plot landed on the screen.
#pragma once

#include <array>
#include <cstdint>

#include "modeler/model/response_settings.h"

namespace modeler {

// Slot k (1..kCurveSlots; 0 unused) holds grid point k as screen x (scaled and rounded) and
// screen y (scaled).
struct PlotCurve {
  std::array<int16_t, kCurveSlots + 1> x{};
  std::array<float, kCurveSlots + 1> y{};
};

}  // namespace modeler
