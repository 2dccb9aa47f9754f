#include "modeler/engine/response_curve.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "modeler/engine/response_grid.h"

namespace modeler {

float resolutionStep(Resolution resolution) {
  const float r = std::sqrt(2.0f);
  switch (resolution) {
    case Resolution::kLow:
      break;
    case Resolution::kMed:
      return std::sqrt(r);
    case Resolution::kHigh:
      return std::sqrt(std::sqrt(r));
  }
  return r;
}

int computeResponseCurve(const SpeakerModel& model, const ModelerSettings& settings,
                         const PointConsumer& consumer) {
  const float r = resolutionStep(settings.resolution);
  float f = settings.lowLimitHz;
  if (!(f > 0) || !std::isfinite(f)) return 0;
  std::array<float, kCurveSlots> grid;
  int points = 0;
  for (;;) {
    f = f * r;
    grid[points++] = f;
    // Also ends on a high limit that is not a number, which no frequency is below.
    if (!(f < settings.highLimitHz) || points == kCurveSlots) break;
  }
  std::array<float, kCurveSlots> magnitude, phase;
  systemResponseGrid(model, model.driverCount, grid.data(), points, magnitude.data(), phase.data());
  for (int i = 0; i < points; ++i)
    consumer(i + 1, grid[i], std::max(magnitude[i], kSilentMagnitude), phase[i]);
  return points;
}

}  // namespace modeler
