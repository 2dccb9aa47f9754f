// The computed crossover as a picture for documents: each section's ladder drawn as a schematic
// (input terminals, series parts along the signal line, shunt parts down to the return line, the
// driver at the end with its polarity), every part labelled with its name and value as the parts
// list gives them, and that section's parts list beside it as a table.
#pragma once

#include <string>

#include "designer/model/design_model.h"
#include "platform/core/result.h"
#include "platform/files/file_layer.h"
#include "platform/graphics/report_canvas.h"

namespace designer {

// The picture of a computed design. `enteredHigherFrequencyHz` as for partsListText.
//
// In the SVG each section is a group of class "section low-pass" (band-pass, high-pass), and
// each part drawn in it a group of class "part" and its kind ("inductor", "capacitor",
// "resistor", "driver") holding its symbol and its two labels, so that a reader can find them.
platform::ReportCanvas schematicPicture(const DesignModel& design,
                                        float enteredHigherFrequencyHz = 0);

// The picture written to `path` in `format`.
platform::Status writeSchematicPicture(const DesignModel& design, const std::string& path,
                                       platform::PictureFormat format, platform::FileLayer& files,
                                       float enteredHigherFrequencyHz = 0);

}  // namespace designer
