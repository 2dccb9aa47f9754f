// Reference transfer functions for the designer's tests: V(load) / V(source) of a ladder network
// solved in double from its element impedances, independent of the network polynomial.
#pragma once

#include <cmath>
#include <complex>

#include "network/network_polynomial.h"
#include "tests/network/ladder.h"

namespace ladder {

using Complex = std::complex<double>;

// The transfer function at the complex frequency s.
inline Complex transferAt(int choice, const network::Components& k, Complex s) {
  return network::testing::ladderResponseAt(choice, k, s);
}

// True when component k of the choice's ladder is an inductor.
inline bool isInductor(int choice, int k) {
  for (const auto& e : network::testing::ladderOf(choice))
    if (e.k == k) return e.kind == network::testing::Kind::kL;
  return false;
}

inline Complex transfer(int choice, const network::Components& k, double hz) {
  return transferAt(choice, k, Complex(0, 2 * M_PI * hz));
}

// n frequencies spread evenly on a log scale from `low` to `high`, both included.
template <class F>
void forEachFrequency(double low, double high, int n, F f) {
  for (int i = 0; i < n; ++i) f(low * std::pow(high / low, static_cast<double>(i) / (n - 1)));
}

inline double db(double magnitude) {
  return 20 * std::log10(magnitude);
}

}  // namespace ladder
