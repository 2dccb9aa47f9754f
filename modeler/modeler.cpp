/*
 * Runs startup first, then returns whatever the main menu answers.
 */
#include "modeler/modeler.h"

#include "modeler/main_menu.h"

namespace modeler {

int runModeler(Modeler& modeler) {
  startModeler(modeler);
  return runMainMenu(modeler);
}

}  // namespace modeler
