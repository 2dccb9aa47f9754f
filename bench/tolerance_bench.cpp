// The tolerance sweep: 10,000 runs of the nine-driver HIGH model with every part drawn within
// 5 %, on one thread and on every core; the same runs through the whole-grid evaluation of a
// fresh model per run (what the sweep would cost without its prepared grid); one run on the
// prepared grid either way of summing; and the spread taken from the runs.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "bench/bench_models.h"
#include "modeler/engine/response_curve.h"
#include "modeler/engine/response_grid.h"
#include "modeler/engine/tolerance_sweep.h"

namespace {

constexpr int kRuns = 10000;

modeler::ToleranceSweep fivePercent(int threads) {
  modeler::ToleranceSweep sweep;
  sweep.tolerances = {5, 5, 5};
  sweep.runs = kRuns;
  sweep.threads = threads;
  return sweep;
}

void perRun(benchmark::State& state, std::size_t points) {
  state.counters["points"] = double(points);
  state.counters["us_per_run"] =
      benchmark::Counter(double(kRuns) * double(state.iterations()) / 1E6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ns_per_driver_point"] =
      benchmark::Counter(double(kRuns) * double(points) * 9 * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The sweep's responses alone: draws, polynomials and the prepared grid. Argument: threads
// (0: one per processor).
void BM_ToleranceSweep(benchmark::State& state) {
  const modeler::SpeakerModel model = bench::nineBandPassModel();
  const std::vector<float> f = modeler::curveFrequencies(bench::highResolution());
  const modeler::ToleranceSweep sweep = fivePercent(static_cast<int>(state.range(0)));
  std::vector<float> m(f.size() * kRuns), p(f.size() * kRuns);
  for (auto _ : state) {
    modeler::sweepResponses(model, f.data(), f.size(), sweep, m.data(), p.data());
    benchmark::DoNotOptimize(m.data());
  }
  perRun(state, f.size());
  state.counters["threads"] =
      double(state.range(0) ? state.range(0) : std::thread::hardware_concurrency());
}
BENCHMARK(BM_ToleranceSweep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same runs without the prepared grid: each run a model with the drawn parts, its networks
// prepared and its whole grid evaluated. One thread.
void BM_ToleranceSweepWholeGrid(benchmark::State& state) {
  const modeler::SpeakerModel model = bench::nineBandPassModel();
  const std::vector<float> f = modeler::curveFrequencies(bench::highResolution());
  const modeler::ToleranceSweep sweep = fivePercent(1);
  std::vector<float> m(f.size()), p(f.size());
  modeler::SpeakerModel variant = model;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      for (int slot = 1; slot <= 9; ++slot) {
        variant.drivers[slot].components =
            modeler::drawnComponents(model.drivers[slot], slot, sweep, run);
        modeler::prepareNetwork(variant.drivers[slot]);
      }
      modeler::systemResponseGrid(variant, 9, f.data(), f.size(), m.data(), p.data());
      benchmark::DoNotOptimize(m.data());
    }
  }
  perRun(state, f.size());
}
BENCHMARK(BM_ToleranceSweepWholeGrid)->Unit(benchmark::kMillisecond);

// One run's evaluation on the prepared grid with the nominal networks passed as variants, nothing
// drawn: every network, then the drivers summed turn by turn (argument 0, systemResponse, the
// bit-exact polar sum) or as complex numbers (argument 1, summedResponse, what the sweep runs).
void BM_PreparedGridOneRun(benchmark::State& state) {
  const modeler::SpeakerModel model = bench::nineBandPassModel();
  const std::vector<float> f = modeler::curveFrequencies(bench::highResolution());
  const modeler::PreparedGrid grid(model, 9, f.data(), f.size());
  modeler::PreparedGrid::Networks networks{};
  for (int slot = 1; slot <= 9; ++slot) networks[slot] = &model.drivers[slot].polynomial;
  std::vector<float> m(f.size()), p(f.size());
  const bool summed = state.range(0) == 1;
  for (auto _ : state) {
    if (summed)
      grid.summedResponse(networks, m.data(), p.data());
    else
      grid.systemResponse(networks, m.data(), p.data());
    benchmark::DoNotOptimize(m.data());
  }
  state.counters["ns_per_driver_point"] =
      benchmark::Counter(double(f.size()) * 9 * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PreparedGridOneRun)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Preparing the grid: what each driver takes from the frequency alone, its own response both
// ways, and its complex factor; once per sweep.
void BM_PrepareGrid(benchmark::State& state) {
  const modeler::SpeakerModel model = bench::nineBandPassModel();
  const std::vector<float> f = modeler::curveFrequencies(bench::highResolution());
  for (auto _ : state) {
    modeler::PreparedGrid grid(model, 9, f.data(), f.size());
    benchmark::DoNotOptimize(grid);
  }
}
BENCHMARK(BM_PrepareGrid)->Unit(benchmark::kMicrosecond);

// The whole envelope, the spread of 10,000 runs at each point included. Argument: threads.
void BM_ToleranceEnvelope(benchmark::State& state) {
  const modeler::SpeakerModel model = bench::nineBandPassModel();
  const std::vector<float> f = modeler::curveFrequencies(bench::highResolution());
  const modeler::ToleranceSweep sweep = fivePercent(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(modeler::toleranceEnvelope(model, f, sweep));
  perRun(state, f.size());
}
BENCHMARK(BM_ToleranceEnvelope)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
