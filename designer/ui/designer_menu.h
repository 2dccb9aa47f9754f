// The designer's main menu: its screen, the family switch and the dispatch of the seven keys.
#pragma once

#include "designer/ui/designer.h"

namespace designer {

// The full menu: frame, title, credit and maker lines, the items the design allows, the family.
void drawDesignerMenu(Designer& designer);

// Row 4 alone: the family in force and its key cell.
void drawFamilyLine(Designer& designer);

// "R" is taken: a design exists and was computed for the family in force (orders 2 and 4 differ
// between the families; after "T" they need "M" again).
bool curveAllowed(const DesignModel& model);

// Reads menu keys until "E"; the answer is the exit status.
int runDesignerMenu(Designer& designer);

// "S": writes XFILES\PASSIVE.TMP. Without XFILES, or when the file cannot be written, a framed
// message says so; the design stays and any earlier file is left whole.
void saveDesignForModeler(Designer& designer);

}  // namespace designer
