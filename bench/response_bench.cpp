// The response engine and the designer's calculations: a whole HIGH-resolution curve of nine
// band-pass drivers, a dense sweep of a three-way design, every network polynomial, and the
// three-way design with its table lookup.
#include <benchmark/benchmark.h>

#include "bench/bench_models.h"
#include "modeler/engine/response_curve.h"
#include "modeler/engine/response_grid.h"
#include "modeler/engine/system_response.h"
#include "network/network_polynomial.h"

namespace {

void BM_NineDriverHighCurve(benchmark::State& state) {
  const modeler::SpeakerModel model = bench::nineBandPassModel();
  const modeler::ModelerSettings settings = bench::highResolution();
  float sink = 0;
  int points = 0;
  for (auto _ : state) {
    points = modeler::computeResponseCurve(model, settings,
                                           [&](int, float, float m, float p) { sink += m + p; });
    benchmark::DoNotOptimize(sink);
  }
  state.counters["points"] = points;
  state.counters["ns_per_driver_point"] =
      benchmark::Counter(double(points) * 9 * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NineDriverHighCurve)->Unit(benchmark::kMicrosecond);

// The same curve one frequency and one driver at a time, as the engine's single-point functions
// give it: what the grid evaluation is measured against.
void BM_NineDriverHighCurveOneAtATime(benchmark::State& state) {
  const modeler::SpeakerModel model = bench::nineBandPassModel();
  const modeler::ModelerSettings settings = bench::highResolution();
  const float r = modeler::resolutionStep(settings.resolution);
  float sink = 0;
  int points = 0;
  for (auto _ : state) {
    points = 0;
    for (float f = settings.lowLimitHz * r;; f *= r) {
      modeler::SystemResponse system;
      for (int slot = 1; slot <= 9; ++slot)
        modeler::accumulateResponse(system, modeler::evaluateDriver(model.drivers[slot], f));
      sink += system.magnitude + system.phase;
      ++points;
      if (!(f < settings.highLimitHz) || points == modeler::kCurveSlots) break;
    }
    benchmark::DoNotOptimize(sink);
  }
  state.counters["points"] = points;
  state.counters["ns_per_driver_point"] =
      benchmark::Counter(double(points) * 9 * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NineDriverHighCurveOneAtATime)->Unit(benchmark::kMicrosecond);

// One million log-spaced frequencies, the three drivers added as the curve adds them; the
// rate is per frequency and driver.
void BM_DenseSweepThreeWay(benchmark::State& state) {
  const modeler::SpeakerModel model = bench::threeWayModel();
  const std::vector<float> grid = bench::logGrid(static_cast<int>(state.range(0)));
  std::vector<float> magnitude(grid.size()), phase(grid.size());
  for (auto _ : state) {
    modeler::systemResponseGrid(model, 3, grid.data(), grid.size(), magnitude.data(), phase.data());
    benchmark::DoNotOptimize(magnitude.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_point_driver"] =
      benchmark::Counter(double(grid.size()) * 3 * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DenseSweepThreeWay)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The components of each choice: those of the designs where the designer makes them, else
// ordinary values; every list ends in -1.
network::Components componentsFor(int choice) {
  network::Components k{};
  const float values[] = {8, 22e-6f, 0.9e-3f, 33e-6f, 0.6e-3f, 1.1e-3f, 15e-6f, 2.2e-3f, 47e-6f};
  const int count = choice == 0 ? 0 : network::componentCountOf(choice);
  for (int i = 0; i < count; ++i) k[i] = values[i];
  k[count] = -1;
  return k;
}

void BM_BuildNetworkPolynomial(benchmark::State& state) {
  const int choice = static_cast<int>(state.range(0));
  network::Components k = componentsFor(choice);
  network::NetworkPolynomial p;
  for (auto _ : state) {
    benchmark::DoNotOptimize(k);
    network::buildNetworkPolynomial(choice, k, p);
    benchmark::DoNotOptimize(p);
  }
  state.SetLabel(std::string(network::choiceListText(choice)));
}
BENCHMARK(BM_BuildNetworkPolynomial)->DenseRange(0, network::kChoiceCount - 1);

// The whole calculation, the alignment table read from its file each time as the entry
// screen does; arguments are the order and the family (0 APC with the table, 1 CPC without).
void BM_DesignThreeWay(benchmark::State& state) {
  designer::DesignModel start = bench::threeWayFourthOrder();
  start.order = static_cast<int16_t>(state.range(0));
  start.family = state.range(1) ? designer::TopologyFamily::kCpc : designer::TopologyFamily::kApc;
  const designer::ThreeWayOptions options{.tableDirectory = bench::tableDirectory()};
  for (auto _ : state) {
    designer::DesignModel design = start;
    auto outcome = designer::designThreeWay(design, platform::hostFiles(), options);
    if (!outcome) return state.SkipWithError(outcome.error().c_str());
    benchmark::DoNotOptimize(design);
  }
}
BENCHMARK(BM_DesignThreeWay)
    ->ArgNames({"order", "cpc"})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
