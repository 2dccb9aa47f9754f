// `zentra print MODEL --printer 150|100|dot (-o FILE | --port N)`: the response plot that the
// menu's "R" draws, dumped as the plot screen's Print key dumps it, without a screen or keys.
#pragma once

#include <ostream>
#include <string>

#include "modeler/cli/plot_command.h"
#include "platform/session/services.h"

namespace modeler {

struct PrintRequest {
  PlotRequest plot;  // what is drawn; its output file is not used
  PrinterKind printerKind = PrinterKind::kDotMatrix;
  std::string outputFile;  // the printer's bytes go to this file ("-": standard output) ...
  int port = 0;            // ... or, when it is empty, to this port (1..3)
};

// Draws the plot and sends its dump. Returns the exit status: what the plot command refuses
// is refused the same way; a printer that fails or a file that cannot be written is one line on
// `err` and kFailedStatus. The file is written whole or not at all. Every file goes through
// `services.files`, which the caller fills.
int runPrint(const PrintRequest& request, const platform::Services& services, std::ostream& err);

}  // namespace modeler
