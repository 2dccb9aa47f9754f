// ZENTRA's frame: start-up, the main menu with its status lines, the dispatch of the menu keys,
// the batch-file commands and the exit.
#pragma once

#include "modeler/ui/modeler.h"

namespace modeler {

// What happens before the first menu key: DR display, ZENTRAPR.INI, "Clear everything".
void startModeler(Modeler& modeler);

// Draws the menu with its status lines; every screen returns to it redrawn.
void drawMainMenu(Modeler& modeler);

// Draws the menu and takes keys until the user leaves; the answer is the exit status.
int runMainMenu(Modeler& modeler);

}  // namespace modeler
