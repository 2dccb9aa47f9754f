/*
 * Draws the main menu and turns single keys into actions until E ends the run. Keys lead to the
 * input, plot, schematic and export routines, which work on the one model held by the designer.
 * When such a routine returns, the whole menu is drawn again, since the other screens take over
 * the page and the listed items depend on whether a model now exists. A key whose condition fails
 * is ignored without a message.
 */
#include "designer/ui/designer_menu.h"

#include <string>
#include <string_view>

#include "designer/model/export_design.h"
#include "designer/ui/design_inputs.h"
#include "designer/ui/response_screen.h"
#include "designer/ui/schematic_view.h"

namespace designer {
namespace {

constexpr int kBackground = 16;    // black on blue
constexpr int kFrame = 27;         // light cyan on blue
constexpr int kBar = 112;          // black on light grey: title, maker line, key cells
constexpr int kCredit = 30;        // yellow on blue
constexpr int kItem = 31;          // white on blue
constexpr int kExitAttribute = 7;  // light grey on black
constexpr int kBoxStyle = 3;       // double lines across, single lines down

constexpr std::string_view kReleaseDate = "12-20-2026";

struct MenuItem {
  int row;
  char key;
  std::string_view text;
  bool needsModel;
};

constexpr MenuItem kItems[] = {
    {10, 'C', "Create a new model, clearing old.", false},
    {12, 'M', "Modify current model.", true},
    {14, 'S', "Save C topology model for use in ZENTRA", true},
    {16, 'E', "Exit program & return to DOS or ZENTRA.", false},
    {18, 'R', "Run curve on current model.", true},
    {20, 'V', "View crossover schematic and parts.", true},
};

// An 80-character bar: `left` from column 2, `right` ending at column 79.
std::string barText(std::string_view left, std::string_view right) {
  // String indexes are one less than screen columns. The right text "exports to ZENTRA" has 17
  // characters, so it starts at index 62 and ends at 78, which is column 79. A right text longer
  // than 79 characters would wrap the unsigned subtraction and make replace throw.
  std::string bar(80, ' ');
  bar.replace(1, left.size(), left);
  bar.replace(79 - right.size(), right.size(), right);
  return bar;
}

void writeKeyCell(screenkit::ScreenKit& kit, int row, char key) {
  kit.writeText(std::string{' ', key, ' '}, row, 15, kBar);
}

}  // namespace

// The two validity flags outlive a family switch: pressing T twice brings back a permitted curve
// without a new calculation.
bool curveAllowed(const DesignModel& model) {
  return model.modelExists && ((model.validForCpc && model.family == TopologyFamily::kCpc) ||
                               (model.validForApc && model.family == TopologyFamily::kApc));
}

void drawFamilyLine(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  const std::string line =
      "2 & 3 way " + std::string(familyName(designer.model.family)) + " with C-Bandpass topologies";
  // Written over the old line without clearing it, so family names of unequal length would leave
  // characters behind.
  kit.writeText(line, 4, 22, kItem);
  writeKeyCell(kit, 4, 'T');
}

void drawDesignerMenu(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  kit.page().cursorShape = platform::CursorShape{.startLine = 32, .endLine = 0};
  kit.clearRect(1, 1, 25, 80, kBackground);
  kit.drawBox(8, 12, 22, 71, kBoxStyle, kFrame);
  kit.writeText(barText("VANTOREX", "Version " ZENTRA_VERSION "  " + std::string(kReleaseDate)), 1,
                1, kBar);
  kit.writeText("Passive crossovers for two-way and three-way loudspeakers", 6, 21, kCredit);
  kit.writeText(barText("VANTOREX passive crossover designer", "exports to ZENTRA"), 25, 1, kBar);
  for (const MenuItem& item : kItems) {
    // R is listed whenever a model exists, although curveAllowed may still refuse the key after a
    // family switch.
    if (item.needsModel && !designer.model.modelExists) continue;
    writeKeyCell(kit, item.row, item.key);
    kit.writeText(item.text, item.row, 20, kItem);
  }
  drawFamilyLine(designer);
}

void saveDesignForModeler(Designer& designer) {
  platform::FileLayer& files = designer.files();
  if (!hasExportFolder(files)) {
    showMessageWindow(designer, "No directory XFILES here: the design was not saved for ZENTRA.");
    return;
  }
  if (auto written = exportDesign(designer.model, files); !written)
    showMessageWindow(designer, "The design was not saved: " + written.error());
}

int runDesignerMenu(Designer& designer) {
  screenkit::ScreenKit& kit = designer.kit;
  DesignModel& model = designer.model;
  drawDesignerMenu(designer);
  for (;;) {
    // The keys are compared with capitals, so a lower-case letter would do nothing; Caps Lock is
    // set again on each pass in case it was switched off meanwhile.
    kit.capsLockOn();
    // Drops keys typed ahead during the previous action, so they cannot start another one.
    kit.flushKeyboard();
    const char key = static_cast<char>(kit.screen().readKey().ascii);
    const bool exists = model.modelExists;
    if (key == 'T') {
      model.family =
          model.family == TopologyFamily::kApc ? TopologyFamily::kCpc : TopologyFamily::kApc;
      drawFamilyLine(designer);
    } else if (key == 'E') {
      kit.capsLockOff();
      kit.clearRect(1, 1, 25, 80, kExitAttribute);
      kit.page().cursorShape = platform::CursorShape{};  // the usual underline for whoever follows
      return 0;
    } else if (key == 'V' && exists) {
      showSchematicView(designer);
      drawDesignerMenu(designer);
    } else if (key == 'R' && curveAllowed(model)) {
      showDesignResponse(designer);
      drawDesignerMenu(designer);
    } else if (key == 'C' || (key == 'M' && exists)) {
      const bool fresh = key == 'C';
      // C clears the model before the inputs; M keeps it and tells enterDrivers so through fresh.
      if (fresh) startNewDesign(model);
      enterDrivers(designer, fresh);
      designNetwork(designer);
      drawDesignerMenu(designer);
    } else if (key == 'S' && exists) {
      saveDesignForModeler(designer);
      drawDesignerMenu(designer);
    }
  }
}

}  // namespace designer
