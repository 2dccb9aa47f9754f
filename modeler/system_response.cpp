#include "modeler/system_response.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace modeler {
namespace {

constexpr float kPi = 3.14159f;
constexpr float kHalfPi = 1.570795f;
constexpr float kNearZero = 1E-10f;

}  // namespace

void accumulateResponse(SystemResponse& system, const DriverResponse& driver) {
  const float big = system.magnitude;
  const float m = driver.magnitude;
  const float p0 = system.phase;
  const float d = driver.phase - p0;
  const float c = std::cos(d);
  const float s = std::sin(d);

  const float x = big + m * c;
  // X counts as zero against the size of the two vectors: drivers deep in their stop bands
  // are far below 1E-10 and still have a well-defined sum.
  const float size = std::max(big, m);
  float p1;
  if (x == 0 || std::fabs(x) < kNearZero * size) {
    p1 = s > 0 ? p0 + kHalfPi : p0 - kHalfPi;
  } else {
    p1 = p0 + std::atan(m * s / x);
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

  const float t = std::tan(p1);
  float p;
  if (t > 10000) {
    p = kHalfPi;
  } else if (t < -10000) {
    p = -kHalfPi;
  } else {
    p = std::atan(t);
  }
  if (std::cos(p1) < 0) p = std::sin(p1) < 0 ? p - kPi : p + kPi;
  system.phase = p;
}

float resolutionStep(std::string_view resolution) {
  const float r = std::sqrt(2.0f);
  if (resolution == "HIGH") return std::sqrt(std::sqrt(r));
  if (resolution == "MED ") return std::sqrt(r);
  return r;
}

int computeResponseCurve(const SpeakerModel& model, const ModelerSettings& settings,
                         const PointConsumer& consumer) {
  const float r = resolutionStep(settings.resolution);
  const int drivers = std::clamp<int>(model.driverCount, 0, kMaxDrivers);
  float f = settings.lowLimitHz;
  if (!(f > 0) || !std::isfinite(f)) return 0;
  std::array<DriverConstants, kMaxDrivers + 1> constants;
  for (int slot = 1; slot <= drivers; ++slot)
    constants[slot] = driverConstants(model.drivers[slot]);
  int index = 1;
  for (;;) {
    f = f * r;
    SystemResponse system;
    for (int slot = 1; slot <= drivers; ++slot)
      accumulateResponse(system, evaluateDriver(model.drivers[slot], constants[slot], f));
    const float shown = std::max(system.magnitude, kSilentMagnitude);
    consumer(index, f, shown, system.phase);
    // Also ends on a high limit that is not a number, which no frequency is below.
    if (!(f < settings.highLimitHz) || index == kCurveSlots) return index;
    ++index;
  }
}

}  // namespace modeler
