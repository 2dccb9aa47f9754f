/*
 * Builds a geometric frequency grid from the settings, evaluates the model's summed response over
 * all of it in one call, then passes the points to the consumer one by one.
 */
#include "modeler/engine/response_curve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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
  // kLow, and a value outside the enum, end here with r = 2^(1/2), about 1.414; the cases above
  // take further roots, 2^(1/4) and 2^(1/8).
  return r;
}

std::vector<float> curveFrequencies(const ModelerSettings& settings) {
  const float r = resolutionStep(settings.resolution);
  float f = settings.lowLimitHz;
  std::vector<float> grid;
  if (!(f > 0) || !std::isfinite(f)) return grid;
  for (;;) {
    // Multiplied before it is stored, so the low limit itself is no point: 20 to 50 Hz at kLow
    // gives about 28.3, 40 and 56.6.
    f = f * r;
    grid.push_back(f);
    // Also ends on a high limit that is not a number, which no frequency is below.
    if (!(f < settings.highLimitHz) || grid.size() == kCurveSlots) break;
  }
  return grid;
}

int computeResponseCurve(const SpeakerModel& model, const ModelerSettings& settings,
                         const PointConsumer& consumer) {
  const std::vector<float> grid = curveFrequencies(settings);
  const int points = static_cast<int>(grid.size());
  // Left unfilled: only the first `points` entries are written and read, and the cap in
  // curveFrequencies keeps that within kCurveSlots.
  std::array<float, kCurveSlots> magnitude, phase;
  systemResponseGrid(model, model.driverCount, grid.data(), points, magnitude.data(), phase.data());
  for (int i = 0; i < points; ++i)
    consumer(i + 1, grid[i], std::max(magnitude[i], kSilentMagnitude), phase[i]);
  return points;
}

}  // namespace modeler
