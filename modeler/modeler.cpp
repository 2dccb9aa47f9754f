#include "modeler/modeler.h"

#include <string_view>

namespace modeler {
namespace {

constexpr int kTitleAttribute = 79;  // white on red
constexpr int kTextAttribute = 7;    // light grey on black
constexpr int kMessageRow = 20;

struct BatchCommand {
  char key;
  std::string_view file;
  std::string_view text;
};
constexpr BatchCommand kBatchCommands[] = {
    {'C', "PASNET.BAT", "C  Crossover program"},
    {'B', "CABNET.BAT", "B  Box program"},
    {'F', "SPARE.BAT", "F  Free"},
};

void drawMenu(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  kit.clearRect(1, 1, 25, 80, kTextAttribute);
  kit.clearRect(1, 1, 1, 80, kTitleAttribute);
  kit.writeText("ZENTRA", 1, 2, kTitleAttribute);
  const std::string version = "Version " ZENTRA_VERSION;
  kit.writeText(version, 1, 80 - static_cast<int>(version.size()), kTitleAttribute);
  int row = 3;
  for (const BatchCommand& command : kBatchCommands)
    kit.writeText(command.text, row++, 3, kTextAttribute);
  kit.writeText("E  Exit", row, 3, kTextAttribute);
}

// Runs a batch file with the screen handed over, then shows the menu again; a batch file that
// cannot be run is said below the menu.
void runBatchCommand(Modeler& modeler, const BatchCommand& command) {
  screenkit::ScreenKit& kit = modeler.kit;
  kit.clearRect(1, 1, 25, 80, 0);
  kit.screen().present();
  auto ran = modeler.services.runner->runBatch(std::string(command.file));
  modeler.lastCommand = 0;
  drawMenu(modeler);
  if (!ran) kit.writeText(ran.error().substr(0, 78), kMessageRow, 3, 12);
}

}  // namespace

int runModeler(Modeler& modeler) {
  drawMenu(modeler);
  for (;;) {
    const platform::KeyPress key = modeler.kit.screen().readKey();
    const char typed = static_cast<char>(key.ascii & ~0x20);  // either case
    if (key.extended()) continue;
    if (typed == 'E') {
      modeler.kit.clearRect(1, 1, 25, 80, kTextAttribute);
      return 0;
    }
    for (const BatchCommand& command : kBatchCommands)
      if (typed == command.key) {
        modeler.lastCommand = command.key;
        runBatchCommand(modeler, command);
      }
  }
}

}  // namespace modeler
