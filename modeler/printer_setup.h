// Printer setup: the port and kind of the printer, kept in ZENTRAPR.INI.
#pragma once

#include "modeler/modeler.h"

namespace modeler {

// Asks for the port (1-3) and the kind (5 for 150 dpi, 1 for 100 dpi, 0 dot matrix), writes
// ZENTRAPR.INI and redraws the menu. A file that cannot be written leaves the settings in force
// for this run, and a window says they were not kept.
void runPrinterSetup(Modeler& modeler);

}  // namespace modeler
