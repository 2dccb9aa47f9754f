// A driver's crossover network as a rational transfer function H(s) = K * s^n * A(s) / B(s).
// Shared by the modeler and the designer; depends on nothing but the standard library.
#pragma once

#include <array>
#include <cstdint>

#include "network/crossover_choice.h"

namespace network {

constexpr int kComponentSlots = 17;  // k0..k16; the list ends at the first negative value
using Components = std::array<float, kComponentSlots>;

struct NetworkPolynomial {
  float gain = 0;      // K
  int16_t sPower = 0;  // n
  int16_t numeratorDegree = 0;
  std::array<float, 11> numeratorCoeffs{};  // a0..a10
  int16_t denominatorDegree = 0;
  std::array<float, 11> denominatorCoeffs{};  // b0..b10
};

// Magnitude |A(jw)/B(jw)| and angle of A(jw)/B(jw) in radians.
struct NetworkFactor {
  float magnitude = 1;
  float angle = 0;
};

// Fills `polynomial` from the choice and the SI component values. Choice 0 gives the identity;
// a choice outside 0..13 leaves the polynomial as it was.
void buildNetworkPolynomial(int crossoverChoice, const Components& components,
                            NetworkPolynomial& polynomial);

// A(jw)/B(jw) at angular frequency w.
NetworkFactor evaluateNetwork(const NetworkPolynomial& polynomial, float w);

}  // namespace network
