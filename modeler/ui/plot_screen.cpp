/*
 * Runs the response plot as a modal screen: a command handler checks that the model can be
 * plotted, the plot is drawn from the modeler's state, and a key loop then holds control until M.
 * Drawing, keeping a curve and toggling the overlay share the modeler's plotCurve, savedCurve and
 * overlaySaved, so those outlast the screen.
 */
#include "modeler/ui/plot_screen.h"

#include <string>

#include "modeler/plot/plot_printing.h"
#include "modeler/plot/response_plot.h"
#include "platform/core/calendar.h"

namespace modeler {
namespace {

std::string todayText(const Modeler& modeler) {
  // The date comes from the today service when one is set, and from the host's clock otherwise.
  return platform::dateText(modeler.services.today ? modeler.services.today()
                                                   : platform::hostToday());
}

}  // namespace

int drawResponsePlot(platform::Drawing& drawing, Modeler& modeler) {
  const PlotView view{.adapterClass = modeler.adapterClass,
                      .date = todayText(modeler),
                      .savedCurve = &modeler.savedCurve,
                      .overlaySaved = modeler.overlaySaved};
  return drawResponsePlot(drawing, modeler.model, modeler.settings, view, modeler.plotCurve);
}

void showResponsePlot(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  platform::Screen& screen = kit.screen();
  kit.clearRect(1, 1, 25, 80, 0);
  platform::Drawing drawing(screen.graphics());
  drawResponsePlot(drawing, modeler);
  for (;;) {
    // The cases below match capitals only, so caps lock is set again before each key; the flush
    // drops keys typed ahead.
    kit.capsLockOn();
    kit.flushKeyboard();
    const platform::KeyPress key = screen.readKey();
    if (key.extended()) continue;
    switch (key.ascii) {
      case 'P':
        if (modeler.settings.printerKind != PrinterKind::kNone) printPlot(modeler);
        break;
      case 'S':
        modeler.savedCurve = modeler.plotCurve;
        drawing.text(24, 2, "<S>aved");
        break;
      case 'X':
        // Only the flag and its indicator change here; the curves are not redrawn in this loop.
        modeler.overlaySaved = modeler.overlaySaved == 1 ? 0 : 1;
        drawOverlayIndicator(drawing, modeler.overlaySaved);
        break;
      case 'M':
        drawing.clear();
        screen.setGraphicsMode(platform::GraphicsMode::kText);
        kit.waitTicks(10);
        return;
      default:
        break;
    }
  }
}

bool runResponsePlotCommand(Modeler& modeler) {
  if (!isPlottable(modeler.model)) return false;
  modeler.lastCommand = 'R';
  showResponsePlot(modeler);
  return true;
}

void printPlot(Modeler& modeler) {
  platform::Screen& screen = modeler.kit.screen();
  int16_t maskSelector = 0;
  const platform::Status printed =
      printPlot(screen.graphics(), modeler.settings.printerKind, modeler.settings.printerPort,
                maskSelector, modeler.services);
  if (printed) return;
  // The window is a text screen: the plot waits aside meanwhile and comes back untouched.
  const platform::GraphicsScreen plot = screen.graphics();
  // Both copies must be taken before the mode change and the fill, which would otherwise alter
  // what is put back.
  const platform::CellPage page = screen.page();
  screen.setGraphicsMode(platform::GraphicsMode::kText);
  screen.page().fill({' ', 0x07});
  showErrorWindow(modeler, "The plot was not printed. " + printed.error());
  screen.page() = page;
  screen.graphics() = plot;
  screen.present();
}

}  // namespace modeler
