// The grid's shortcuts against the engine's float functions (network/float_functions.h), over
// every float: the signs of sin and cos from the quadrant for each phase below the limit,
// pow(x, 1) == x for each x >= 0 (the 4th-order rolloff's power) and pow(x, 0) == 1 for every x
// (a network without an s power). Prints the mismatches (none is the bar) and the time.
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "modeler/engine/phase_signs.h"
#include "network/float_functions.h"

int main() {
  const auto start = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> checked{0}, wrong{0}, powers{0}, wrongPowers{0}, wrongZeros{0};
  volatile float exponent = 1;  // at run time, or the compiler folds pow(x, 1) to x
  volatile float nothing = 0;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::uint64_t mine = 0, bad = 0, myPowers = 0, badPowers = 0, badZeros = 0;
      const float one = exponent, zero = nothing;
      for (std::uint64_t bits = t; bits < (1ull << 32); bits += threads) {
        const float p = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (p >= 0) {
          ++myPowers;
          const float power = network::floats::pow(p, one);
          if (std::bit_cast<std::uint32_t>(power) != std::bit_cast<std::uint32_t>(p) &&
              ++badPowers <= 5)
            std::printf("pow(%a, 1) = %a\n", p, power);
        }
        if (network::floats::pow(p, zero) != 1 && ++badZeros <= 5)
          std::printf("pow(%a, 0) = %a\n", p, network::floats::pow(p, zero));
        if (!(std::fabs(p) < modeler::kPhaseSignsLimit)) continue;
        ++mine;
        const modeler::PhaseSigns s = modeler::phaseSigns(p);
        const int sine = network::floats::sin(p) < 0, cosine = network::floats::cos(p) < 0;
        if (s.sineNegative == sine && s.cosineNegative == cosine) continue;
        if (++bad <= 5)
          std::printf("0x%08x (%.9g): quadrant says sin<0 %d cos<0 %d, sin and cos %d %d\n",
                      static_cast<unsigned>(bits), p, s.sineNegative, s.cosineNegative, sine,
                      cosine);
      }
      checked += mine;
      wrong += bad;
      powers += myPowers;
      wrongPowers += badPowers;
      wrongZeros += badZeros;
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
  std::printf("pow(x, 0): every float checked, %llu mismatches\n",
              static_cast<unsigned long long>(wrongZeros.load()));
  return wrong == 0 && wrongPowers == 0 && wrongZeros == 0 ? 0 : 1;
}
