#include "modeler/cli/curve_command.h"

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

}  // namespace modeler
