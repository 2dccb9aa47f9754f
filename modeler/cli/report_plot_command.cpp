#include "modeler/cli/report_plot_command.h"

#include <filesystem>

#include "modeler/model/model_file.h"
#include "modeler/plot/response_report.h"
#include "platform/graphics/report_chart.h"

namespace modeler {
namespace {

// Named as the browser would name it after loading it from XFILES, as the screen plot does.
std::string browserName(const std::string& path) {
  return "XFILES\\" + std::filesystem::path(path).filename().string();
}

}  // namespace

int runReportPlot(const ReportPlotRequest& request, platform::FileLayer& files, std::ostream& out,
                  std::ostream& err) {
  ModelerSettings settings;
  SpeakerModel model;
  if (const int opened =
          openCurveCommand(request, browserName(request.modelFile), files, settings, model, err))
    return opened;
  SpeakerModel other;
  if (!request.overlayFile.empty()) {
    clearModel(other);
    if (auto loaded =
            loadModelFile(other, request.overlayFile, browserName(request.overlayFile), files);
        !loaded) {
      err << "zentra: " << loaded.error() << "\n";
      return 1;
    }
  }
  auto canvas = platform::drawReportChart(
      responseReportChart(model, request.overlayFile.empty() ? nullptr : &other, settings),
      request.picture.size);
  if (!canvas) {
    err << "zentra: " << canvas.error() << "\n";
    return 1;
  }
  if (auto written = platform::writePicture(canvas.value(), request.outputFile,
                                            request.picture.format, files, out);
      !written) {
    err << "zentra: " << written.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace modeler
