// "Modify model": the number of drivers, then every parameter of each driver on one full screen,
// in the order of the model file's field walk; a driver with a network goes on to the component
// editor.
#pragma once

#include "modeler/ui/modeler.h"
#include "screenkit/screenkit.h"

namespace modeler {

// Runs the editor over the model of `modeler` until the user returns to the menu. A driver
// opened sets editedSinceClear; a changed text, count or choice sets modified.
void runParameterEditor(Modeler& modeler);

// The window shown when a frequency above 32000 Hz is typed; it stays while editing goes on.
void frequencyLimitMessage(screenkit::ScreenKit& kit);

}  // namespace modeler
