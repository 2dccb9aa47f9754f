// The system response curve: the model's system response walked over the geometric frequency
// grid that the settings give.
#pragma once

#include <functional>
#include <vector>

#include "modeler/engine/engine_limits.h"
#include "modeler/model/response_settings.h"
#include "modeler/model/speaker_model.h"

namespace modeler {

// The grid's ratio between neighbouring frequencies: SQR(2) for kLow, SQR(SQR(2)) for kMed and
// SQR(SQR(SQR(2))) for kHigh.
float resolutionStep(Resolution resolution);

// The frequencies of the grid of `settings`, as computeResponseCurve walks them: lowLimitHz * r,
// lowLimitHz * r^2, ... up to the first at or above highLimitHz, at most kCurveSlots of them.
std::vector<float> curveFrequencies(const ModelerSettings& settings);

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
