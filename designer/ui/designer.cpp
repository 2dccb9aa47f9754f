/*
 * Puts the designer into its start state, runs the menu loop and gives the shared message window
 * the designer's look. Start-up has to come before the menu, because the menu and its screens read
 * the model flags, the family and the adapter class set here.
 */
#include "designer/ui/designer.h"

#include "designer/ui/designer_menu.h"
#include "designer/ui/schematic_figures.h"
#include "screenkit/message_window.h"

namespace designer {
namespace {

// The designer's message window: the menu's frame at row 9, its own prompt, no cursor.
constexpr screenkit::MessageWindowLook kMessageWindowLook{
    .top = 9, .boxStyle = 3, .prompt = "Press any key to continue.", .hideCursor = true};

}  // namespace

void startDesigner(Designer& designer) {
  designer.schematicFigures = readSchematicFigures();
  DesignModel& model = designer.model;
  model.driverCount = 0;
  designer.kit.capsLockOn();
  designer.adapterClass = designer.kit.detectDisplay();
  // Hides the menu items that need a design until one exists.
  model.modelExists = false;
  model.family = TopologyFamily::kApc;
  model.validForApc = false;
  model.validForCpc = false;
}

int runDesigner(Designer& designer) {
  startDesigner(designer);
  return runDesignerMenu(designer);
}

void showMessageWindow(Designer& designer, std::string_view message) {
  screenkit::showMessageWindow(designer.kit, message, kMessageWindowLook);
}

}  // namespace designer
