// `zentra plot MODEL -o FILE.svg|FILE.pdf` (or a PNG in report style): the model's response as
// a chart for documents, with another model's curve beside it.
#pragma once

#include <ostream>
#include <string>

#include "modeler/cli/curve_command.h"
#include "modeler/cli/measured_files.h"
#include "platform/files/file_layer.h"
#include "platform/session/picture_choice.h"

namespace modeler {

struct ReportPlotRequest : CurveRequest {
  std::string outputFile;   // "-" is standard output
  std::string overlayFile;  // a model whose curve is drawn beside; empty: none
  platform::PictureChoice picture;
  MeasuredFileArguments measured;  // the model's measured drivers; the overlay has none
  bool impedance = false;          // the impedance the amplifier sees in place of the response
};

// Draws the chart of the model's response (with its measured drivers), or of the impedance its
// networks show the amplifier, and of the overlay's on the same grid, and writes it
// in the request's format and size to its output ("-" to `out`); every file goes through
// `files`. Returns the exit status: a refused range is one line on `err` naming --range and
// kUsageStatus; a model or a measured file that cannot be read or a picture that cannot be
// written is one line naming the file and 1. The measured data's notes are lines on `err`.
int runReportPlot(const ReportPlotRequest& request, platform::FileLayer& files, std::ostream& out,
                  std::ostream& err);

}  // namespace modeler
