// `zentra response MODEL`: a model's system response over the frequency grid, as a table to
// read, as CSV, or as a frequency response data file for other tools; with measured drivers
// (FRD, ZMA) where given, one driver alone, and any number of points per octave.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/cli/curve_command.h"
#include "modeler/cli/measured_files.h"
#include "modeler/model/response_settings.h"
#include "modeler/model/speaker_model.h"
#include "platform/core/result.h"

namespace modeler {

enum class ResponseFormat { kTable, kCsv, kFrd };

struct ResponseRequest : CurveRequest {
  ResponseFormat format = ResponseFormat::kTable;
  MeasuredFileArguments measured;
  int driver = 0;           // 1..9: that driver's own response after its network; 0: the sum
  bool alone = false;       // with `driver`: its acoustic response without network, depth, polarity
  int pointsPerOctave = 0;  // above 0: this grid over the range instead of the resolution's
};

// One line of the output: the level in dB (20 log10 M) and the phase in degrees.
// The model's own curve has them in float, a measured one in double.
struct ResponsePoint {
  int index = 0;
  double frequencyHz = 0;
  double levelDb = 0;
  double phaseDegrees = 0;
};

// What the FRD comment lines name besides the program.
struct ResponseHeader {
  std::string modelFile;
  std::string date;
  ModelerSettings settings;
  int pointsPerOctave = 0;                // above 0: the grid was this, over the settings' range
  std::vector<std::string> remarks = {};  // further comment lines: what was measured, the notes
};

// The grid points of `model` under `settings`, as the output lines give them.
std::vector<ResponsePoint> responsePoints(const SpeakerModel& model,
                                          const ModelerSettings& settings);

// Writes the points in `format`: a table with a heading line, CSV with a header line, or FRD
// ('*' comment lines, then "frequency dB phase" with strictly rising frequencies as printed; a
// point whose printed frequency does not rise is left out).
void writeResponse(const std::vector<ResponsePoint>& points, ResponseFormat format,
                   const ResponseHeader& header, std::ostream& out);

// The response of `model` with its measured data at `frequencyHz`: the system's, or with `driver`
// 1..9 that driver's own (`alone`: without its network, depth and polarity), as output lines;
// the measured data's notes are added to `notes`.
std::vector<ResponsePoint> measuredResponsePoints(const SpeakerModel& model,
                                                  const MeasuredDrivers& measured, int driver,
                                                  bool alone, std::span<const double> frequencyHz,
                                                  std::vector<std::string>& notes);

// Loads the model and the measured files through `files`, computes the response and writes it to
// `out` in the requested format; `date` goes into the FRD comment lines. Without measured files,
// a driver or a points-per-octave grid the response is the plot's own. The measured data's
// notes (a file that does not cover the grid, a phase made from the level) are lines on `err`
// and comment lines of an FRD. Returns the exit status: a refused range, a driver the model does
// not have, or a driver named twice gives one line on `err` naming the option and kUsageStatus; a
// model or a measured file that cannot be read one line naming the file and kFailedStatus.
int runResponse(const ResponseRequest& request, std::string_view date, platform::FileLayer& files,
                std::ostream& out, std::ostream& err);

}  // namespace modeler
