// The float functions over arrays (modeler/lane_math.h) against a loop over the C library's
// function, on 256 inputs like the response engine's: the per_element counter is the time of one
// element.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "modeler/lane_math.h"

namespace {

constexpr std::size_t kElements = 256;

void countElements(benchmark::State& state) {
  state.counters["per_element"] =
      benchmark::Counter(double(state.iterations()) * kElements,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// atan's arguments are ratios of every size: both signs, 1e-4 to 1e6.
std::vector<float> atanInputs() {
  std::vector<float> x(kElements);
  for (std::size_t i = 0; i < kElements; ++i)
    x[i] = (i % 2 ? -1.0f : 1.0f) * std::pow(10.0f, -4.0f + 10.0f * float(i) / kElements);
  return x;
}

// tan's arguments are phases, mostly within +-10.
std::vector<float> tanInputs() {
  std::vector<float> x(kElements);
  for (std::size_t i = 0; i < kElements; ++i) x[i] = -10.0f + 20.0f * float(i) / kElements;
  return x;
}

void BM_LanesAtan(benchmark::State& state) {
  std::vector<float> x = atanInputs(), out(kElements);
  for (auto _ : state) {
    modeler::lanes::atan(x.data(), out.data(), kElements);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_LanesAtan);

void BM_LibraryAtan(benchmark::State& state) {
  std::vector<float> x = atanInputs(), out(kElements);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kElements; ++i) out[i] = std::atan(x[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_LibraryAtan);

void BM_LanesTan(benchmark::State& state) {
  std::vector<float> x = tanInputs(), out(kElements);
  for (auto _ : state) {
    modeler::lanes::tan(x.data(), out.data(), kElements);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_LanesTan);

void BM_LibraryTan(benchmark::State& state) {
  std::vector<float> x = tanInputs(), out(kElements);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kElements; ++i) out[i] = std::tan(x[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_LibraryTan);

}  // namespace
