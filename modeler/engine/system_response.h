// The system response at one frequency: every driver's response added as a vector.
#pragma once

#include "modeler/engine/response_engine.h"

namespace modeler {

struct SystemResponse {
  float magnitude = 0;  // M, linear
  float phase = 0;      // P, radians, -pi..pi
};

// Adds one driver's response (m, p) into the system response (M, P) in polar form; P comes back
// in the principal range.
void accumulateResponse(SystemResponse& system, const DriverResponse& driver);

}  // namespace modeler
