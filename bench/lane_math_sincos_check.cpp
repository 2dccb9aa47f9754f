// Exhaustive check of lanes::sincos and lanes::pow against the C library, bit for bit: sin and
// cos of every float; pow of every non-negative float x with each exponent the response engine
// uses, and a large random sample of (x, y) with x >= 0.
//
//   lane_math_sincos_check [random pairs, default 1000000000]

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "modeler/lane_math.h"

namespace {

// This is both the most that parallelBlocks hands out at once and the size of the stack arrays
// that receive it, so the two must change together. Each array takes 16 KiB of a worker's stack.
constexpr std::size_t kBlock = 4096;

// Signed zeros count as different, since their bits differ; two NaNs match whatever their
// payloads.
bool same(float a, float b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The workers of one check share a tally. The two totals are atomic; printed is guarded by
// printLock, which also keeps the report lines whole.
struct Tally {
  std::atomic<std::uint64_t> mismatches{0};
  // Summed over all threads, so it can exceed the wall time.
  std::atomic<std::uint64_t> lanesNs{0};
  std::mutex printLock;
  int printed = 0;

  void report(const char* what, float x, float y, float got, float want) {
    // Relaxed order is enough for a plain count: the total is read only after the threads are
    // joined.
    mismatches.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(printLock);
    // Only the printing stops after ten; the mismatch above has already been counted.
    if (printed >= 10) return;
    ++printed;
    std::printf("  %s x=%08x (%a) y=%08x (%a): lanes %08x (%a), library %08x (%a)\n", what,
                std::bit_cast<std::uint32_t>(x), x, std::bit_cast<std::uint32_t>(y), y,
                std::bit_cast<std::uint32_t>(got), got, std::bit_cast<std::uint32_t>(want), want);
  }
};

unsigned threadCount() {
  // hardware_concurrency may return 0, which would start no threads and let every check pass
  // without testing anything.
  return std::max(1u, std::thread::hardware_concurrency());
}

// Runs body(first, count) over [0, total) in blocks, spread over the cores.
template <typename Body>
void parallelBlocks(std::uint64_t total, Body body) {
  std::atomic<std::uint64_t> next{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < threadCount(); ++t) {
    threads.emplace_back([&] {
      for (;;) {
        // The atomic add gives each block to exactly one thread. Every thread steps past total
        // once before it stops, which 64 bits hold easily.
        const std::uint64_t first = next.fetch_add(kBlock);
        if (first >= total) return;
        // The last block may be short: a total of 10000 gives blocks at 0, 4096 and 8192, the last
        // with 1808 values.
        body(first, static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, total - first)));
      }
    });
  }
  // The body holds references to the caller's tally, so no thread may outlive this call.
  for (auto& thread : threads) thread.join();
}

template <typename F>
std::uint64_t timed(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count());
}

// The time per value divides the threads' summed lanes time by count, so it leaves out the library
// calls and the filling of the arrays, while seconds includes them.
void summary(const char* what, const Tally& tally, std::uint64_t count, double seconds) {
  std::printf("%s: %llu values, %llu mismatches, %.1f s wall, lanes %.2f ns per value per core\n",
              what, static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(tally.mismatches.load()), seconds,
              static_cast<double>(tally.lanesNs.load()) / static_cast<double>(count));
}

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counting through all 2^32 bit patterns takes in both zeros, the subnormals, the infinities and
// every NaN. An input can add two mismatches, one for its sine and one for its cosine.
std::uint64_t checkSinCos() {
  Tally tally;
  const auto start = std::chrono::steady_clock::now();
  parallelBlocks(std::uint64_t{1} << 32, [&](std::uint64_t first, std::size_t count) {
    float x[kBlock], s[kBlock], c[kBlock];
    for (std::size_t i = 0; i < count; ++i)
      x[i] = std::bit_cast<float>(static_cast<std::uint32_t>(first + i));
    // Only the lanes call is inside the timer; the clock is read twice per block, which spreads
    // its cost over up to 4096 values.
    tally.lanesNs += timed([&] { modeler::lanes::sincos(x, s, c, count); });
    for (std::size_t i = 0; i < count; ++i) {
      const float wantS = std::sin(x[i]);
      const float wantC = std::cos(x[i]);
      if (!same(s[i], wantS)) tally.report("sin", x[i], 0.0f, s[i], wantS);
      if (!same(c[i], wantC)) tally.report("cos", x[i], 0.0f, c[i], wantC);
    }
  });
  summary("sincos, every float", tally, std::uint64_t{1} << 32, seconds(start));
  return tally.mismatches;
}

// count must not exceed kBlock, the size of out. Both pow checks come through here, so they time
// and compare alike.
void comparePow(Tally& tally, const float* x, const float* y, std::size_t count) {
  float out[kBlock];
  tally.lanesNs += timed([&] { modeler::lanes::pow(x, y, out, count); });
  for (std::size_t i = 0; i < count; ++i) {
    const float want = std::pow(x[i], y[i]);
    if (!same(out[i], want)) tally.report("pow", x[i], y[i], out[i], want);
  }
}

std::uint64_t checkPowExponents() {
  // The exponents of the engine: pow(w, k) with k = 0..10, pow(r2, n/4) with n = 1..8, and two
  // small ones either side of zero.
  const float exponents[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f,  1.75f, 2.0f,  3.0f,
                             4.0f, 5.0f,  6.0f, 7.0f,  8.0f, 9.0f,  10.0f, 0.05f, -0.05f};
  std::uint64_t mismatches = 0;
  for (float e : exponents) {
    // A new tally for each exponent gives each its own time and its own ten printed mismatches.
    Tally tally;
    const auto start = std::chrono::steady_clock::now();
    // The first 2^31 patterns are those with a clear sign bit: +0 up to infinity, then the
    // positive NaNs. -0 is not among them.
    parallelBlocks(std::uint64_t{1} << 31, [&](std::uint64_t first, std::size_t count) {
      float x[kBlock], y[kBlock];
      for (std::size_t i = 0; i < count; ++i) {
        x[i] = std::bit_cast<float>(static_cast<std::uint32_t>(first + i));
        y[i] = e;
      }
      comparePow(tally, x, y, count);
    });
    char what[64];
    std::snprintf(what, sizeof what, "pow, every x >= 0, y = %g", static_cast<double>(e));
    summary(what, tally, std::uint64_t{1} << 31, seconds(start));
    mismatches += tally.mismatches;
  }
  return mismatches;
}

// The state moves on by a fixed odd step and the shifts and multiplications scramble a copy of it,
// so any starting state will do, even zero.
std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

std::uint64_t checkPowRandom(std::uint64_t pairs) {
  Tally tally;
  const auto start = std::chrono::steady_clock::now();
  parallelBlocks(pairs, [&](std::uint64_t first, std::size_t count) {
    // Seeding from the block's position, not the thread, makes the pairs the same on every run,
    // whichever thread takes the block. The odd multiplier gives different blocks different seeds.
    std::uint64_t state = first * 0x2545f4914f6cdd1dull + 1;
    float x[kBlock], y[kBlock];
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t bits = splitMix(state);
      // x: any non-negative bit pattern. y: a third any bit pattern, a third within +-20, a
      // third small (within +-2^-k), so that most x^y fall in float range.
      x[i] = std::bit_cast<float>(static_cast<std::uint32_t>(bits) & 0x7fffffffu);
      const std::uint32_t high = static_cast<std::uint32_t>(bits >> 32);
      // The top 24 bits fit a float exactly and scale to [0, 1), then to [-1, 1): high =
      // 0x80000000 gives 0.5 and then 0.
      const float unit = static_cast<float>(high >> 8) * 0x1p-24f * 2.0f - 1.0f;
      switch (high % 3) {
        case 0:
          // A fresh draw is needed because high has already been used to choose the case, so its
          // remainder by 3 is fixed here. The result may be negative, infinite or NaN.
          y[i] = std::bit_cast<float>(static_cast<std::uint32_t>(splitMix(state)));
          break;
        case 1:
          y[i] = 20.0f * unit;
          break;
        default:
          // The shift is 0 to 23 places: unit = -0.5 with 3 gives -0.0625.
          y[i] = std::ldexp(unit, -static_cast<int>(splitMix(state) % 24));
          break;
      }
    }
    comparePow(tally, x, y, count);
  });
  summary("pow, random pairs", tally, pairs, seconds(start));
  return tally.mismatches;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress as it comes, also into a file
  const std::uint64_t pairs = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000000ull;
  std::printf("vectorised: %s, %u threads\n", modeler::lanes::vectorised() ? "yes" : "no",
              threadCount());
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t mismatches = checkSinCos();
  mismatches += checkPowExponents();
  mismatches += checkPowRandom(pairs);
  std::printf("total: %llu mismatches, %.1f s\n", static_cast<unsigned long long>(mismatches),
              seconds(start));
  // Any mismatch in any of the three checks makes the exit status 1.
  return mismatches == 0 ? 0 : 1;
}
