// The wire of the coils a network is built with: a resistance per millihenry that every coil
// has, and coils given one by one (a driver's slot and component k) with a resistance of their
// own, as a builder reads it off the coil he bought. The inductances stay what they are; the
// resistance lies in series with each coil.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "network/loaded_ladder.h"

namespace network {

struct GivenCoil {
  int slot = 0;  // the driver, from 1
  int k = 0;     // the component, from 1
  double ohms = 0;
};

struct CoilWire {
  double ohmPerMillihenry = 0;
  bool perMillihenryGiven = false;
  std::vector<GivenCoil> given;

  // Nothing was given: the coils are ideal.
  bool empty() const { return !perMillihenryGiven && given.empty(); }
};

// Takes one value of the option into `wire`: a resistance per millihenry ("0.3") or, where
// `perCoil`, one coil's resistance ("1:2=0.35": driver 1's k2 has 0.35 ohm); several may be
// joined by commas. Resistances are plain decimal numbers of 0 or more. Answers the message for
// the first part it refuses (`wire` then holds the parts before it), "" when all were taken.
std::string addCoilWire(std::string_view text, bool perCoil, CoilWire& wire);

// The resistance of coil k of driver `slot` whose inductance is `henries`: the one given for it,
// else the figure per millihenry times its millihenries (none for an inductance of 0 or less).
double coilResistanceOf(const CoilWire& wire, int slot, int k, double henries);

// The series resistance of every inductor k of `crossoverChoice` with `components` as driver
// `slot`'s network, for solveLadder; 0 for everything else.
CoilResistances coilResistancesOf(const CoilWire& wire, int slot, int crossoverChoice,
                                  const Components& components);

}  // namespace network
