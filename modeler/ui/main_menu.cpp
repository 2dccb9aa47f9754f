/*
 * Draws the main menu and turns single key presses into commands on the one Modeler that the
 * screens share. runMainMenu reads a key, dispatch picks the command, and the Outcome it gives
 * back ends the loop only when it is kExit. A command that ran has the menu drawn again before the
 * next key is read, while a refused key leaves the page untouched. startModeler has to run before
 * the loop, since it sets the display choice and printer kind and fills the file list.
 */
#include "modeler/ui/main_menu.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/model/printer_settings.h"
#include "modeler/ui/file_browser.h"
#include "modeler/ui/options_box.h"
#include "modeler/ui/parameter_editor.h"
#include "modeler/ui/plot_screen.h"
#include "modeler/ui/printer_setup.h"
#include "modeler/ui/unsaved_dialog.h"
#include "numtext/number_text.h"
#include "screenkit/message_window.h"

namespace modeler {
namespace {

// Attributes are background * 16 + foreground: 30 is 1 * 16 + 14, yellow on blue.
constexpr int kMenuBackground = 16;  // black on blue
constexpr int kFrameAttribute = 30;  // yellow on blue
constexpr int kTitleAttribute = 79;  // white on red
constexpr int kItemAttribute = 27;   // light cyan on blue
constexpr int kKeyAttribute = 112;   // black on light grey
constexpr int kExitAttribute = 7;    // light grey on black
constexpr std::string_view kFolderPrefix = "XFILES\\";

// One line of the menu, with up to two items. An empty rightText means that the line has no
// right-hand item, and its rightKey is then not drawn.
struct MenuRow {
  int row;
  std::string_view leftText, leftKey, rightText, rightKey;
};
constexpr MenuRow kMenuRows[] = {
    {9, "     Clear everything  ", " ! ", "", ""},
    {11, "     Load model        ", " L ", "     Crossover program    ", " C "},
    {13, "     Save model        ", " S ", "     Box program          ", " B "},
    {15, "     Modify model      ", " M ", "     Free                 ", " F "},
    {17, "     Exit to system    ", " E ", "     Delete file          ", " * "},
    {19, "     Printer setup     ", " P ", "     Options              ", " O "},
    {21, "     Response curve for                                 ", " R ", "", ""},
};
// Must stay equal to the row of the response entry above: drawMainMenu finds that entry by this
// number.
constexpr int kResponseRow = 21;

struct BatchCommand {
  char key;
  std::string_view file;
};
constexpr BatchCommand kBatchCommands[] = {
    {'C', "PASNET.BAT"},
    {'B', "CABNET.BAT"},
    {'F', "SPARE.BAT"},
};

// 80 characters of `attribute` at the row: `left` from column 2, `right` ending at column 79.
void writeBar(screenkit::ScreenKit& kit, int row, std::string_view left, std::string_view right,
              int attribute) {
  // Index 1 is column 2 and index 78 is column 79, so a `right` of 9 characters starts at index
  // 70. `right` is written last and wins where the two meet. Both must be at most 79 characters: a
  // longer `left` makes the bar grow past 80, and a longer `right` gives a position outside the
  // string, which throws.
  std::string bar(80, ' ');
  bar.replace(1, left.size(), left);
  bar.replace(79 - right.size(), right.size(), right);
  kit.writeText(bar, row, 1, attribute);
}

void drawStatus(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  const ModelerSettings& settings = modeler.settings;
  // Attribute 17 is blue on blue. The row 9 entry of kMenuRows has no right-hand item, which
  // leaves these columns to the status.
  kit.paintRect(9, 44, 9, 69, 17);  // hides whatever status text was there
  kit.writeText(settings.qMode ? "Q /" : "DR/", 9, 46, kItemAttribute);
  kit.writeText(std::string(resolutionLabel(settings.resolution)) + "/", 9, 50, kFrameAttribute);
  // The low limit loses its fraction here, and screenNumber puts a sign blank before a positive
  // number, so 20 and 20000 give " 20 - 20000".
  const std::string range =
      numtext::screenNumber(static_cast<float>(static_cast<int>(settings.lowLimitHz))) + " -" +
      numtext::screenNumber(settings.highLimitHz);
  kit.writeText(range, 9, 55, kItemAttribute);
}

std::string loadedName(const SpeakerModel& model) {
  std::string name = model.filePath.starts_with(kFolderPrefix)
                         ? model.filePath.substr(kFolderPrefix.size())
                         : model.filePath;
  // Pads or cuts to the 12 characters of an 8 + 3 name with its dot, so "XFILES\A.MOD" becomes
  // "A.MOD" and seven blanks.
  name.resize(12, ' ');
  return name;
}

// Blanks the page, runs the batch file and waits for its result; a services object without a
// runner counts as a failed run. The model is not touched. The file list is read again because the
// batch file may have changed XFILES, and a failure is shown before the menu returns.
void runBatchCommand(Modeler& modeler, const BatchCommand& command) {
  screenkit::ScreenKit& kit = modeler.kit;
  kit.clearRect(1, 1, 25, 80, 0);
  kit.screen().present();
  auto ran = modeler.services.runner
                 ? modeler.services.runner->runBatch(std::string(command.file))
                 : platform::Result<int>(platform::failure(
                       "cannot run " + std::string(command.file) + ": no program runner"));
  modeler.lastCommand = 0;
  scanModelFiles(modeler);
  if (!ran) showErrorWindow(modeler, ran.error());
  drawMainMenu(modeler);
}

enum class Outcome { kIgnored, kRedrawn, kExit };

// A screen has returned: the menu is drawn again, with what went wrong shown over it.
Outcome redrawn(Modeler& modeler, const platform::Status& happened = platform::success()) {
  // The menu comes first because the error window puts back the page it covered, which must
  // already be the menu.
  drawMainMenu(modeler);
  if (!happened) showErrorWindow(modeler, happened.error());
  return Outcome::kRedrawn;
}

// One accepted or ignored menu key. Commands whose screens are still to come take nothing.
Outcome dispatch(Modeler& modeler, char key) {
  SpeakerModel& model = modeler.model;
  // Letters are matched in upper case only; a lower-case one falls to the default and is ignored.
  // That is why runMainMenu turns Caps Lock on before it reads.
  switch (key) {
    case '!':
      modeler.lastCommand = key;
      if (model.modified) {
        confirmUnsavedDialog(modeler.kit, kClearQuestion);
        const platform::KeyPress answer = modeler.kit.screen().readKey();
        // A single key decides, and anything but a capital "Y" keeps the model. The redraw below
        // removes the question either way.
        if (answer.ascii == 'Y') clearEverything(modeler);
      } else {
        clearEverything(modeler);
      }
      drawMainMenu(modeler);
      return Outcome::kRedrawn;
    case 'E':
      modeler.lastCommand = key;
      if (!model.modified) return Outcome::kExit;
      // Covers the "Exit to system" item exactly, 23 characters from column 14; a refused exit
      // needs the redraw to bring the item back.
      modeler.kit.writeText(">       EXITING       <", 17, 14, 140);
      confirmUnsavedDialog(modeler.kit, kExitQuestion);
      if (screenkit::answeredYes(modeler.kit)) return Outcome::kExit;
      drawMainMenu(modeler);
      return Outcome::kRedrawn;
    case 'C':
    case 'B':
    case 'F':
      modeler.lastCommand = key;
      // runBatchCommand draws the menu itself, so redrawn is not used here. A new batch key needs
      // both a case label above and a row in kBatchCommands.
      for (const BatchCommand& command : kBatchCommands)
        if (command.key == key) runBatchCommand(modeler, command);
      return Outcome::kRedrawn;
    case 'O':
      modeler.lastCommand = key;
      runOptionsBox(modeler);
      return redrawn(modeler);
    case 'P':
      modeler.lastCommand = key;
      return redrawn(modeler, runPrinterSetup(modeler));
    case 'M':
      modeler.lastCommand = key;
      runParameterEditor(modeler);
      return redrawn(modeler);
    case 'L':
      // This key and the three below leave lastCommand alone here, because their condition is
      // tested inside the call and may still refuse the key.
      return runLoadCommand(modeler) ? redrawn(modeler) : Outcome::kIgnored;
    case '*':
      return runDeleteCommand(modeler) ? redrawn(modeler) : Outcome::kIgnored;
    case 'S':
      return runSaveCommand(modeler) ? redrawn(modeler) : Outcome::kIgnored;
    case 'R':
      return runResponsePlotCommand(modeler) ? redrawn(modeler) : Outcome::kIgnored;
    default:
      return Outcome::kIgnored;
  }
}

}  // namespace

void startModeler(Modeler& modeler) {
  modeler.settings.qMode = false;
  modeler.settings.printerKind = PrinterKind::kNone;
  readPrinterSettings(modeler.settings, fileLayerOf(modeler));
  // Keeps the Q/DR choice and the printer settings, which is why those are given their start
  // values above.
  clearEverything(modeler);
}

void drawMainMenu(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  const SpeakerModel& model = modeler.model;
  // A start line of 32 is the text-mode setting that turns the cursor off.
  kit.page().cursorShape = platform::CursorShape{.startLine = 32, .endLine = 0};
  kit.clearRect(1, 1, 25, 80, kMenuBackground);
  kit.drawBox(1, 1, 25, 80, 1, kFrameAttribute);
  writeBar(kit, 1, "ZENTRA", "Version " ZENTRA_VERSION, kTitleAttribute);
  kit.writeText(" A Loudspeaker Modeling Program ", 4, 25, kFrameAttribute);
  kit.writeText("Drivers, crossovers and their response", 6, 22, kFrameAttribute);
  writeBar(kit, 25, "ZENTRA loudspeaker modeler", "Version " ZENTRA_VERSION, kTitleAttribute);
  kit.drawBox(8, 12, 22, 71, 3, 31);
  // The response line appears once a file is loaded or the model has been edited since the last
  // clear. This governs the drawing only: dispatch passes "R" on regardless.
  const bool responseRow = !model.filePath.empty() || model.editedSinceClear;
  for (const MenuRow& item : kMenuRows) {
    if (item.row == kResponseRow && !responseRow) continue;
    kit.writeText(item.leftText, item.row, 14, kItemAttribute);
    // The key label lands on the leading blanks of the item text, so it has to be written after
    // it.
    kit.writeText(item.leftKey, item.row, 15, kKeyAttribute);
    if (item.rightText.empty()) continue;
    kit.writeText(item.rightText, item.row, 44, kItemAttribute);
    kit.writeText(item.rightKey, item.row, 45, kKeyAttribute);
  }
  drawStatus(modeler);
  // Written after the items, as it replaces the words "Printer setup" from column 19; the loaded
  // name below likewise fills the blanks of the response line.
  if (modeler.settings.printerKind != PrinterKind::kNone)
    kit.writeText("Printer is setup", 19, 19, 26);
  if (!model.filePath.empty())
    kit.writeText(" Model loaded: " + loadedName(model) + " ", 21, 40, 12);
  kit.writeText(model.description, 23, 13, kItemAttribute);
}

int runMainMenu(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  drawMainMenu(modeler);
  for (;;) {
    // Set again on every pass, since a screen may have switched it off. The flush follows, so keys
    // typed ahead during a command cannot start another one.
    kit.capsLockOn();
    kit.flushKeyboard();
    const platform::KeyPress key = kit.screen().readKey();
    if (key.extended()) continue;
    if (dispatch(modeler, static_cast<char>(key.ascii)) == Outcome::kExit) break;
  }
  kit.clearRect(1, 1, 25, 80, kExitAttribute);
  return 0;
}

}  // namespace modeler
