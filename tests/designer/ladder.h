// Reference transfer functions for the designer's tests: V(load) / V(source) of a ladder network
// solved in double from its element impedances, independent of the network polynomial.
#pragma once

#include <cmath>
#include <complex>
#include <string_view>

#include "network/network_polynomial.h"

namespace ladder {

using Complex = std::complex<double>;

// Elements from the source to the load: 's' series or 'p' shunt, 'L' or 'C', component index.
inline std::string_view elementsOf(int choice) {
  switch (choice) {
    case 2:
      return "sL1";
    case 3:
      return "sC1";
    case 4:
      return "sL2 sC1";
    case 5:
      return "sL2 pC1";
    case 6:
      return "sC2 pL1";
    case 7:
      return "sC4 pL3 sL2 pC1";
    case 8:
      return "sL3 pC2 sL1";
    case 9:
      return "sC3 pL2 sC1";
    case 10:
      return "sL6 pC5 sL4 sC3 pL2 sC1";
    case 11:
      return "sL4 pC3 sL2 pC1";
    case 12:
      return "sC4 pL3 sC2 pL1";
    case 13:
      return "sC8 pL7 sC6 pL5 sL4 pC3 sL2 pC1";
    default:
      return "";
  }
}

// The transfer function at the complex frequency s, walking from the load back to the source.
inline Complex transferAt(int choice, const network::Components& k, Complex s) {
  const std::string_view elements = elementsOf(choice);
  Complex v = 1;
  Complex i = 1.0 / static_cast<double>(k[0]);
  for (std::size_t end = elements.size(); end > 0;) {
    std::size_t start = elements.rfind(' ', end - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    const std::string_view e = elements.substr(start, end - start);
    const double value = k[e[2] - '0'];
    const Complex z = e[1] == 'L' ? s * value : 1.0 / (s * value);
    if (e[0] == 's')
      v += i * z;
    else
      i += v / z;
    end = start == 0 ? 0 : start - 1;
  }
  return 1.0 / v;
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
