// The measured files of the curve commands: `--frd N=FILE` and `--zma N=FILE` name a file for
// driver N of the model, read into the drivers' measured data once the model is loaded.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/engine/measured_response.h"
#include "modeler/model/speaker_model.h"
#include "platform/core/result.h"
#include "platform/files/file_layer.h"

namespace modeler {

// One "N=FILE" as the shell gave it.
struct MeasuredFileArgument {
  int slot = 0;      // 1..9
  std::string path;  // not empty
};

// "N=FILE" with N a driver number 1..9 and a file name after the '='.
platform::Result<MeasuredFileArgument> parseMeasuredFileArgument(std::string_view text);

struct MeasuredFileArguments {
  std::vector<MeasuredFileArgument> frd;
  std::vector<MeasuredFileArgument> zma;

  bool empty() const { return frd.empty() && zma.empty(); }
};

// Reads every file named into `measured` (FRDs as frequency responses, ZMAs as impedances),
// through `files`; "-" is standard input. A driver number above the model's driver count, a
// driver named twice for the same kind, or standard input named more than once counting the
// model `modelFile`, is one line on `err` naming the options and kUsageStatus; a file that cannot
// be read or is no such file one line naming the file (and its line) and kFailedStatus. Answers
// kDoneStatus when all are read.
int loadMeasuredFiles(const MeasuredFileArguments& arguments, std::string_view modelFile,
                      const SpeakerModel& model, platform::FileLayer& files,
                      MeasuredDrivers& measured, std::ostream& err);

// The lines of the measured data's notes as the user sees them: one line each on `err`,
// starting with the program's name.
void writeMeasuredNotes(const std::vector<std::string>& notes, std::ostream& err);

}  // namespace modeler
