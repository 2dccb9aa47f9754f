// The system response: every driver's response added as a vector, point by point over a
// geometric frequency grid.
#pragma once

#include <functional>

#include "modeler/response_engine.h"
#include "modeler/response_settings.h"
#include "modeler/speaker_model.h"

namespace modeler {

struct SystemResponse {
  float magnitude = 0;  // M, linear
  float phase = 0;      // P, radians, -pi..pi
};

// Adds one driver's response (m, p) into the system response (M, P) in polar form; P comes back
// in the principal range.
void accumulateResponse(SystemResponse& system, const DriverResponse& driver);

// The grid's ratio between neighbouring frequencies: SQR(2) for kLow, SQR(SQR(2)) for kMed and
// SQR(SQR(SQR(2))) for kHigh.
float resolutionStep(Resolution resolution);

// The level handed out for a point whose drivers cancel completely (M = 0): -200 dB, below the
// bottom of every plot, and still a number whose logarithm can be taken.
constexpr float kSilentMagnitude = 1E-10f;

// Receives grid point `index` (1, 2, ...) at `frequencyHz` with the system magnitude (linear,
// at least kSilentMagnitude) and phase (radians, -pi..pi).
using PointConsumer =
    std::function<void(int index, float frequencyHz, float magnitude, float phase)>;

// Walks the grid of `settings` (lowLimitHz * r, lowLimitHz * r^2, ... up to the first frequency
// at or above highLimitHz) and hands each point of `model`'s system response to `consumer` in
// rising order. Answers the number of points. A grid never has more than kCurveSlots
// points (the options keep it within 95), and a low limit that is not a positive number gives
// none.
int computeResponseCurve(const SpeakerModel& model, const ModelerSettings& settings,
                         const PointConsumer& consumer);

}  // namespace modeler
