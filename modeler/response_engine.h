// One driver's complex response at one frequency: sensitivity, crossover network, low and high
// corners, response step, depth delay and polarity, carried in polar form.
#pragma once

#include "modeler/speaker_model.h"

namespace modeler {

struct DriverResponse {
  float magnitude = 0;  // linear, 1.0 = 0 dB; always finite and >= 0
  float phase = 0;      // radians, unwrapped (may lie several turns out); always finite
};

// The largest magnitude the engine hands out (600 dB): a resonance with no damping at all, or a
// sensitivity no driver has, is shown as very loud rather than as infinity. Nine of them still
// add up to a finite sum.
constexpr float kMaxMagnitude = 1E30f;

// The response of `driver` at `frequencyHz` (> 0), from its parameters and its prepared
// network polynomial. Nothing in the driver changes.
DriverResponse evaluateDriver(const DriverParams& driver, float frequencyHz);

// The same for slot 1..9 of `model`; a slot outside 1..kMaxDrivers answers silence.
DriverResponse evaluateDriver(const SpeakerModel& model, int slot, float frequencyHz);

}  // namespace modeler
