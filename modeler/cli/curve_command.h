// What the headless commands that compute a model's curve share: the model from the shell, the
// grid's resolution and the range as typed, and the opening steps that turn them into settings
// and a loaded model.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/model/response_settings.h"
#include "modeler/model/speaker_model.h"
#include "platform/files/file_layer.h"

namespace modeler {

struct CurveRequest {
  std::string modelFile;  // a path from the shell; "-" reads the model from standard input
  Resolution resolution = Resolution::kLow;
  bool hasRange = false;  // else the start-up range, kStartLowLimitHz to kStartHighLimitHz
  float typedLow = 0;     // the range as typed, before the range rule
  float typedHigh = 0;
};

// Takes the request's grid into `settings` and loads its model file into `model` under
// `modelName`, read through `files` ("-" is standard input). Answers kDoneStatus when both are
// done; a refused range is one line on `err` naming --range and kUsageStatus, a model that cannot
// be read one line naming the file and kFailedStatus.
int openCurveCommand(const CurveRequest& request, std::string_view modelName,
                     platform::FileLayer& files, ModelerSettings& settings, SpeakerModel& model,
                     std::ostream& err);

// A --driver N beyond the model's drivers: one line on `err` and kUsageStatus; else kDoneStatus.
// 0 (no driver asked for) is always taken.
int refuseMissingDriver(int driver, const SpeakerModel& model, std::ostream& err);

// The densest grid a curve command takes: 1000 points per octave, 12000 over the widest range.
constexpr int kMaxPointsPerOctave = 1000;

// The frequencies of a curve under `settings`: with `pointsPerOctave` 0 the resolution's grid
// the plot walks (as floats); else lowLimitHz * 2^(k / pointsPerOctave) from the low limit up to
// the first at or above the high limit.
std::vector<double> curveFrequencies(const ModelerSettings& settings, int pointsPerOctave);

}  // namespace modeler
