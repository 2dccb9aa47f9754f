// The crossover component editor: the schematic of a driver's network choice and the entry of
// its component values, opened by the parameter editor for a choice other than none.
#pragma once

#include "modeler/ui/modeler.h"

namespace modeler {

// Edits the components of driver slot `driverSlot` (1..9) for its stored crossover choice
// (1..13), ends the list after the choice's last component and rebuilds its network.
// `listChoice` is the choice the stored values were entered for: when it is another one, they
// are dropped (all but the load k0) and every other component starts at 0.
void runComponentEditor(Modeler& modeler, int driverSlot, CrossoverChoice listChoice);

}  // namespace modeler
