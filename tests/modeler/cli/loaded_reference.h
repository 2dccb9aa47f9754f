// Reference for the measured commands' tests: a crossover choice's ladder into any load, walked
// from the load back to the source through the element impedances, in double precision.
#pragma once

#include <complex>

#include "network/network_polynomial.h"
#include "tests/network/ladder.h"

namespace modeler::testing {

struct LoadedLadder {
  std::complex<double> transfer;        // V(load) / V(source)
  std::complex<double> inputImpedance;  // V(source) / I(source)
};

// Choice 0 is the load itself.
inline LoadedLadder loadedLadder(int choice, const network::Components& k,
                                 std::complex<double> load, double w) {
  using network::testing::Kind;
  const std::complex<double> s(0, w);
  std::complex<double> v = 1, i = 1.0 / load;
  const auto ladder = network::testing::ladderOf(choice);
  for (auto e = ladder.rbegin(); e != ladder.rend(); ++e) {
    std::complex<double> z;
    if (e->kind == Kind::kNotch) {
      z = 1.0 / (1.0 / double(k[1]) + 1.0 / network::testing::impedance(Kind::kC, k[2], s) +
                 1.0 / network::testing::impedance(Kind::kL, k[3], s));
    } else {
      z = network::testing::impedance(e->kind, k[e->k], s);
    }
    if (e->series)
      v += i * z;
    else
      i += v / z;
  }
  return {1.0 / v, v / i};
}

inline std::complex<double> ladderInput(int choice, const network::Components& k,
                                        std::complex<double> load, double w) {
  return loadedLadder(choice, k, load, w).inputImpedance;
}

}  // namespace modeler::testing
