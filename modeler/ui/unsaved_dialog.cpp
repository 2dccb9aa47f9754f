/*
 * Draws a warning at a fixed place with the caller's question on row 7; the answer is left to the
 * caller.
 */
#include "modeler/ui/unsaved_dialog.h"

#include "screenkit/message_window.h"

namespace modeler {

void confirmUnsavedDialog(screenkit::ScreenKit& kit, std::string_view question) {
  screenkit::showWindow(kit, {2, 22, 9, 58}, 116);
  kit.writeText("\xB5 Are you sure ? \xC6", 2, 32, 116);
  kit.writeText("The current file has NOT been", 4, 25, 112);
  kit.writeText("saved since modified.", 5, 25, 112);
  kit.writeText(question, 7, 25, 113);
}

}  // namespace modeler
