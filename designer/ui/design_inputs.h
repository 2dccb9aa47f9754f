// The entry screens of a design: the number of drivers, each driver's description and polarity,
// then the order, frequencies and impedances, handed to the two- or three-way calculation.
#pragma once

#include <string>

#include "designer/ui/designer.h"

namespace designer {

// A stored value as a field starts: its screen number form without the leading blank, at the
// left of `width` blanks and cut to them; 0 gives all blanks.
std::string startingText(float value, int width);

// The frame of the entry screens: cyan page, the rule on row 16, the driver labels.
void drawDesignHeader(Designer& designer);

// With `fresh` (menu "C") the number of drivers first; then description and polarity of each.
void enterDrivers(Designer& designer, bool fresh);

// The parameter panel for two or three ways and the calculation; comes back with the design
// complete. A table that cannot be read is shown in a window and the entry goes back to the order.
void designNetwork(Designer& designer);

// The field groups of designNetwork.
void enterOrder(Designer& designer);
void enterCrossoverFrequency(Designer& designer);
void enterBandFrequencies(Designer& designer);
void enterThreeWayImpedances(Designer& designer);

}  // namespace designer
