// `zentra optimize MODEL`: the crossover parts moved until the summed level fits a target (flat
// at the model's reference level, or an FRD curve) over a range, optionally onto a standard
// series; the parts, the error and the lowest impedance before and after, and the new model.
#pragma once

#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/cli/measured_files.h"
#include "modeler/engine/part_optimizer.h"
#include "modeler/model/speaker_model.h"
#include "network/standard_values.h"
#include "platform/core/result.h"
#include "platform/files/file_layer.h"

namespace modeler {

// The frequencies the fit is computed at: this many to an octave, both ends included.
constexpr int kOptimizePointsPerOctave = 24;
// Without --max-parts-change each part may go to a tenth or ten times its value.
constexpr double kDefaultPartsChangePercent = 900;

struct OptimizeCommandRequest {
  std::string modelFile;
  MeasuredFileArguments measured;  // --frd N=FILE, --zma N=FILE
  network::CoilWire coilWire;      // --coil-resistance
  std::string target = "flat";     // "flat" or an FRD file
  std::optional<double> levelDb;   // the flat target's level; default the reference level
  double lowHz = 0, highHz = 0;    // 0: the options' start range
  std::string weightFile;          // empty: every point weighs the same
  std::vector<std::string> vary;   // "all" or "N=K,K..."; empty: all
  std::optional<network::Series> series;
  double maxPartsChangePercent = kDefaultPartsChangePercent;
  std::string outputFile;        // empty: nothing written; "-": the model text to standard output
  std::string reportFile;        // empty: none; the before and after curves as SVG, PDF or PNG
  bool progress = false;         // progress lines on `err`
  bool progressInPlace = false;  // a terminal: one line rewritten, else a line each
};

// The parts that --vary names for `model`: "all", "N=all" (every part of driver N), or "N=K,K..."
// naming parts k >= 1 of driver N that its network has and that are not zero. An error names the
// option and what is wrong.
platform::Result<std::vector<PartRef>> partsNamed(const SpeakerModel& model,
                                                  const std::vector<std::string>& vary);

// Loads the model and the files (the measured ones as the curve commands read them), fits the parts
// and writes the listing to `out` (the model text instead, for -o -), the new model to the output
// file by safe replace. `stop` ends the search with the best values so far. Returns the exit
// status: a usage mistake (a range, a --vary) one line on `err` and kUsageStatus, a file that
// cannot be read or written kFailedStatus.
int runOptimize(const OptimizeCommandRequest& request, const std::atomic<bool>* stop,
                platform::FileLayer& files, std::ostream& out, std::ostream& err);

// runOptimize with SIGINT (Ctrl+C) turned into the stop for the run's length.
int runOptimizeStoppable(const OptimizeCommandRequest& request, platform::FileLayer& files,
                         std::ostream& out, std::ostream& err);

}  // namespace modeler
