#include "modeler/cli/plot_command.h"

#include <filesystem>

#include "modeler/model/model_file.h"
#include "modeler/plot/response_plot.h"
#include "numtext/number_text.h"
#include "platform/graphics/drawing.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/session/command_line.h"

namespace modeler {
namespace {

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// A model read from the shell's path is named as if the browser had loaded it from XFILES, so
// that the plot's heading shows its file name as the menu's "R" does.
std::string browserName(const std::string& path) {
  return "XFILES\\" + std::filesystem::path(path).filename().string();
}

platform::Status loadNamed(SpeakerModel& model, const std::string& path,
                           platform::FileLayer& files) {
  clearModel(model);
  return loadModelFile(model, path, browserName(path), files);
}

}  // namespace

platform::Result<platform::CivilDate> parsePlotDate(std::string_view text) {
  auto refused = [&] {
    // Quoted as the model file's items are, so that the message stays one line.
    return platform::failure("expected a date as mm-dd-yyyy, not " + numtext::quotedItem(text));
  };
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return refused();
  int fields[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 3, 6}, widths[3] = {2, 2, 4};
  for (int i = 0; i < 3; ++i)
    for (std::size_t at = starts[i]; at < starts[i] + widths[i]; ++at) {
      if (text[at] < '0' || text[at] > '9') return refused();
      fields[i] = fields[i] * 10 + (text[at] - '0');
    }
  const platform::CivilDate date{.year = fields[2], .month = fields[0], .day = fields[1]};
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysIn(date.year, date.month))
    return refused();
  return date;
}

int drawPlot(const PlotRequest& request, platform::FileLayer& files,
             platform::GraphicsScreen& screen, std::ostream& err) {
  // Standard input holds one model.
  if (request.modelFile == platform::kStandardStreamName &&
      request.overlayFile == platform::kStandardStreamName) {
    err << "zentra: MODEL and --overlay: only one of them can be read from standard input (-)\n";
    return platform::kUsageStatus;
  }
  ModelerSettings settings;
  settings.interpolate = request.interpolate;
  SpeakerModel model;
  if (const int opened =
          openCurveCommand(request, browserName(request.modelFile), files, settings, model, err))
    return opened;

  PlotView view{.adapterClass = request.adapterClass, .date = platform::dateText(request.date)};
  // The kept curve is the one the other model's own plot left, as if its plot had been kept
  // with S and shown with X.
  PlotCurve saved;
  if (!request.overlayFile.empty()) {
    SpeakerModel other;
    if (auto loaded = loadNamed(other, request.overlayFile, files); !loaded) {
      err << "zentra: " << loaded.error() << "\n";
      return platform::kFailedStatus;
    }
    platform::GraphicsScreen scratch;
    platform::Drawing drawing(scratch, request.fontDir);
    drawResponsePlot(drawing, other, settings, view, saved);
    view.savedCurve = &saved;
    view.overlaySaved = 1;
  }

  platform::Drawing drawing(screen, request.fontDir);
  PlotCurve curve;
  drawResponsePlot(drawing, model, settings, view, curve);
  if (auto font = drawing.fontStatus(); !font) {
    err << "zentra: " << font.error() << "\n";
    return platform::kFailedStatus;
  }
  return platform::kDoneStatus;
}

int runPlot(const PlotRequest& request, platform::FileLayer& files, std::ostream& err) {
  platform::GraphicsScreen screen;
  if (const int drawn = drawPlot(request, files, screen, err); drawn != platform::kDoneStatus)
    return drawn;
  if (auto written = screen.writePng(request.outputFile, files); !written) {
    err << "zentra: " << written.error() << "\n";
    return platform::kFailedStatus;
  }
  return platform::kDoneStatus;
}

}  // namespace modeler
