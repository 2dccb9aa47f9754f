/*
 * Copies a tolerance envelope into chart form: the nominal curve first, then two bands over the
 * same frequencies, each taking its edges from the per-frequency spreads through a pair of member
 * pointers.
 */
#include "modeler/plot/tolerance_report.h"

#include "modeler/plot/response_report.h"

namespace modeler {

platform::ReportChart toleranceReportChart(const SpeakerModel& model,
                                           const ToleranceEnvelope& envelope,
                                           const std::string& summary) {
  platform::ReportChart chart;
  chart.title = reportName(model);
  chart.subtitle = summary;
  platform::ReportCurve nominal;
  nominal.name = "nominal";
  nominal.frequencyHz.assign(envelope.frequencyHz.begin(), envelope.frequencyHz.end());
  nominal.levelDb.assign(envelope.levelDb.begin(), envelope.levelDb.end());
  nominal.phaseDegrees.assign(envelope.phaseDegrees.begin(), envelope.phaseDegrees.end());
  chart.curves.push_back(std::move(nominal));

  // The outer band paler, so that the inner one shows on it.
  const struct {
    const char* name;
    platform::Colour colour;
    double Spread::*low;
    double Spread::*high;
  } bands[] = {{"min to max", {0.86, 0.90, 0.97}, &Spread::min, &Spread::max},
               {"5 % to 95 %", {0.66, 0.76, 0.92}, &Spread::p5, &Spread::p95}};
  for (const auto& b : bands) {
    platform::ReportBand band;
    band.name = b.name;
    band.colour = b.colour;
    // The nominal curve has been moved into the chart, so its frequencies are read from there and
    // not from the moved-from local.
    band.frequencyHz = chart.curves[0].frequencyHz;
    // Level and phase need a spread for every frequency; an empty envelope leaves both bands named
    // but without points.
    for (std::size_t i = 0; i < envelope.frequencyHz.size(); ++i) {
      band.levelLow.push_back(envelope.level[i].*b.low);
      band.levelHigh.push_back(envelope.level[i].*b.high);
      band.phaseLow.push_back(envelope.phase[i].*b.low);
      band.phaseHigh.push_back(envelope.phase[i].*b.high);
    }
    chart.bands.push_back(std::move(band));
  }
  return chart;
}

}  // namespace modeler
