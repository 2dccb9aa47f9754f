/*
 * Turns a shell request into settings and a loaded model, then yields the frequencies at which a
 * curve is computed. The opening step must run first: it fills the settings that the grid is built
 * from and the driver count that a requested driver is checked against. A refusal is written to
 * the error stream and handed back as an exit status.
 */
#include "modeler/cli/curve_command.h"

#include <cmath>

#include "modeler/engine/response_curve.h"
#include "modeler/model/model_file.h"
#include "platform/session/command_line.h"

namespace modeler {

int openCurveCommand(const CurveRequest& request, std::string_view modelName,
                     platform::FileLayer& files, ModelerSettings& settings, SpeakerModel& model,
                     std::ostream& err) {
  settings.resolution = request.resolution;
  if (request.hasRange) {
    auto range = applyRange(settings, request.typedLow, request.typedHigh);
    if (!range) {
      err << "zentra: --range: " << range.error() << "\n";
      return platform::kUsageStatus;
    }
  }
  clearModel(model);
  if (auto loaded = loadModelFile(model, request.modelFile, std::string(modelName), files);
      !loaded) {
    err << "zentra: " << loaded.error() << "\n";
    return platform::kFailedStatus;
  }
  return platform::kDoneStatus;
}

std::vector<double> curveFrequencies(const ModelerSettings& settings, int pointsPerOctave) {
  std::vector<double> frequencies;
  if (pointsPerOctave <= 0) {
    // The plot's own grid, from its own walk: a model without drivers costs nothing else.
    SpeakerModel blank;
    clearModel(blank);
    computeResponseCurve(blank, settings,
                         [&](int, float f, float, float) { frequencies.push_back(f); });
    return frequencies;
  }
  const double low = settings.lowLimitHz, high = settings.highLimitHz;
  if (!(low > 0) || !std::isfinite(low)) return frequencies;
  for (int k = 0;; ++k) {
    // Each frequency is computed from k and not from the one before, so rounding does not build up
    // along the grid.
    const double f = low * std::exp2(double(k) / pointsPerOctave);
    frequencies.push_back(f);
    // Tested after the push, so the grid reaches the high limit or passes it: 20 to 100 Hz at one
    // point per octave gives 20, 40, 80, 160. The negated form also ends the loop when the limit
    // is NaN.
    if (!(f < high)) break;
  }
  return frequencies;
}

int refuseMissingDriver(int driver, const SpeakerModel& model, std::ostream& err) {
  if (driver <= model.driverCount) return platform::kDoneStatus;
  err << "zentra: --driver: the model has " << model.driverCount
      << (model.driverCount == 1 ? " driver" : " drivers") << ", not " << driver << "\n";
  return platform::kUsageStatus;
}

}  // namespace modeler
