// Every float phase below the limit: the signs from the quadrant against the C library's
// sin and cos. Prints the mismatches (none is the bar) and the time.
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "modeler/phase_signs.h"

// Each thread walks its own stride of the 32-bit patterns and keeps private tallies, adding them
// to the shared totals once at its end; the exit status is 1 on any mismatch.
int main() {
  const auto start = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> checked{0}, wrong{0};
  // hardware_concurrency may return 0, which would start no thread and check nothing.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::uint64_t mine = 0, bad = 0;
      // The counter is 64 bits wide because a 32-bit one would wrap before reaching 2^32. With 8
      // threads, thread 3 takes 3, 11, 19 and so on.
      for (std::uint64_t bits = t; bits < (1ull << 32); bits += threads) {
        const float p = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // Written negated so that NaN, which fails every comparison, is skipped along with the
        // infinities.
        if (!(std::fabs(p) < modeler::kPhaseSignsLimit)) continue;
        ++mine;
        const modeler::PhaseSigns s = modeler::phaseSigns(p);
        // Negative zero counts as not negative here: its sine is -0, which is not below 0.
        const int sine = std::sin(p) < 0, cosine = std::cos(p) < 0;
        if (s.sineNegative == sine && s.cosineNegative == cosine) continue;
        // The cap is on printing, per thread; bad goes on counting.
        if (++bad <= 5)
          std::printf("0x%08x (%.9g): quadrant says sin<0 %d cos<0 %d, the library %d %d\n",
                      static_cast<unsigned>(bits), p, s.sineNegative, s.cosineNegative, sine,
                      cosine);
      }
      checked += mine;
      wrong += bad;
    });
  }
  for (auto& t : pool) t.join();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("phase signs: %llu floats below %g checked, %llu mismatches, %.1f s\n",
              static_cast<unsigned long long>(checked.load()), modeler::kPhaseSignsLimit,
              static_cast<unsigned long long>(wrong.load()), took.count());
  return wrong == 0 ? 0 : 1;
}
