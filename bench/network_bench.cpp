// Throughput of the crossover network: building a 4th-order band-pass polynomial, and
// evaluating it over a plot's frequency grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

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

void BM_BuildBandPass(benchmark::State& state) {
  network::Components k = bandPass();
  network::NetworkPolynomial p;
  for (auto _ : state) {
    benchmark::DoNotOptimize(k);
    network::buildNetworkPolynomial(13, k, p);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildBandPass);

// One evaluation per item, over 200 log-spaced frequencies from 10 Hz to 100 kHz.
void BM_EvaluateBandPass(benchmark::State& state) {
  network::NetworkPolynomial p;
  network::buildNetworkPolynomial(13, bandPass(), p);
  std::vector<float> w;
  for (int i = 0; i < 200; ++i) w.push_back(6.28318f * 10 * std::pow(10.0f, i / 50.0f));
  for (auto _ : state) {
    for (float x : w) benchmark::DoNotOptimize(network::evaluateNetwork(p, x));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(w.size()));
}
BENCHMARK(BM_EvaluateBandPass);

}  // namespace
