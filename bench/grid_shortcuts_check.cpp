// The grid's two shortcuts against the C library, over every float: the signs of sin and cos
// from the quadrant for each phase below the limit, and pow(x, 1) == x for each x >= 0 (the
// 4th-order rolloff's power). Prints the mismatches (none is the bar) and the time.
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "modeler/phase_signs.h"

int main() {
  const auto start = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> checked{0}, wrong{0}, powers{0}, wrongPowers{0};
  volatile float exponent = 1;  // at run time, or the compiler folds pow(x, 1) to x
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::uint64_t mine = 0, bad = 0, myPowers = 0, badPowers = 0;
      const float one = exponent;
      for (std::uint64_t bits = t; bits < (1ull << 32); bits += threads) {
        const float p = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (p >= 0) {
          ++myPowers;
          const float power = std::pow(p, one);
          if (std::bit_cast<std::uint32_t>(power) != std::bit_cast<std::uint32_t>(p) &&
              ++badPowers <= 5)
            std::printf("pow(%a, 1) = %a\n", p, power);
        }
        if (!(std::fabs(p) < modeler::kPhaseSignsLimit)) continue;
        ++mine;
        const modeler::PhaseSigns s = modeler::phaseSigns(p);
        const int sine = std::sin(p) < 0, cosine = std::cos(p) < 0;
        if (s.sineNegative == sine && s.cosineNegative == cosine) continue;
        if (++bad <= 5)
          std::printf("0x%08x (%.9g): quadrant says sin<0 %d cos<0 %d, the library %d %d\n",
                      static_cast<unsigned>(bits), p, s.sineNegative, s.cosineNegative, sine,
                      cosine);
      }
      checked += mine;
      wrong += bad;
      powers += myPowers;
      wrongPowers += badPowers;
    });
  }
  for (auto& t : pool) t.join();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("phase signs: %llu floats below %g checked, %llu mismatches, %.1f s\n",
              static_cast<unsigned long long>(checked.load()), modeler::kPhaseSignsLimit,
              static_cast<unsigned long long>(wrong.load()), took.count());
  std::printf("pow(x, 1): %llu floats x >= 0 checked, %llu mismatches\n",
              static_cast<unsigned long long>(powers.load()),
              static_cast<unsigned long long>(wrongPowers.load()));
  return wrong == 0 && wrongPowers == 0 ? 0 : 1;
}
