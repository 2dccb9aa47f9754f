// What the terminal output costs: bytes sent and time taken per present, for a keystroke that
// changes one cell and for a page that changes everywhere.
#include <benchmark/benchmark.h>

#include <clocale>

#include "platform/terminal/terminal_output.h"
#include "tests/support/terminal_pty.h"

namespace {

using platform::CellPage;

CellPage busyPage(int shift) {
  CellPage page;
  for (int index = 0; index < CellPage::kCells; ++index)
    page.setCell(index, {static_cast<uint8_t>(32 + (index + shift) % 200),
                         static_cast<uint8_t>((index / 7 + shift) % 128)});
  page.cursorRow = 14;
  page.cursorColumn = 12;
  return page;
}

void presentBench(benchmark::State& state, bool oneCell) {
  setlocale(LC_CTYPE, "C.UTF-8");
  const char* term = "xterm-256color";
  auto pty = platform::PseudoTerminal::open(25, 80);
  if (!pty) return state.SkipWithError(pty.error().c_str());
  auto output =
      platform::TerminalOutput::open(pty.value()->terminal(), pty.value()->terminal(), term, false);
  if (!output) return state.SkipWithError(output.error().c_str());
  CellPage page = busyPage(0);
  output.value()->present(page);
  pty.value()->take();
  int step = 0;
  for (auto _ : state) {
    ++step;
    if (oneCell) {
      // A character typed into a field: one cell and the cursor change.
      page.setCell(CellPage::indexOf(14, 12 + step % 20),
                   {static_cast<uint8_t>('A' + step % 26), 0x70});
      page.cursorColumn = 13 + step % 20;
    } else {
      page = busyPage(step);
    }
    output.value()->present(page);
  }
  const double bytes = static_cast<double>(pty.value()->take().size());
  state.counters["bytes_per_present"] = bytes / static_cast<double>(state.iterations());
  state.SetLabel(term);
}

void BM_PresentOneChangedCell(benchmark::State& state) {
  presentBench(state, true);
}
void BM_PresentWholePageChanged(benchmark::State& state) {
  presentBench(state, false);
}

BENCHMARK(BM_PresentOneChangedCell);
BENCHMARK(BM_PresentWholePageChanged);

}  // namespace
