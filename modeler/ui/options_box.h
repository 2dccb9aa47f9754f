// The OPTIONS box of the main menu: the Q/DR display, the INTERP switch, the resolution and the
// frequency range of the response grid.
#pragma once

#include "modeler/ui/modeler.h"

namespace modeler {

// Runs the box over the menu until Esc.
void runOptionsBox(Modeler& modeler);

}  // namespace modeler
