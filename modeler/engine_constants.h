// The constants of the response arithmetic, as the engine writes them (6.28318 for 2 pi): the
// one-frequency and the whole-grid evaluation must use the same floats.
#pragma once

namespace modeler::engine {

constexpr float kTwoPi = 6.28318f;
constexpr float kPi = 3.14159f;
constexpr float kHalfPi = 1.570795f;
constexpr float kNearZero = 1E-10f;
constexpr float kSpeedOfSound = 13500;  // inches per second
constexpr float kStepShape = 6;         // the step's zero at fs/6, its pole at fs*g/6

}  // namespace modeler::engine
