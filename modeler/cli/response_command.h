// `zentra response MODEL`: a model's system response over the frequency grid, as a table to
// read, as CSV, or as a frequency response data file for other tools.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/cli/curve_command.h"
#include "modeler/model/response_settings.h"
#include "modeler/model/speaker_model.h"
#include "platform/core/result.h"

namespace modeler {

enum class ResponseFormat { kTable, kCsv, kFrd };

struct ResponseRequest : CurveRequest {
  ResponseFormat format = ResponseFormat::kTable;
};

// One line of the output: the level in dB (20 log10 M) and the phase in degrees.
struct ResponsePoint {
  int index = 0;
  float frequencyHz = 0;
  float levelDb = 0;
  float phaseDegrees = 0;
};

// What the FRD comment lines name besides the program.
struct ResponseHeader {
  std::string modelFile;
  std::string date;
  ModelerSettings settings;
};

// The grid points of `model` under `settings`, as the output lines give them.
std::vector<ResponsePoint> responsePoints(const SpeakerModel& model,
                                          const ModelerSettings& settings);

// Writes the points in `format`: a table with a heading line, CSV with a header line, or FRD
// ('*' comment lines, then "frequency dB phase" with strictly rising frequencies as printed; a
// point whose printed frequency does not rise is left out).
void writeResponse(const std::vector<ResponsePoint>& points, ResponseFormat format,
                   const ResponseHeader& header, std::ostream& out);

// Loads the model through `files`, computes its response and writes it to `out` in the requested
// format; `date` goes into the FRD comment lines. Returns the exit status: a refused range gives
// one line on `err` naming --range and kUsageStatus, a model that cannot be read one line naming
// the file and kFailedStatus.
int runResponse(const ResponseRequest& request, std::string_view date, platform::FileLayer& files,
                std::ostream& out, std::ostream& err);

}  // namespace modeler
