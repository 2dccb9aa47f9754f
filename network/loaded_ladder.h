// A crossover choice's ladder solved into any load impedance: the voltage transfer to the load and
// the impedance the source sees, in double precision, one angular frequency at a time. The
// elements are those of ladder_elements.h, the same the polynomials are written from; the load
// takes the place of the resistor k0 (a measured voice coil, a Thiele-Small circuit).
#pragma once

#include <array>
#include <complex>

#include "network/network_polynomial.h"

namespace network {

using ComplexValue = std::complex<double>;

struct LadderSolution {
  ComplexValue transfer;        // V(load) / V(source)
  ComplexValue inputImpedance;  // V(source) / I(source), ohms; infinite for an open network
};

// The ladder of `crossoverChoice` with the SI values k1.. of `components` (k0 is not read) into
// `loadImpedance` at angular frequency `w` (rad/s). Choice 0 passes the source to the load
// unchanged; an unknown choice passes nothing and draws no current (transfer 0, input impedance
// infinite), as the polynomial of a fresh model gives silence. A zero part is the short or the
// open it stands for, never a NaN.
LadderSolution solveLadder(int crossoverChoice, const Components& components,
                           ComplexValue loadImpedance, double w);

// The same into the resistor k0, as the polynomial sees its load.
LadderSolution solveLadder(int crossoverChoice, const Components& components, double w);

// The resistance in series with each component k of a network, ohms, by k; read only where k is
// an inductor (the wire of a coil as built), 0 for an ideal one.
using CoilResistances = std::array<double, kComponentSlots>;

// The ladder as above with each inductor k in series with `coilResistance[k]`: a series coil,
// a shunt coil and the notch's coil alike. All zeros is the ideal ladder.
LadderSolution solveLadder(int crossoverChoice, const Components& components,
                           const CoilResistances& coilResistance, ComplexValue loadImpedance,
                           double w);

}  // namespace network
