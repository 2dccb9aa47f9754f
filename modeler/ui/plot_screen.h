// The plot screen of the menu's "R": the response plot of the running modeler and its keys.
#pragma once

#include "modeler/ui/modeler.h"
#include "platform/graphics/drawing.h"

namespace modeler {

// The response plot from the running modeler's state: its model, settings, display class,
// today's date, curves and overlay flag.
int drawResponsePlot(platform::Drawing& drawing, Modeler& modeler);

// The response-curve command: clears the text screen, draws the plot on the modeler's graphics
// screen, then takes keys (P print, S keep the curve, X toggle showing the kept curve) until M,
// which returns to the text mode.
void showResponsePlot(Modeler& modeler);

// The menu's "R": false (nothing drawn) unless the model is plottable; else the plot, and true:
// the menu is to be drawn again.
bool runResponsePlotCommand(Modeler& modeler);

// The plot screen's Print key: dumps the graphics screen to the printer that Printer setup chose.
// A printer error shows the error window on the text screen, then gives back the plot exactly
// as it was drawn; the port stays -1, so that every later Print fails the same way until the
// printer is set up again.
void printPlot(Modeler& modeler);

}  // namespace modeler
