// The menu's "R": the plot of the current design until a key, then back to text mode; the menu
// redraws itself afterwards.
#pragma once

#include "designer/ui/designer.h"

namespace designer {

void showDesignResponse(Designer& designer);

}  // namespace designer
