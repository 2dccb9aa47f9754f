#include "modeler/lane_math.h"

#include <immintrin.h>

#include <cstring>

#include "network/float_functions.h"

// SLEEF's AVX2 forms, named here by their symbols: its header declares them only to code built
// for AVX2, and they are chosen at run time instead.
extern "C" __m256 sleefAtan8(__m256) __asm__("Sleef_atanf8_u10avx2");
extern "C" __m256 sleefTan8(__m256) __asm__("Sleef_tanf8_u10avx2");
extern "C" __m256 sleefSin8(__m256) __asm__("Sleef_sinf8_u10avx2");
extern "C" __m256 sleefCos8(__m256) __asm__("Sleef_cosf8_u10avx2");
extern "C" __m256 sleefPow8(__m256, __m256) __asm__("Sleef_powf8_u10avx2");

namespace modeler::lanes {
namespace {

constexpr std::size_t kLanes = 8;

// Eight elements from x[at..at+count), the rest repeated from the last: a short tail runs as a
// whole vector.
__attribute__((target("avx2,fma"))) __m256 load(const float* x, std::size_t count) {
  if (count == kLanes) return _mm256_loadu_ps(x);
  alignas(32) float padded[kLanes];
  for (std::size_t i = 0; i < kLanes; ++i) padded[i] = x[i < count ? i : count - 1];
  return _mm256_load_ps(padded);
}

__attribute__((target("avx2,fma"))) void store(float* out, __m256 v, std::size_t count) {
  if (count == kLanes) return _mm256_storeu_ps(out, v);
  alignas(32) float padded[kLanes];
  _mm256_store_ps(padded, v);
  std::memcpy(out, padded, count * sizeof(float));
}

template <__m256 (*function)(__m256)>
__attribute__((target("avx2,fma"))) void overVectors(const float* x, float* out, std::size_t n) {
  for (std::size_t i = 0; i < n; i += kLanes) {
    const std::size_t count = n - i < kLanes ? n - i : kLanes;
    store(out + i, function(load(x + i, count)), count);
  }
}

// SLEEF's sine, cosine and tangent reduce the argument one way while every lane is below 125
// and the other (the long reduction) for all lanes as soon as one is not: a lane's result then
// depends on its neighbours. Where a vector holds both kinds, each kind is computed in a vector
// of its own kind, so that every lane gets what the scalar form gives for it alone.
constexpr float kShortReductionLimit = 125;

template <__m256 (*function)(__m256)>
__attribute__((target("avx2,fma"))) __m256 laneByLane(__m256 x) {
  const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
  const __m256 shortLanes =
      _mm256_cmp_ps(magnitude, _mm256_set1_ps(kShortReductionLimit), _CMP_LT_OQ);
  const int kinds = _mm256_movemask_ps(shortLanes);
  if (kinds == 0xff || kinds == 0) return function(x);
  const __m256 near = function(_mm256_blendv_ps(_mm256_setzero_ps(), x, shortLanes));
  const __m256 far =
      function(_mm256_blendv_ps(x, _mm256_set1_ps(2 * kShortReductionLimit), shortLanes));
  return _mm256_blendv_ps(far, near, shortLanes);
}

__attribute__((target("avx2,fma"))) void sincosVectors(const float* x, float* sine, float* cosine,
                                                       std::size_t n) {
  for (std::size_t i = 0; i < n; i += kLanes) {
    const std::size_t count = n - i < kLanes ? n - i : kLanes;
    const __m256 v = load(x + i, count);
    store(sine + i, laneByLane<sleefSin8>(v), count);
    store(cosine + i, laneByLane<sleefCos8>(v), count);
  }
}

__attribute__((target("avx2,fma"))) void powVectors(const float* x, const float* y, float* out,
                                                    std::size_t n) {
  for (std::size_t i = 0; i < n; i += kLanes) {
    const std::size_t count = n - i < kLanes ? n - i : kLanes;
    store(out + i, sleefPow8(load(x + i, count), load(y + i, count)), count);
  }
}

}  // namespace

bool vectorised() {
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
  if (vectorised()) return overVectors<sleefAtan8>(x, out, n);
  for (std::size_t i = 0; i < n; ++i) out[i] = network::floats::atan(x[i]);
}

void tan(const float* x, float* out, std::size_t n) {
  if (vectorised()) return overVectors<laneByLane<sleefTan8>>(x, out, n);
  for (std::size_t i = 0; i < n; ++i) out[i] = network::floats::tan(x[i]);
}

void sincos(const float* x, float* sine, float* cosine, std::size_t n) {
  if (vectorised()) return sincosVectors(x, sine, cosine, n);
  for (std::size_t i = 0; i < n; ++i) {
    sine[i] = network::floats::sin(x[i]);
    cosine[i] = network::floats::cos(x[i]);
  }
}

void pow(const float* x, const float* y, float* out, std::size_t n) {
  if (vectorised()) return powVectors(x, y, out, n);
  for (std::size_t i = 0; i < n; ++i) out[i] = network::floats::pow(x[i], y[i]);
}

}  // namespace modeler::lanes
