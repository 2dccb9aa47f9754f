// ZENTRA's frame: start-up, the main menu with its status lines, the dispatch of the menu keys,
// the batch-file commands and the exit.
#pragma once

#include <string_view>

#include "modeler/modeler.h"
#include "screenkit/screenkit.h"

namespace modeler {

// The framed dialog window of the modeler's screens: a double-line box in `attribute` with its
// interior cleared to it, and a dark grey shadow (attributes only) below and to the right.
void showWindow(screenkit::ScreenKit& kit, int top, int left, int bottom, int right, int attribute);

// A failure the user must see (a file that cannot be read or written, a batch file that cannot
// run): the message in a framed red window until a key, then the page as it was before.
void showErrorWindow(Modeler& modeler, std::string_view message);

// The "Are you sure ?" window shown before an unsaved model is dropped; its question follows
// the last menu command (E exit, ! clear, anything else load). It only draws.
void confirmUnsavedDialog(Modeler& modeler);

// Lists the files of XFILES into the file list, sorted, at most kMaxFiles of them.
void scanModelFiles(Modeler& modeler);

// Empties the model, the file list and the curves, resets the range and resolution, detects the
// display and rescans XFILES; keeps the Q/DR choice, INTERP and the printer settings.
void clearEverything(Modeler& modeler);

// What happens before the first menu key: DR display, ZENTRAPR.INI, "Clear everything".
void startModeler(Modeler& modeler);

void drawMainMenu(Modeler& modeler);

// Draws the menu and takes keys until the user leaves; the answer is the exit status.
int runMainMenu(Modeler& modeler);

}  // namespace modeler
