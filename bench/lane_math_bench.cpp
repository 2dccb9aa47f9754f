// The float functions over arrays (modeler/lane_math.h: SLEEF's AVX2 forms) against a loop over
// the C library's function and a loop over their scalar twins (network/float_functions.h, what
// the one-frequency evaluation calls), on 256 inputs like the response engine's: the per_element
// counter is the time of one element.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "modeler/engine/lane_math.h"
#include "network/float_functions.h"

namespace {

// 256 is 32 groups of eight floats, so an eight-lane loop has no remainder to handle.
constexpr std::size_t kElements = 256;

// Call this after the timed loop, when the iteration count is final. The rate is elements per
// second, and the inversion makes it seconds per element: 1000 iterations in 256 us are 256000
// elements, or 1 ns each.
void countElements(benchmark::State& state) {
  state.counters["per_element"] =
      benchmark::Counter(double(state.iterations()) * kElements,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// atan's arguments are ratios of every size: both signs, 1e-4 to 1e6.
std::vector<float> atanInputs() {
  std::vector<float> x(kElements);
  // Even elements are positive and odd ones negative, with the exponent rising evenly: i = 0 gives
  // 1e-4, i = 128 gives 10, and i = 255 about -9.1e5, so the upper end is approached but not
  // reached.
  for (std::size_t i = 0; i < kElements; ++i)
    x[i] = (i % 2 ? -1.0f : 1.0f) * std::pow(10.0f, -4.0f + 10.0f * float(i) / kElements);
  return x;
}

// tan's arguments are phases, mostly within +-10.
std::vector<float> tanInputs() {
  std::vector<float> x(kElements);
  // The step is 20/256 = 0.078125, from -10 to 9.921875, with exactly 0 at i = 128.
  for (std::size_t i = 0; i < kElements; ++i) x[i] = -10.0f + 20.0f * float(i) / kElements;
  return x;
}

// The inputs are built before the loop and so stay out of the timing. Passing out's pointer to
// DoNotOptimize and then clobbering memory makes the compiler treat the results as read; without
// the pair it could drop the stores. The other benchmarks here use the same pattern.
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

// One iteration covers the same 256 inputs as BM_LanesAtan, so the two per_element figures compare
// directly.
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

// The call is made per element, so any call overhead that isn't inlined away counts in the result.
void BM_ScalarAtan(benchmark::State& state) {
  std::vector<float> x = atanInputs(), out(kElements);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kElements; ++i) out[i] = network::floats::atan(x[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_ScalarAtan);

// Same inputs as the two tan loops below; keep all three on tanInputs, or their times stop being
// comparable.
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

void BM_ScalarTan(benchmark::State& state) {
  std::vector<float> x = tanInputs(), out(kElements);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kElements; ++i) out[i] = network::floats::tan(x[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_ScalarTan);

// sin and cos take phase differences, mostly within +-20.
std::vector<float> sinCosInputs() {
  std::vector<float> x(kElements);
  // The step is 40/256 = 0.15625, from -20 to 19.84375, passing through exactly 0 at i = 128.
  for (std::size_t i = 0; i < kElements; ++i) x[i] = -20.0f + 40.0f * float(i) / kElements;
  return x;
}

// pow: w^k with w = 6.28318 f (f 1 Hz .. 1 MHz) and k = 0..10, (a^2+b^2)^(n/4) with n = 1..8,
// and 10^(dB/20), in turn.
struct PowInputs {
  // x holds the bases and y the exponents; element i of each forms one pair, so both need the same
  // length.
  std::vector<float> x, y;
};
PowInputs powInputs() {
  PowInputs in{std::vector<float>(kElements), std::vector<float>(kElements)};
  for (std::size_t i = 0; i < kElements; ++i) {
    const float t = float(i) / kElements;
    // Taking the three kinds in turn puts them side by side within any group of eight, so a vector
    // form can't settle on one kind of argument for the whole group.
    switch (i % 3) {
      case 0:
        in.x[i] = 6.28318f * std::pow(10.0f, 6.0f * t);
        // i is a multiple of 3 here, and 3 and 11 share no factor, so the exponents still go
        // through all of 0..10: 0, 3, 6, 9, 1 and so on.
        in.y[i] = float(i % 11);
        break;
      case 1:
        // The offset keeps the base above zero even at the smallest t.
        in.x[i] = 1e-3f + 10.0f * t;
        // The exponents are quarters from 0.25 to 2: i = 1 gives 0.5, i = 4 gives 1.25 and i = 7
        // gives 2.
        in.y[i] = float(1 + i % 8) / 4.0f;
        break;
      default:
        in.x[i] = 10.0f;
        // The level climbs from near -60 dB to just under 20 dB; at i = 128 it is -20 dB, an
        // exponent of -1 and a result of 0.1.
        in.y[i] = (-60.0f + 80.0f * t) / 20.0f;
        break;
    }
  }
  return in;
}

// One call fills both arrays, so per_element is the time of a sine and cosine pair. Both pointers
// are passed to DoNotOptimize so that neither half can be dropped.
void BM_LanesSinCos(benchmark::State& state) {
  std::vector<float> x = sinCosInputs(), s(kElements), c(kElements);
  for (auto _ : state) {
    modeler::lanes::sincos(x.data(), s.data(), c.data(), kElements);
    benchmark::DoNotOptimize(s.data());
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_LanesSinCos);

// Sine and cosine are asked for separately, but an element still counts once, to match
// BM_LanesSinCos.
void BM_LibrarySinCos(benchmark::State& state) {
  std::vector<float> x = sinCosInputs(), s(kElements), c(kElements);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kElements; ++i) {
      s[i] = std::sin(x[i]);
      c[i] = std::cos(x[i]);
    }
    benchmark::DoNotOptimize(s.data());
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_LibrarySinCos);

void BM_ScalarSinCos(benchmark::State& state) {
  std::vector<float> x = sinCosInputs(), s(kElements), c(kElements);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kElements; ++i) {
      s[i] = network::floats::sin(x[i]);
      c[i] = network::floats::cos(x[i]);
    }
    benchmark::DoNotOptimize(s.data());
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_ScalarSinCos);

void BM_LanesPow(benchmark::State& state) {
  // Building the inputs calls std::pow itself, so it has to stay outside the timed loop.
  PowInputs in = powInputs();
  std::vector<float> out(kElements);
  for (auto _ : state) {
    modeler::lanes::pow(in.x.data(), in.y.data(), out.data(), kElements);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_LanesPow);

void BM_LibraryPow(benchmark::State& state) {
  PowInputs in = powInputs();
  std::vector<float> out(kElements);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kElements; ++i) out[i] = std::pow(in.x[i], in.y[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_LibraryPow);

// Bases and exponents both change from one element to the next, so no work for a fixed exponent
// can be carried over between calls.
void BM_ScalarPow(benchmark::State& state) {
  PowInputs in = powInputs();
  std::vector<float> out(kElements);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kElements; ++i) out[i] = network::floats::pow(in.x[i], in.y[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  countElements(state);
}
BENCHMARK(BM_ScalarPow);

}  // namespace
