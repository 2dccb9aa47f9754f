// Printing the response plot that the graphics screen shows.
#pragma once

#include "modeler/modeler.h"

namespace modeler {

// Prints the plot on the screen on the printer of the settings (kind and port).
void printPlot(Modeler& modeler);

}  // namespace modeler
