// `zentra show MODEL`: a model file as a person reads it, or as the program writes it.
#pragma once

#include <ostream>
#include <string>

#include "modeler/model/speaker_model.h"
#include "platform/files/file_layer.h"

namespace modeler {

// The model in readable form: drivers with their parameters and units, networks by name with
// their component values in ohms, mH and µF, and the descriptions.
std::string describeModel(const SpeakerModel& model);

// Loads `hostFile` through `files` ("-" is standard input) and prints it to `out` (readable, or as
// saveModel writes it when `asFile`). Returns the exit status; a file that cannot be read gives
// one line on `err` and kFailedStatus.
int runShow(const std::string& hostFile, bool asFile, platform::FileLayer& files, std::ostream& out,
            std::ostream& err);

}  // namespace modeler
