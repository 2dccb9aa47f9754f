// One driver's complex response at one frequency: sensitivity, crossover network, low and high
// corners, response step, depth delay and polarity, carried in polar form.
#pragma once

#include "modeler/engine/engine_limits.h"
#include "modeler/model/speaker_model.h"

namespace modeler {

struct DriverResponse {
  float magnitude = 0;  // linear, 1.0 = 0 dB; always finite and >= 0
  float phase = 0;      // radians, unwrapped (may lie several turns out); always finite
};

// What a driver's response takes from its parameters alone, worked out once for a whole grid:
// the sensitivity's level, the step's shelf and pole, the polarity.
struct DriverConstants {
  float level = 1;
  float stepPower = 1;
  float stepPole = 0;
  bool inverted = false;
};
DriverConstants driverConstants(const DriverParams& driver);

// The response of `driver` at `frequencyHz` (> 0), from its parameters and its prepared
// network polynomial. Nothing in the driver changes.
DriverResponse evaluateDriver(const DriverParams& driver, float frequencyHz);
// The same with the constants of `driver` already worked out; the result is the same to the bit.
DriverResponse evaluateDriver(const DriverParams& driver, const DriverConstants& constants,
                              float frequencyHz);
// The same with `network` in place of the driver's own polynomial (a variant of its parts).
DriverResponse evaluateDriver(const DriverParams& driver, const network::NetworkPolynomial& network,
                              const DriverConstants& constants, float frequencyHz);

// The same for slot 1..9 of `model`; a slot outside 1..kMaxDrivers answers silence.
DriverResponse evaluateDriver(const SpeakerModel& model, int slot, float frequencyHz);

}  // namespace modeler
