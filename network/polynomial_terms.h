// Re and Im of P(jw) for P(s) = c0 + c1 s + ... + cd s^d, as the network's evaluation and the
// modeler's whole-grid evaluation both form them, so that the two agree to the bit.
#pragma once

#include <algorithm>
#include <array>
#include <type_traits>

namespace network {

// Each term c(i) * w^i is formed by multiplying c(i) by w i times rather than from w^i itself:
// w^8 overflows a float above about 10 kHz although the term it belongs to is an ordinary
// number. The terms are added in rising order. The degree is a template argument so that the
// terms' independent chains unroll (and, over many w, vectorise).
template <int Degree>
[[gnu::always_inline]] inline void polynomialTerms(const std::array<float, 11>& c, float w,
                                                   float& re, float& im) {
  float r = 0, j = 0;
#pragma GCC unroll 11
  for (int i = 0; i <= Degree; ++i) {
    float term = c[i];
#pragma GCC unroll 11
    for (int m = 0; m < i; ++m) term *= w;
    if (i % 4 == 0) r += term;
    if (i % 4 == 1) j += term;
    if (i % 4 == 2) r -= term;
    if (i % 4 == 3) j -= term;
  }
  re = r;
  im = j;
}

// Calls visit(std::integral_constant<int, D>{}) with D the degree held to 0..10, or -1 for a
// negative degree (no polynomial: Re and Im are 0).
template <typename Visit>
[[gnu::always_inline]] inline void withDegree(int degree, Visit&& visit) {
  switch (degree < 0 ? -1 : std::min(degree, 10)) {
    case 0:
      return visit(std::integral_constant<int, 0>{});
    case 1:
      return visit(std::integral_constant<int, 1>{});
    case 2:
      return visit(std::integral_constant<int, 2>{});
    case 3:
      return visit(std::integral_constant<int, 3>{});
    case 4:
      return visit(std::integral_constant<int, 4>{});
    case 5:
      return visit(std::integral_constant<int, 5>{});
    case 6:
      return visit(std::integral_constant<int, 6>{});
    case 7:
      return visit(std::integral_constant<int, 7>{});
    case 8:
      return visit(std::integral_constant<int, 8>{});
    case 9:
      return visit(std::integral_constant<int, 9>{});
    case 10:
      return visit(std::integral_constant<int, 10>{});
    default:
      return visit(std::integral_constant<int, -1>{});
  }
}

}  // namespace network
