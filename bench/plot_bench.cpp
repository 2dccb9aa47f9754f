// The plot's pictures, through the code the menu's "R" runs: the response plot of the nine-driver
// model drawn into the framebuffer (grid, scales, frame, key line and the HIGH curve computed
// point by point) for a colour, a CGA and a Hercules display; the PNG the plot command and
// --dump-png write; and the bytes the terminal backend sends for the picture, from libchafa.
#include <benchmark/benchmark.h>

#include "bench/bench_models.h"
#include "modeler/model/speaker_model.h"
#include "modeler/plot/response_plot.h"
#include "platform/display/backend.h"
#include "platform/graphics/drawing.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/terminal/terminal_graphics.h"

namespace {

const platform::AdapterClass kAdapters[] = {platform::adapter::kVgaColour, platform::adapter::kCga,
                                            platform::adapter::kHercules};
const char* const kModeNames[] = {"EGA 640x350x16", "CGA 640x200x2", "Hercules 720x348"};

// The nine-driver model as a loaded file would be: named (the heading shows it) and with its
// reference level worked out.
modeler::SpeakerModel plotModel() {
  modeler::SpeakerModel model = bench::nineBandPassModel();
  model.filePath = "XFILES\\NINE.MOD";
  modeler::recomputeReferenceLevel(model);
  return model;
}

struct Plot {
  modeler::SpeakerModel model = plotModel();
  modeler::ModelerSettings settings = bench::highResolution();
  modeler::PlotView view;
  modeler::PlotCurve curve;
  int points = 0;

  explicit Plot(platform::AdapterClass adapterClass) {
    view.adapterClass = adapterClass;
    view.date = "12-20-2026";
  }
  void draw(platform::Drawing& drawing) {
    points = modeler::drawResponsePlot(drawing, model, settings, view, curve);
  }
};

void BM_DrawPlot(benchmark::State& state) {
  Plot plot(kAdapters[state.range(0)]);
  platform::GraphicsScreen screen;
  platform::Drawing drawing(screen);
  plot.draw(drawing);
  if (auto font = drawing.fontStatus(); !font) return state.SkipWithError(font.error().c_str());
  if (plot.points == 0) return state.SkipWithError("the model drew no points");
  for (auto _ : state) {
    plot.draw(drawing);
    benchmark::DoNotOptimize(screen.pixels().data());
  }
  state.counters["points"] = plot.points;
  state.SetLabel(kModeNames[state.range(0)]);
}
BENCHMARK(BM_DrawPlot)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A drawn plot, for the conversions below.
const platform::GraphicsScreen& drawnPlot(int adapterIndex) {
  static platform::GraphicsScreen screens[3];
  platform::GraphicsScreen& screen = screens[adapterIndex];
  if (!screen.active()) {
    Plot plot(kAdapters[adapterIndex]);
    platform::Drawing drawing(screen);
    plot.draw(drawing);
  }
  return screen;
}

void BM_EncodePng(benchmark::State& state) {
  const platform::GraphicsScreen& screen = drawnPlot(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = screen.encodePng();
    if (!png) return state.SkipWithError(png.error().c_str());
    bytes = png.value().size();
    benchmark::DoNotOptimize(png);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(kModeNames[state.range(0)]);
}
BENCHMARK(BM_EncodePng)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The colour plot as terminal bytes, at the backend's default cell: 0 symbols, 1 sixel,
// 2 kitty.
void BM_ChafaConvert(benchmark::State& state) {
  const platform::GraphicsOutput outputs[] = {platform::GraphicsOutput::kSymbols,
                                              platform::GraphicsOutput::kSixel,
                                              platform::GraphicsOutput::kKitty};
  const char* const names[] = {"symbols", "sixel", "kitty"};
  const platform::GraphicsScreen& screen = drawnPlot(0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = platform::renderGraphics(screen, outputs[state.range(0)], platform::CellSize{});
    if (!out) return state.SkipWithError(out.error().c_str());
    bytes = out.value().size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_ChafaConvert)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
