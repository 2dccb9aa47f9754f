/*
 * Gives array forms of the float functions, sending each call either to the AVX2 loops or to a
 * scalar loop with the same results. vectorised() makes that choice once per process, so all calls
 * take the same path.
 */
#include "modeler/engine/lane_math.h"

#include "modeler/engine/lane_math_avx2.h"
#include "network/float_functions.h"

namespace modeler::lanes {

bool vectorised() {
  // A static local is initialised once, even when several threads call first; later calls only
  // read the answer.
  static const bool answer = [] {
#if defined(__x86_64__)
    __builtin_cpu_init();
    // The AVX2 forms fuse multiply-adds; the scalar forms they match are then the fused ones.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
           network::floats::fused();
#else
    return false;
#endif
  }();
  return answer;
}

void atan(const float* x, float* out, std::size_t n) {
  if (vectorised()) return avx2::atan(x, out, n);
  for (std::size_t i = 0; i < n; ++i) out[i] = network::floats::atan(x[i]);
}

void atan2(const float* y, const float* x, float* out, std::size_t n) {
  if (vectorised()) return avx2::atan2(y, x, out, n);
  for (std::size_t i = 0; i < n; ++i) out[i] = network::floats::atan2(y[i], x[i]);
}

void tan(const float* x, float* out, std::size_t n) {
  if (vectorised()) return avx2::tan(x, out, n);
  for (std::size_t i = 0; i < n; ++i) out[i] = network::floats::tan(x[i]);
}

// sine must not be the same array as x: the scalar loop writes sine[i] before it reads x[i] again
// for the cosine.
void sincos(const float* x, float* sine, float* cosine, std::size_t n) {
  if (vectorised()) return avx2::sincos(x, sine, cosine, n);
  for (std::size_t i = 0; i < n; ++i) {
    sine[i] = network::floats::sin(x[i]);
    cosine[i] = network::floats::cos(x[i]);
  }
}

void pow(const float* x, const float* y, float* out, std::size_t n) {
  if (vectorised()) return avx2::pow(x, y, out, n);
  for (std::size_t i = 0; i < n; ++i) out[i] = network::floats::pow(x[i], y[i]);
}

}  // namespace modeler::lanes
