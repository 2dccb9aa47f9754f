/*
 * Draws a model's response or impedance as a chart for documents and writes it as one picture. The
 * main model is opened together with its settings, then the optional overlay, then the measured
 * files, which are loaded against the main model. One of two branches fills the chart, and both
 * lead to the same drawing and writing steps. A step that fails returns at once, so the output is
 * reached only after all loading and drawing has worked.
 */
#include "modeler/cli/report_plot_command.h"

#include <filesystem>

#include "modeler/cli/impedance_command.h"
#include "modeler/cli/response_command.h"
#include "modeler/model/model_file.h"
#include "modeler/plot/response_report.h"
#include "platform/graphics/report_chart.h"

namespace modeler {
namespace {

// Named as the browser would name it after loading it from XFILES, as the screen plot does.
std::string browserName(const std::string& path) {
  // Just the last part of the path is kept: "models/box.mod" becomes "XFILES\box.mod".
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
  MeasuredDrivers measured;
  // Standard input goes to one reader only, the overlay counted.
  const bool inputTaken = request.modelFile == platform::kStandardStreamName ||
                          request.overlayFile == platform::kStandardStreamName;
  if (const int loaded =
          loadMeasuredFiles(request.measured, inputTaken ? platform::kStandardStreamName : "",
                            model, files, measured, err))
    return loaded;
  // A null overlay tells the code below that there is no second curve; otherwise it points at the
  // local model, which outlives the chart building.
  const SpeakerModel* overlay = request.overlayFile.empty() ? nullptr : &other;
  platform::ReportChart chart;
  if (request.impedance) {
    const std::vector<double> grid = curveFrequencies(settings, 0);
    const ImpedanceCurves curves = impedanceCurves(model, measured, 0, grid);
    writeMeasuredNotes(curves.notes, err);
    // Declared outside the condition because the chart call below takes its address. The overlay
    // is computed without measured data, on the same grid as the model, and its notes are not
    // written.
    ImpedanceCurves more;
    if (overlay) more = impedanceCurves(*overlay, MeasuredDrivers{}, 0, grid);
    chart = impedanceReportChart(model, curves, drivenSummary(curves, 0), overlay ? &more : nullptr,
                                 overlay ? reportName(*overlay) : "");
  } else {
    chart = responseReportChart(model, overlay, settings);
    if (!request.measured.empty()) {
      // The model's own curve as its measured drivers make it.
      std::vector<std::string> notes;
      const std::vector<double> grid = curveFrequencies(settings, 0);
      // The chart was first built from the model alone. Its first curve is taken to be the model's
      // and is refilled here, so responseReportChart must keep putting the model before the
      // overlay.
      platform::ReportCurve& curve = chart.curves.front();
      curve.name += ", measured drivers";
      // All three lists are emptied and refilled together, one entry per point, so that they stay
      // equally long and index i means the same point in each.
      curve.frequencyHz.clear(), curve.levelDb.clear(), curve.phaseDegrees.clear();
      for (const ResponsePoint& p :
           measuredResponsePoints(model, measured, 0, false, grid, notes)) {
        curve.frequencyHz.push_back(p.frequencyHz);
        curve.levelDb.push_back(p.levelDb);
        curve.phaseDegrees.push_back(p.phaseDegrees);
      }
      writeMeasuredNotes(notes, err);
    }
  }
  auto canvas = platform::drawReportChart(chart, request.picture.size);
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
