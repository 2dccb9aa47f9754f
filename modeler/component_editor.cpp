#include "modeler/component_editor.h"

namespace modeler {

// Placeholder until the editor's screen lands: the values stay as they are.
void runComponentEditor(Modeler& modeler, int driverSlot) {
  (void)modeler;
  (void)driverSlot;
}

}  // namespace modeler
