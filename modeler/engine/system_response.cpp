#include "modeler/engine/system_response.h"

#include <algorithm>
#include <cmath>

#include "modeler/engine/engine_arithmetic.h"
#include "network/float_functions.h"

namespace modeler {
using namespace engine;
namespace floats = network::floats;

void accumulateResponse(SystemResponse& system, const DriverResponse& driver) {
  const float big = system.magnitude;
  const float m = driver.magnitude;
  const float p0 = system.phase;
  const float d = driver.phase - p0;
  const float c = floats::cos(d);
  const float s = floats::sin(d);

  const float x = big + m * c;
  // X counts as zero against the size of the two vectors: drivers deep in their stop bands
  // are far below 1E-10 and still have a well-defined sum.
  const float size = std::max(big, m);
  float p1;
  if (x == 0 || std::fabs(x) < kNearZero * size) {
    p1 = s > 0 ? p0 + kHalfPi : p0 - kHalfPi;
  } else {
    p1 = p0 + floats::atan(m * s / x);
    if (x < 0) p1 = p1 + kPi;
  }

  float sum = big * big + m * m + 2 * c * big * m;
  if (!std::isfinite(sum) && size > 0) {
    // The squares overflow: the same sum with both vectors scaled to the larger one.
    const float a = big / size, b = m / size;
    const float scaledSum = a * a + b * b + 2 * c * a * b;
    system.magnitude = scaledSum < 0 ? 0 : size * std::sqrt(scaledSum);
  } else {
    system.magnitude = sum < 0 ? 0 : std::sqrt(sum);
  }

  const float t = floats::tan(p1);
  float p;
  if (t > 10000) {
    p = kHalfPi;
  } else if (t < -10000) {
    p = -kHalfPi;
  } else {
    p = floats::atan(t);
  }
  if (floats::cos(p1) < 0) p = floats::sin(p1) < 0 ? p - kPi : p + kPi;
  system.phase = p;
}

}  // namespace modeler
