// The design as a model file for the modeler: XFILES\PASSIVE.TMP.
#pragma once

#include <string>
#include <string_view>

#include "designer/model/design_model.h"
#include "platform/core/result.h"
#include "platform/files/file_layer.h"

namespace designer {

// The file text, CR LF line ends: each slot as a driver without corners or steps, sensitivity 90
// on a line of its own (the mid of an absorbed three-way design: its lowered sensitivity, in the
// number text form), the networks with their -1 terminators, the 52-character descriptions,
// "No description", then Ra and the band-pass gain in the form "##.##".
std::string exportText(const DesignModel& design);

// "##.##": right-aligned in five characters with two decimals (" 1.78"). A value that needs
// more room is written in full with its two decimals ("123.46").
std::string formatTwoDecimals(float value);

// Whether the current directory holds a directory XFILES (without regard to case), read-only
// or not: a folder that refuses the write is told by the write, in the system's words.
bool hasExportFolder(platform::FileLayer& files);

// Writes XFILES\PASSIVE.TMP in the current directory through `files`. Without a directory XFILES
// there (hasExportFolder) nothing is written and the result is a success, as the menu expects; the
// file layer finds the directory and any PASSIVE.TMP in it whatever their case. A file that cannot
// be written is an error that names it and the cause. The design is not changed either way.
platform::Status exportDesign(const DesignModel& design, platform::FileLayer& files);

}  // namespace designer
