/*
 * Draws the modeler's 80 by 25 text-mode main menu, turns key presses into commands, and supplies
 * windows and state resets. startModeler sets the starting state; runMainMenu then draws the menu
 * and loops, handing each plain key to dispatch until that reports an exit. All of it works on one
 * shared Modeler, whose model, settings, file list and last command decide what is drawn and
 * asked. A command that covers the screen must leave the menu redrawn, because the loop itself
 * draws it just once, before the first key.
 */
#include "modeler/main_menu.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/file_browser.h"
#include "modeler/options_box.h"
#include "modeler/parameter_editor.h"
#include "modeler/printer_settings.h"
#include "modeler/printer_setup.h"
#include "modeler/response_plot.h"
#include "numtext/number_text.h"

namespace modeler {
namespace {

// Attributes are background times 16 plus foreground: 79 is 4 * 16 + 15, white on red, and 112 is
// 7 * 16 + 0, black on light grey.
constexpr int kMenuBackground = 16;  // black on blue
constexpr int kFrameAttribute = 30;  // yellow on blue
constexpr int kTitleAttribute = 79;  // white on red
constexpr int kItemAttribute = 27;   // light cyan on blue
constexpr int kKeyAttribute = 112;   // black on light grey
constexpr int kShadowAttribute = 8;  // dark grey on black
constexpr int kExitAttribute = 7;    // light grey on black
constexpr std::string_view kFilePattern = "XFILES\\*.*";
constexpr std::string_view kFolderPrefix = "XFILES\\";

// A file layer supplied in the services takes precedence; with a null pointer the host's own files
// are used.
platform::FileLayer& fileLayerOf(Modeler& modeler) {
  return modeler.services.files ? *modeler.services.files : platform::hostFiles();
}

// An empty rightText marks a row with a single item. The item texts start with five blanks because
// the three-character key is written over the second to fourth of them.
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
// Must equal the row of the response entry in kMenuRows, since drawMainMenu finds the entry to
// leave out by this number.
constexpr int kResponseRow = 21;

struct BatchCommand {
  char key;
  std::string_view file;
};
// Each key here also needs a case label in dispatch, which is what leads to the search of this
// table.
constexpr BatchCommand kBatchCommands[] = {
    {'C', "PASNET.BAT"},
    {'B', "CABNET.BAT"},
    {'F', "SPARE.BAT"},
};

// 80 characters of `attribute` at the row: `left` from column 2, `right` ending at column 79.
void writeBar(screenkit::ScreenKit& kit, int row, std::string_view left, std::string_view right,
              int attribute) {
  // Index 0 is column 1, so left starts at index 1. An 11-character right text goes to index 68
  // and ends at index 78, column 79. Right may not exceed 79 characters, or the unsigned
  // subtraction wraps.
  std::string bar(80, ' ');
  bar.replace(1, left.size(), left);
  bar.replace(79 - right.size(), right.size(), right);
  kit.writeText(bar, row, 1, attribute);
}

void drawStatus(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  const ModelerSettings& settings = modeler.settings;
  kit.paintRect(9, 44, 9, 69, 17);  // hides whatever status text was there
  kit.writeText(settings.qMode ? "Q /" : "DR/", 9, 46, kItemAttribute);
  kit.writeText(std::string(resolutionLabel(settings.resolution)) + "/", 9, 50, kFrameAttribute);
  // The cast to int drops the fraction of the low limit, so 20.7 is shown as 20; the high limit is
  // passed on as it is.
  const std::string range =
      numtext::screenNumber(static_cast<float>(static_cast<int>(settings.lowLimitHz))) + " -" +
      numtext::screenNumber(settings.highLimitHz);
  kit.writeText(range, 9, 55, kItemAttribute);
}

// Gives exactly 12 characters, the length of an 8.3 file name, so the label on the menu has a
// fixed width. XFILES\BOX.MOD becomes BOX.MOD and five blanks; a longer name is cut.
std::string loadedName(const SpeakerModel& model) {
  std::string name = model.filePath.starts_with(kFolderPrefix)
                         ? model.filePath.substr(kFolderPrefix.size())
                         : model.filePath;
  name.resize(12, ' ');
  return name;
}

void runBatchCommand(Modeler& modeler, const BatchCommand& command) {
  screenkit::ScreenKit& kit = modeler.kit;
  kit.clearRect(1, 1, 25, 80, 0);
  kit.screen().present();
  // Without a runner a failed result is built here, so both kinds of failure reach the same error
  // window below.
  auto ran = modeler.services.runner
                 ? modeler.services.runner->runBatch(std::string(command.file))
                 : platform::Result<int>(platform::failure(
                       "cannot run " + std::string(command.file) + ": no program runner"));
  modeler.lastCommand = 0;
  // The program may have added or removed model files, so the list is read again before the menu
  // returns.
  scanModelFiles(modeler);
  if (!ran) showErrorWindow(modeler, ran.error());
  drawMainMenu(modeler);
}

// Reads keys until Y (true) or N (false).
bool answeredYes(Modeler& modeler) {
  // Drops keys typed ahead, so that an earlier key press cannot answer the question.
  modeler.kit.flushKeyboard();
  for (;;) {
    const platform::KeyPress key = modeler.kit.screen().readKey();
    if (key.ascii == 'Y') return true;
    if (key.ascii == 'N') return false;
  }
}

// runMainMenu tells only kExit apart; after the other two it simply waits for the next key.
enum class Outcome { kIgnored, kRedrawn, kExit };

// One accepted or ignored menu key. Commands whose screens are still to come take nothing.
Outcome dispatch(Modeler& modeler, char key) {
  SpeakerModel& model = modeler.model;
  switch (key) {
    case '!':
      // lastCommand has to be set before confirmUnsavedDialog, which picks its question by it.
      modeler.lastCommand = key;
      if (model.modified) {
        confirmUnsavedDialog(modeler);
        // A single key decides here: anything but Y keeps the model, unlike the exit question,
        // which waits for Y or N.
        const platform::KeyPress answer = modeler.kit.screen().readKey();
        if (answer.ascii == 'Y') clearEverything(modeler);
      } else {
        clearEverything(modeler);
      }
      drawMainMenu(modeler);
      return Outcome::kRedrawn;
    case 'E':
      modeler.lastCommand = key;
      if (!model.modified) return Outcome::kExit;
      modeler.kit.writeText(">       EXITING       <", 17, 14, 140);
      confirmUnsavedDialog(modeler);
      if (answeredYes(modeler)) return Outcome::kExit;
      drawMainMenu(modeler);
      return Outcome::kRedrawn;
    case 'C':
    case 'B':
    case 'F':
      modeler.lastCommand = key;
      for (const BatchCommand& command : kBatchCommands)
        if (command.key == key) runBatchCommand(modeler, command);
      return Outcome::kRedrawn;
    case 'O':
      modeler.lastCommand = key;
      runOptionsBox(modeler);
      return Outcome::kRedrawn;
    case 'P':
      modeler.lastCommand = key;
      runPrinterSetup(modeler);
      return Outcome::kRedrawn;
    case 'M':
      modeler.lastCommand = key;
      runParameterEditor(modeler);
      return Outcome::kRedrawn;
    case 'L':
      return runLoadCommand(modeler) ? Outcome::kRedrawn : Outcome::kIgnored;
    case '*':
      return runDeleteCommand(modeler) ? Outcome::kRedrawn : Outcome::kIgnored;
    case 'S':
      return runSaveCommand(modeler) ? Outcome::kRedrawn : Outcome::kIgnored;
    case 'R':
      return runResponsePlotCommand(modeler) ? Outcome::kRedrawn : Outcome::kIgnored;
    default:
      return Outcome::kIgnored;
  }
}

}  // namespace

// The shadow lies one row below and one column right of the box, so bottom + 1 and right + 1 must
// still be on the page. A box from 2,22 to 9,58 gets its shadow on row 10 and in column 59.
void showWindow(screenkit::ScreenKit& kit, int top, int left, int bottom, int right,
                int attribute) {
  kit.drawBox(top, left, bottom, right, 2, attribute);
  kit.clearRect(top + 1, left + 1, bottom - 1, right - 1, attribute);
  kit.paintRect(bottom + 1, left + 1, bottom + 1, right, kShadowAttribute);
  kit.paintRect(top + 1, right + 1, bottom + 1, right + 1, kShadowAttribute);
}

// Blocks until a key is pressed. Text that does not fit in three lines is dropped, and an empty
// message still gives a window with the prompt.
void showErrorWindow(Modeler& modeler, std::string_view message) {
  screenkit::ScreenKit& kit = modeler.kit;
  constexpr int kAttribute = 79;  // white on red
  constexpr int kTextWidth = 70;
  constexpr std::string_view kPrompt = "Press any key to return.";
  // Long messages (a path and a reason) are broken at blanks into at most three lines.
  std::vector<std::string> lines;
  std::string_view rest = message;
  while (!rest.empty() && lines.size() < 3) {
    std::size_t cut = rest.size();
    if (cut > kTextWidth) {
      // A blank at index 70 still counts, as it leaves a line of 70 characters. With no blank to
      // use, or only one at the very start, the text is cut hard at 70.
      cut = rest.rfind(' ', kTextWidth);
      if (cut == std::string_view::npos || cut == 0) cut = kTextWidth;
    }
    lines.emplace_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  // The prompt sets the least width: 24 characters give a width of 28, left 27 and right 54, with
  // 26 free columns on either side. One line of text puts the bottom at row 14, with the prompt on
  // row 13.
  int widest = static_cast<int>(kPrompt.size());
  for (const std::string& line : lines) widest = std::max(widest, static_cast<int>(line.size()));
  const int width = widest + 4;
  const int left = (80 - width) / 2 + 1;
  const int top = 10;
  const int bottom = top + static_cast<int>(lines.size()) + 3;
  // Must be taken before the window is drawn, since these cells are what the loop at the end puts
  // back.
  const auto saved = kit.page().cells();
  showWindow(kit, top, left, bottom, left + width - 1, kAttribute);
  for (std::size_t i = 0; i < lines.size(); ++i)
    kit.writeText(lines[i], top + 1 + static_cast<int>(i), left + 2, kAttribute);
  kit.writeText(kPrompt, bottom - 1, left + 2, kAttribute);
  kit.flushKeyboard();
  kit.screen().readKey();
  // The user returns to the screen as it was.
  for (int i = 0; i < platform::CellPage::kCells; ++i) kit.page().setCell(i, saved[i]);
}

// Only draws the question; the caller reads the key and redraws the screen. Any lastCommand other
// than E or ! gets the load question.
void confirmUnsavedDialog(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  showWindow(kit, 2, 22, 9, 58, 116);
  kit.writeText("\xB5 Are you sure ? \xC6", 2, 32, 116);
  kit.writeText("The current file has NOT been", 4, 25, 112);
  kit.writeText("saved since modified.", 5, 25, 112);
  const std::string_view question = modeler.lastCommand == 'E'   ? "Exit without saving?  <Y>  <N>"
                                    : modeler.lastCommand == '!' ? "Clear without saving?  <Y>  <N>"
                                                                 : "Load without saving?  <Y>  <N>";
  kit.writeText(question, 7, 25, 113);
}

void scanModelFiles(Modeler& modeler) {
  platform::FileLayer& layer = fileLayerOf(modeler);
  FileList& list = modeler.files;
  // All names are sorted first, so that past kMaxFiles the list is still the start of the
  // alphabet and says how many it left out.
  const int found = screenkit::countFiles(kFilePattern, layer);
  // Slot 0 carries the search pattern and the names follow from slot 1, hence the one extra
  // element. With no files found, the pattern is the only entry.
  std::vector<std::string> names(static_cast<std::size_t>(found) + 1, std::string(12, ' '));
  names[0] = std::string(kFilePattern);
  screenkit::listFiles(names, layer);
  // Sorting starts at slot 1 so that the pattern stays in front.
  screenkit::sortStrings(std::span<std::string>(names.data() + 1, found), found, 0);
  const int count = std::min(found, kMaxFiles);
  // Blanks every slot first, or names from an earlier, longer list would remain behind the new
  // ones.
  list.entries.fill("");
  list.entries[0] = std::string(kFilePattern);
  std::copy_n(names.begin() + 1, count, list.entries.begin() + 1);
  list.count = count;
  list.omitted = found - count;
}

// Discards the model without asking, so callers confirm first if it has unsaved changes. qMode and
// printerKind are left as they are.
void clearEverything(Modeler& modeler) {
  modeler.files = FileList{};
  modeler.plotCurve = PlotCurve{};
  modeler.savedCurve = PlotCurve{};
  clearModel(modeler.model);
  SpeakerModel& model = modeler.model;
  model.driverCount = 0;
  model.filePath.clear();
  model.modified = false;
  modeler.kit.capsLockOn();
  modeler.adapterClass = modeler.kit.detectDisplay();
  model.description.clear();
  modeler.settings.resolution = Resolution::kLow;
  modeler.settings.lowLimitHz = kStartLowLimitHz;
  modeler.settings.highLimitHz = kStartHighLimitHz;
  model.editedSinceClear = false;
  model.referenceLevel = 0;
  // The file list was emptied at the top and has to be filled again for the new session.
  scanModelFiles(modeler);
}

void startModeler(Modeler& modeler) {
  modeler.settings.qMode = false;
  modeler.settings.printerKind = PrinterKind::kNone;
  // Read after the defaults are set, so that they cannot overwrite what it stores. clearEverything
  // then resets the resolution and both frequency limits.
  readPrinterSettings(modeler.settings, fileLayerOf(modeler));
  clearEverything(modeler);
}

void drawMainMenu(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  const SpeakerModel& model = modeler.model;
  kit.page().cursorShape = platform::CursorShape{.startLine = 32, .endLine = 0};
  kit.clearRect(1, 1, 25, 80, kMenuBackground);
  kit.drawBox(1, 1, 25, 80, 1, kFrameAttribute);
  // Drawn after the frame, because the two 80-column bars replace its top and bottom rows.
  writeBar(kit, 1, "ZENTRA", "Version " ZENTRA_VERSION, kTitleAttribute);
  kit.writeText(" A Loudspeaker Modeling Program ", 4, 25, kFrameAttribute);
  kit.writeText("Drivers, crossovers and their response", 6, 22, kFrameAttribute);
  writeBar(kit, 25, "ZENTRA loudspeaker modeler", "Version " ZENTRA_VERSION, kTitleAttribute);
  kit.drawBox(8, 12, 22, 71, 3, 31);
  // The response row appears once a model has a file or has been edited since the last clear.
  const bool responseRow = !model.filePath.empty() || model.editedSinceClear;
  for (const MenuRow& item : kMenuRows) {
    if (item.row == kResponseRow && !responseRow) continue;
    kit.writeText(item.leftText, item.row, 14, kItemAttribute);
    kit.writeText(item.leftKey, item.row, 15, kKeyAttribute);
    if (item.rightText.empty()) continue;
    kit.writeText(item.rightText, item.row, 44, kItemAttribute);
    kit.writeText(item.rightKey, item.row, 45, kKeyAttribute);
  }
  drawStatus(modeler);
  if (modeler.settings.printerKind != PrinterKind::kNone)
    kit.writeText("Printer is setup", 19, 19, 26);
  // Lies over the blank tail of the response row, which is sure to be drawn since a non-empty path
  // also sets responseRow.
  if (!model.filePath.empty())
    kit.writeText(" Model loaded: " + loadedName(model) + " ", 21, 40, 12);
  kit.writeText(model.description, 23, 13, kItemAttribute);
}

int runMainMenu(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  drawMainMenu(modeler);
  for (;;) {
    // Repeated before every key because dispatch matches capital letters only, and a command may
    // have changed the keyboard state.
    kit.capsLockOn();
    kit.flushKeyboard();
    const platform::KeyPress key = kit.screen().readKey();
    // Extended keys, such as arrows and function keys, carry no character to match against the
    // menu.
    if (key.extended()) continue;
    if (dispatch(modeler, static_cast<char>(key.ascii)) == Outcome::kExit) break;
  }
  kit.clearRect(1, 1, 25, 80, kExitAttribute);
  return 0;
}

}  // namespace modeler
