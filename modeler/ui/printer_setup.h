// Printer setup: the port and kind of the printer, kept in ZENTRAPR.INI.
#pragma once

#include "modeler/ui/modeler.h"
#include "platform/core/result.h"

namespace modeler {

// Asks for the port (1-3) and the kind (5 for 150 dpi, 1 for 100 dpi, 0 dot matrix) and writes
// ZENTRAPR.INI. A file that cannot be written leaves the settings in force for this run; the
// failure says they were not kept.
platform::Status runPrinterSetup(Modeler& modeler);

}  // namespace modeler
