// The schematic and parts-list view of the computed design, and its printout.
#pragma once

#include <string>

namespace designer {

class Designer;

// Shows the schematic of the current design with its parts values until "M"; "T" toggles the
// alternative band-pass circuit of three-way order 2, "P" prints the screen. The design is only
// read. The menu redraws itself afterwards.
void showSchematicView(Designer& designer);

// The screen as the printer gets it: 25 rows of 80 characters in plain ASCII, each ended by
// CR LF.
std::string printableScreenText(Designer& designer);

// Sends the screen to LPT1. A port that is missing or not ready shows a message window; the
// screen is the same afterwards.
void printViewScreen(Designer& designer);

}  // namespace designer
