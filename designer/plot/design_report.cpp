/*
 * Turns the computed response into a chart and writes that chart as a picture. The title and
 * subtitle come from the design's settings, while the curves come from the same point functions
 * that feed the response screen, converted to decibels and degrees. Drawing comes before writing,
 * so a chart that cannot be drawn is reported without a picture being written.
 */
#include "designer/plot/design_report.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "designer/plot/design_response.h"
#include "numtext/number_text.h"

namespace designer {
namespace {

constexpr double kPi = 3.14159;  // the phase's own pi, so that -pi reads -180

// Trims both ends. The all-spaces case returns early because the length arithmetic below needs a
// real first position.
std::string trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string twoDecimals(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

// Each point adds one entry to all three lists, so equal indexes always belong to the same
// frequency. A magnitude of 31622.8 is 90 dB and therefore plots at level 0.
platform::ReportCurve curveOf(std::string name, const std::vector<ResponsePoint>& points) {
  platform::ReportCurve curve;
  curve.name = std::move(name);
  for (const ResponsePoint& point : points) {
    curve.frequencyHz.push_back(point.frequencyHz);
    // A complete cancellation has no level: log10(0) leaves a gap in the curve.
    curve.levelDb.push_back(20 * std::log10(static_cast<double>(point.magnitude)) -
                            kReferenceLevelDb);
    curve.phaseDegrees.push_back(static_cast<double>(point.phase) * 180 / kPi);
  }
  return curve;
}

}  // namespace

platform::ReportChart designReportChart(const DesignModel& design) {
  const bool three = design.driverCount == 3;
  platform::ReportChart chart;
  chart.title = std::to_string(design.driverCount) + "-way, order " + std::to_string(design.order) +
                ", " + std::string(familyName(design.family)) + ", ";
  if (three)
    chart.title += trimmed(numtext::formatNumber(design.lowerFrequencyHz)) + " Hz and " +
                   trimmed(numtext::formatNumber(design.higherFrequencyHz)) + " Hz";
  else
    chart.title += trimmed(numtext::formatInteger(design.crossoverFrequencyHz)) + " Hz";
  chart.subtitle = "Polarity: low " + design.drivers[1].polarity +
                   (three ? ", mid " + design.drivers[3].polarity : std::string()) + ", high " +
                   design.drivers[2].polarity;
  if (three)
    chart.subtitle += "; band-pass gain " + twoDecimals(design.bandpassGainDb) + " dB " +
                      (design.absorbGain ? "absorbed" : "not absorbed");
  chart.subtitle += "; resistive loads";
  chart.levelTitle = "Level (dB re 90 dB)";

  // The sum covers all of the design's slots and comes first; the sections follow from low to
  // high, which puts slot 3 before slot 2.
  chart.curves.push_back(curveOf("Sum", designResponsePoints(design)));
  chart.curves.push_back(curveOf("Low", designSectionPoints(design, 1)));
  if (three) chart.curves.push_back(curveOf("Mid", designSectionPoints(design, 3)));
  chart.curves.push_back(curveOf("High", designSectionPoints(design, 2)));
  return chart;
}

platform::Status writeDesignReport(const DesignModel& design, const std::string& path,
                                   platform::PictureFormat format, platform::PictureSize size,
                                   platform::FileLayer& files, std::ostream& out) {
  auto canvas = platform::drawReportChart(designReportChart(design), size);
  // The drawing error is passed on here, before value() is used.
  if (!canvas) return platform::failure(canvas.error());
  return platform::writePicture(canvas.value(), path, format, files, out);
}

}  // namespace designer
