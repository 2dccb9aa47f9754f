// The plot's pictures: drawing a response plot into the framebuffer, encoding it as PNG and
// converting it for a terminal through libchafa. The plot screen itself is drawn here with the
// drawing library the way a response plot draws (frame, dotted grid, labels, a 95-point curve
// of the nine-driver model), in each of the three modes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_models.h"
#include "modeler/system_response.h"
#include "platform/drawing.h"
#include "platform/graphics_screen.h"
#include "platform/terminal_graphics.h"

namespace {

using platform::GraphicsMode;

struct CurvePoint {
  float frequencyHz, level;
};

std::vector<CurvePoint> nineDriverCurve() {
  std::vector<CurvePoint> curve;
  modeler::computeResponseCurve(bench::nineBandPassModel(), bench::highResolution(),
                                [&](int, float f, float m, float) {
                                  curve.push_back({f, 20 * std::log10(m)});
                                });
  return curve;
}

// Frame, grid, labels and the curve, as a plot screen lays them out.
void drawPlot(platform::Drawing& draw, GraphicsMode mode, const std::vector<CurvePoint>& curve) {
  draw.setMode(mode);
  const int w = draw.screen().width(), h = draw.screen().height();
  const int left = 6 * draw.cellWidth(), right = w - 2 * draw.cellWidth();
  const int top = draw.cellHeight(), bottom = h - 3 * draw.cellHeight();
  draw.rectangle(left, top, right, bottom, 15);
  const float decades = 4;  // 10 Hz .. 100 kHz
  for (int decade = 1; decade < 4; ++decade) {
    const int x = left + static_cast<int>((right - left) * decade / decades);
    draw.line(x, top, x, bottom, 7, 0xAAAA);
  }
  for (int db = 0; db <= 10; ++db) {
    const int y = top + (bottom - top) * db / 10;
    draw.line(left, y, right, y, 7, 0x8888);
    draw.number(2 + db * (bottom - top) / 10 / draw.cellHeight(), 1, "###", 110 - 5.0f * db);
  }
  draw.text(h / draw.cellHeight() - 1, 8, "ZENTRA   Frequency response   10 Hz - 100 kHz");
  draw.setClip(left, top, right, bottom);
  int lastX = 0, lastY = 0;
  for (std::size_t i = 0; i < curve.size(); ++i) {
    const int x =
        left + static_cast<int>((right - left) * std::log10(curve[i].frequencyHz / 10) / decades);
    const int y = top + static_cast<int>((bottom - top) * (110 - curve[i].level) / 50);
    if (i > 0) draw.line(lastX, lastY, x, y, 14);
    lastX = x, lastY = y;
  }
  draw.clearClip();
}

const GraphicsMode kModes[] = {GraphicsMode::kEga, GraphicsMode::kCga, GraphicsMode::kHercules};
const char* const kModeNames[] = {"EGA 640x350x16", "CGA 640x200x2", "Hercules 720x348"};

void BM_DrawPlot(benchmark::State& state) {
  const std::vector<CurvePoint> curve = nineDriverCurve();
  platform::GraphicsScreen screen;
  platform::Drawing draw(screen);
  const GraphicsMode mode = kModes[state.range(0)];
  drawPlot(draw, mode, curve);
  if (auto font = draw.fontStatus(); !font) return state.SkipWithError(font.error().c_str());
  for (auto _ : state) {
    drawPlot(draw, mode, curve);
    benchmark::DoNotOptimize(screen.pixels().data());
  }
  state.SetLabel(kModeNames[state.range(0)]);
}
BENCHMARK(BM_DrawPlot)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A drawn plot, for the conversions below.
const platform::GraphicsScreen& drawnPlot(GraphicsMode mode) {
  static platform::GraphicsScreen screens[3];
  platform::GraphicsScreen& screen = screens[mode == GraphicsMode::kEga   ? 0
                                             : mode == GraphicsMode::kCga ? 1
                                                                          : 2];
  if (!screen.active()) {
    platform::Drawing draw(screen);
    drawPlot(draw, mode, nineDriverCurve());
  }
  return screen;
}

void BM_EncodePng(benchmark::State& state) {
  const platform::GraphicsScreen& screen = drawnPlot(kModes[state.range(0)]);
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

// The EGA plot as terminal bytes: 0 symbols, 1 sixel, 2 kitty.
void BM_ChafaConvert(benchmark::State& state) {
  const platform::GraphicsOutput outputs[] = {platform::GraphicsOutput::kSymbols,
                                              platform::GraphicsOutput::kSixel,
                                              platform::GraphicsOutput::kKitty};
  const char* const names[] = {"symbols", "sixel", "kitty"};
  const platform::GraphicsScreen& screen = drawnPlot(GraphicsMode::kEga);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = platform::renderGraphics(screen, outputs[state.range(0)]);
    if (!out) return state.SkipWithError(out.error().c_str());
    bytes = out.value().size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_ChafaConvert)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
