// The schematic and parts-list view of the computed design, and its printout.
#pragma once

namespace designer {

class Designer;

// Shows the schematic of the current design until the user leaves it; the menu redraws itself
// afterwards. Not built yet: it returns at once.
void showSchematicView(Designer& designer);

}  // namespace designer
