#include "modeler/ui/printer_setup.h"

#include <string>

#include "modeler/model/printer_settings.h"
#include "numtext/number_text.h"
#include "screenkit/message_window.h"

namespace modeler {
namespace {

constexpr int kWindowAttribute = 48;  // black on cyan
constexpr int kPromptAttribute = 63;  // white on cyan
constexpr int kKindAttribute = 49;    // blue on cyan

// The key's value as a number: its digit, or 0 for any other key.
int digitOf(const platform::KeyPress& key) {
  if (key.extended() || key.ascii < '0' || key.ascii > '9') return 0;
  return key.ascii - '0';
}

int readPort(screenkit::ScreenKit& kit) {
  kit.flushKeyboard();
  for (;;) {
    const int port = digitOf(kit.screen().readKey());
    if (port >= 1 && port <= 3) return port;
  }
}

// The kind choice points from each kind down to the key that selects it.
void drawKindChoice(screenkit::ScreenKit& kit) {
  kit.writeText("150dpi,   100dpi,  Dot matrix", 5, 24, kKindAttribute);
  kit.writeText("   \xC0\xC4\xC4\xC4\xBF    \xB3           \xB3", 6, 24, kWindowAttribute);
  kit.writeText("       \xB3    \xB3    \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xD9", 7, 24, kWindowAttribute);
}

void drawKindKeys(screenkit::ScreenKit& kit) {
  kit.writeText("      (5,   1,   0)", 8, 24, kPromptAttribute);
}

PrinterKind readKind(screenkit::ScreenKit& kit) {
  kit.flushKeyboard();
  for (;;) {
    const platform::KeyPress key = kit.screen().readKey();
    if (!key.extended()) {
      if (key.ascii == '5') return PrinterKind::kPcl150;
      if (key.ascii == '1') return PrinterKind::kPcl100;
      if (key.ascii == '0') return PrinterKind::kDotMatrix;
    }
    drawKindKeys(kit);
  }
}

}  // namespace

platform::Status runPrinterSetup(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  ModelerSettings& settings = modeler.settings;
  settings.printerKind = PrinterKind::kNone;  // not set up while the dialog runs
  screenkit::showWindow(kit, {2, 20, 9, 56}, kWindowAttribute);
  kit.writeText("Printer port (1, 2, 3) ", 3, 26, kPromptAttribute);
  PrinterSettings chosen;
  chosen.port = static_cast<int16_t>(readPort(kit));
  drawKindChoice(kit);
  drawKindKeys(kit);
  chosen.kind = readKind(kit);
  settings.printerPort = chosen.port;
  settings.printerKind = chosen.kind;
  const platform::Status written = writePrinterSettings(chosen, fileLayerOf(modeler));
  if (written) return platform::success();
  return platform::failure("The printer settings are set for this run but were not kept: " +
                           written.error());
}

}  // namespace modeler
