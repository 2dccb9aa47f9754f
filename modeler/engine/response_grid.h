// The response engine over a whole frequency grid at once: the same arithmetic as one frequency
// at a time (response_engine.h, system_response.h), done stage by stage over arrays so that the
// processor works on many frequencies together. Every result is the same to the bit as the
// one-at-a-time evaluation gives for that frequency.
#pragma once

#include <cstddef>

#include "modeler/engine/response_engine.h"
#include "modeler/engine/system_response.h"

namespace modeler {

// magnitude[i], phase[i] = evaluateDriver(driver, constants, frequencyHz[i]) for i < n.
void evaluateDriverGrid(const DriverParams& driver, const DriverConstants& constants,
                        const float* frequencyHz, std::size_t n, float* magnitude, float* phase);

// accumulateResponse of (magnitude[i], phase[i]) into (systemMagnitude[i], systemPhase[i]) for
// i < n.
void accumulateGrid(float* systemMagnitude, float* systemPhase, const float* magnitude,
                    const float* phase, std::size_t n);

// The system response of `model`'s first `drivers` drivers at frequencyHz[i], i < n: each
// point what accumulating evaluateDriver of slot 1, 2, ... into a SystemResponse of zero gives.
void systemResponseGrid(const SpeakerModel& model, int drivers, const float* frequencyHz,
                        std::size_t n, float* magnitude, float* phase);

}  // namespace modeler
