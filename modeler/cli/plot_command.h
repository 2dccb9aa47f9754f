// `zentra plot MODEL -o FILE.png`: the response plot that the menu's "R" draws, written as a
// PNG without a screen or keys.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "modeler/cli/curve_command.h"
#include "modeler/model/response_settings.h"
#include "platform/core/adapter_class.h"
#include "platform/core/calendar.h"
#include "platform/core/result.h"
#include "platform/graphics/bitmap_font.h"
#include "platform/graphics/graphics_screen.h"

namespace modeler {

struct PlotRequest : CurveRequest {
  std::string outputFile;  // the PNG; "-" is standard output
  platform::AdapterClass adapterClass = platform::adapter::kVgaColour;
  bool interpolate = false;
  std::string overlayFile;  // a model whose curve is drawn as the kept curve; empty: none; "-"
                            // standard input, unless the model is read from there
  platform::CivilDate date;
  std::string fontDir = std::string(platform::kConsoleFontDir);
};

// A date typed as mm-dd-yyyy, a day of the calendar.
platform::Result<platform::CivilDate> parsePlotDate(std::string_view text);

// Draws the plot on `screen` as the interactive screen would for the model loaded from XFILES
// under its file name, the models read through `files`. Returns the exit status: kDoneStatus, or as
// runPlot for a refused range, both models from standard input, a model that cannot be read or a
// missing font.
int drawPlot(const PlotRequest& request, platform::FileLayer& files,
             platform::GraphicsScreen& screen, std::ostream& err);

// Draws the plot as the interactive screen would for the model loaded from XFILES under its
// file name, and writes the PNG; every file goes through `files`. Returns the exit status: a
// refused range is one line on `err` naming --range and kUsageStatus, as is the model and the
// overlay both from standard input; a model that cannot be read, a missing font or a PNG that
// cannot be written is one line naming the file and kFailedStatus.
int runPlot(const PlotRequest& request, platform::FileLayer& files, std::ostream& err);

}  // namespace modeler
