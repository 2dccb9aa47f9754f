// The measured-driver path beside the parametric one: the 4th-order band-pass ladder solved per
// point (into its resistor and into a voice coil) against its polynomial, the minimum phase of a
// level curve, and a three-way's system response from FRDs against the parametric grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#include "bench/bench_models.h"
#include "modeler/engine/measured_response.h"
#include "modeler/engine/minimum_phase.h"
#include "modeler/engine/response_engine.h"
#include "modeler/engine/response_grid.h"
#include "network/loaded_ladder.h"
#include "network/network_polynomial.h"

namespace {

network::Components bandPass() {
  network::Components k;
  k.fill(0);
  const float values[] = {8, 22e-6f, 0.9e-3f, 33e-6f, 0.6e-3f, 1.1e-3f, 15e-6f, 2.2e-3f, 47e-6f};
  for (int i = 0; i < 9; ++i) k[i] = values[i];
  k[9] = -1;
  return k;
}

std::vector<double> angularGrid() {
  std::vector<double> w;
  for (int i = 0; i < 200; ++i) w.push_back(6.28318 * 10 * std::pow(10.0, i / 50.0));
  return w;
}

// The polynomial path, per point, as network_bench's BM_EvaluateBandPass with K w^n applied.
void BM_BandPassPolynomialPerPoint(benchmark::State& state) {
  network::NetworkPolynomial p;
  network::buildNetworkPolynomial(13, bandPass(), p);
  const std::vector<double> w = angularGrid();
  for (auto _ : state) {
    for (double x : w) benchmark::DoNotOptimize(network::evaluateNetwork(p, float(x)));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(w.size()));
}
BENCHMARK(BM_BandPassPolynomialPerPoint);

void BM_BandPassLadderIntoK0PerPoint(benchmark::State& state) {
  const network::Components k = bandPass();
  const std::vector<double> w = angularGrid();
  for (auto _ : state) {
    for (double x : w) benchmark::DoNotOptimize(network::solveLadder(13, k, x));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(w.size()));
}
BENCHMARK(BM_BandPassLadderIntoK0PerPoint);

void BM_BandPassLadderIntoVoiceCoilPerPoint(benchmark::State& state) {
  const network::Components k = bandPass();
  const std::vector<double> w = angularGrid();
  for (auto _ : state) {
    for (double x : w)
      benchmark::DoNotOptimize(
          network::solveLadder(13, k, std::complex<double>(6.2, x * 0.4e-3), x));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(w.size()));
}
BENCHMARK(BM_BandPassLadderIntoVoiceCoilPerPoint);

// A driver's level at 48 points per octave from 10 Hz to 50 kHz (590 points).
std::vector<double> frdFrequencies() {
  std::vector<double> f;
  for (double x = 10; x <= 50000; x *= std::pow(2.0, 1.0 / 48)) f.push_back(x);
  return f;
}

modeler::MeasuredCurve frdOf(const modeler::DriverParams& driver, bool withPhase) {
  modeler::DriverParams bare = driver;
  bare.crossoverChoice = 0;
  bare.depthInches = 0;
  bare.polarity = "N";
  modeler::MeasuredCurve curve{"BENCH.FRD", {}, withPhase};
  for (double f : frdFrequencies()) {
    const modeler::DriverResponse r = modeler::evaluateDriver(bare, float(f));
    curve.points.push_back(
        {f, 20 * std::log10(double(r.magnitude)), withPhase ? r.phase * 57.29578 : 0});
  }
  return curve;
}

void BM_MinimumPhase48PerOctave(benchmark::State& state) {
  const modeler::MeasuredCurve curve = frdOf(bench::threeWayModel().drivers[1], false);
  std::vector<double> f, level;
  for (const modeler::MeasuredPoint& p : curve.points)
    f.push_back(p.frequencyHz), level.push_back(p.value);
  for (auto _ : state) benchmark::DoNotOptimize(modeler::minimumPhase(f, level));
  state.counters["points"] = double(f.size());
}
BENCHMARK(BM_MinimumPhase48PerOctave)->Unit(benchmark::kMicrosecond);

// 1000 frequencies of a three-way, each driver from its FRD (with phase) behind its network into
// k0; against it the parametric grid of the same model.
void BM_ThreeWayFromFrds(benchmark::State& state) {
  const modeler::SpeakerModel model = bench::threeWayModel();
  modeler::MeasuredDrivers measured;
  for (int slot = 1; slot <= 3; ++slot) measured[slot].frd = frdOf(model.drivers[slot], true);
  std::vector<double> grid;
  for (float f : bench::logGrid(1000, 20, 20000)) grid.push_back(f);
  for (auto _ : state)
    benchmark::DoNotOptimize(modeler::measuredSystemResponse(model, measured, grid));
  state.counters["ns_per_point_driver"] =
      benchmark::Counter(double(grid.size()) * 3 * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThreeWayFromFrds)->Unit(benchmark::kMicrosecond);

void BM_ThreeWayParametricGrid(benchmark::State& state) {
  const modeler::SpeakerModel model = bench::threeWayModel();
  const std::vector<float> grid = bench::logGrid(1000, 20, 20000);
  std::vector<float> magnitude(grid.size()), phase(grid.size());
  for (auto _ : state) {
    modeler::systemResponseGrid(model, 3, grid.data(), grid.size(), magnitude.data(), phase.data());
    benchmark::DoNotOptimize(magnitude.data());
  }
  state.counters["ns_per_point_driver"] =
      benchmark::Counter(double(grid.size()) * 3 * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThreeWayParametricGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
