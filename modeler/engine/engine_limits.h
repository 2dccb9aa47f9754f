// The bounds of the levels the response engine hands out: the largest and the smallest.
#pragma once

namespace modeler {

// The largest magnitude the engine hands out (600 dB): a resonance with no damping at all, or a
// sensitivity no driver has, is shown as very loud rather than as infinity. Nine of them still
// add up to a finite sum.
constexpr float kMaxMagnitude = 1E30f;

// The level handed out for a point whose drivers cancel completely (M = 0): -200 dB, below the
// bottom of every plot, and still a number whose logarithm can be taken.
constexpr float kSilentMagnitude = 1E-10f;

}  // namespace modeler
