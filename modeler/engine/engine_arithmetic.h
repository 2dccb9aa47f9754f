// The constants and small steps of the response arithmetic, as the engine writes them (6.28318
// for 2 pi): the one-frequency and the whole-grid evaluation must use the same floats. The steps
// are written without branches, so that the grid's loops vectorise with them.
#pragma once

#include "modeler/engine/engine_limits.h"

namespace modeler::engine {

constexpr float kTwoPi = 6.28318f;
constexpr float kPi = 3.14159f;
constexpr float kHalfPi = 1.570795f;
constexpr float kNearZero = 1E-10f;
constexpr float kSpeedOfSound = 13500;  // inches per second
constexpr float kStepShape = 6;         // the step's zero at fs/6, its pole at fs*g/6

inline bool nearZero(float v) {
  return (v > -kNearZero) & (v < kNearZero);
}

// Keeps a magnitude inside the float range: nothing infinite reaches a later step, where
// infinity times a vanishing factor would give NaN.
inline float bounded(float m) {
  const float n = m != m ? 0.0f : m;  // NaN
  return n > kMaxMagnitude ? kMaxMagnitude : n;
}

// A divisor that counts as zero is taken as 1E-10: an undamped resonance evaluated at its
// corner comes out 200 dB loud instead of infinite.
inline float divisor(float d) {
  return d < kNearZero ? kNearZero : d;
}

}  // namespace modeler::engine
