#include "modeler/plot_printing.h"

namespace modeler {

// Nothing is printed until the printing of the plot is built.
void printPlot(Modeler&) {}

}  // namespace modeler
