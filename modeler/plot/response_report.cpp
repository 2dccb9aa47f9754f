/*
 * Converts computed response curves into chart data for a report. Each curve is evaluated afresh
 * from its model, and the same settings serve both models, so their points share one grid.
 */
#include "modeler/plot/response_report.h"

#include <cmath>

#include "modeler/engine/response_curve.h"

namespace modeler {
namespace {

constexpr double kPi = 3.14159;  // the engine's own pi, so that its -pi reads -180
constexpr std::string_view kFolderPrefix = "XFILES\\";

}  // namespace

std::string reportName(const SpeakerModel& model) {
  std::string_view name = model.filePath;
  // Only a leading folder is dropped; a path consisting of just the prefix becomes "unnamed".
  if (name.starts_with(kFolderPrefix)) name.remove_prefix(kFolderPrefix.size());
  return name.empty() ? std::string("unnamed") : std::string(name);
}

platform::ReportCurve responseReportCurve(const SpeakerModel& model,
                                          const ModelerSettings& settings) {
  platform::ReportCurve curve;
  curve.name = reportName(model);
  // The three lists grow together, so one index describes one point. A magnitude of 0.5 becomes
  // about -6.02 dB, and a phase of -3.14159 becomes -180 degrees.
  computeResponseCurve(model, settings, [&](int, float f, float m, float p) {
    curve.frequencyHz.push_back(f);
    curve.levelDb.push_back(20 * std::log10(static_cast<double>(m)));
    curve.phaseDegrees.push_back(static_cast<double>(p) * 180 / kPi);
  });
  return curve;
}

platform::ReportChart responseReportChart(const SpeakerModel& model, const SpeakerModel* overlay,
                                          const ModelerSettings& settings) {
  platform::ReportChart chart;
  chart.title = reportName(model);
  chart.subtitle = model.description;
  chart.curves.push_back(responseReportCurve(model, settings));
  if (overlay) chart.curves.push_back(responseReportCurve(*overlay, settings));
  return chart;
}

}  // namespace modeler
