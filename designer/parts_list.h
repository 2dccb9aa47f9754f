// The design's parts as text: every component by its schematic name with its value in mH, µF
// or ohms, the crossover frequencies, Ra and the band-pass gain.
#pragma once

#include <string>

#include "designer/design_model.h"

namespace designer {

// 'L' or 'C' for component k (1..) of a ladder choice 2..13, 0 for anything else.
char componentKind(int crossoverChoice, int k);

// The schematic name of component k of a slot: the kind and k ("L2") for two ways; the kind, the
// section digit (1 low-pass, 2 band-pass, 3 high-pass) and k ("C23") for three ways.
std::string componentName(const DesignModel& design, int slot, int k);

// The parts list of a computed design. `enteredHigherFrequencyHz` is the higher frequency as
// typed, shown beside the adjusted one when the calculation replaced it (0: not shown).
std::string partsListText(const DesignModel& design, float enteredHigherFrequencyHz = 0);

}  // namespace designer
