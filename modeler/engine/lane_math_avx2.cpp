#include "modeler/engine/lane_math_avx2.h"

#include <immintrin.h>
#include <sleef.h>

// This file is built for AVX2 and FMA (so that SLEEF's header declares its AVX2 forms and every
// vector passes in registers); it holds only these loops, and no inline function of a header
// that another file might share, so nothing built here runs on a processor without them.

namespace modeler::lanes::avx2 {
namespace {

constexpr std::size_t kLanes = 8;

// The first `count` of eight lanes: a short tail runs as a whole vector, its other lanes neither
// read nor written (they hold 0, and no lane's result depends on another's).
__m256i firstLanes(std::size_t count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)),
                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

__m256 load(const float* x, std::size_t count) {
  if (count == kLanes) return _mm256_loadu_ps(x);
  return _mm256_maskload_ps(x, firstLanes(count));
}

void store(float* out, __m256 v, std::size_t count) {
  if (count == kLanes) return _mm256_storeu_ps(out, v);
  _mm256_maskstore_ps(out, firstLanes(count), v);
}

// SLEEF's sine, cosine and tangent reduce the argument one way while every lane is below 125
// and the other (the long reduction) for all lanes as soon as one is not: a lane's result then
// depends on its neighbours. Where a vector holds both kinds, each kind is computed in a vector
// of its own kind, so that every lane gets what the scalar form gives for it alone.
constexpr float kShortReductionLimit = 125;

template <auto function>
__m256 laneByLane(__m256 x) {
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

template <auto function>
void overVectors(const float* x, float* out, std::size_t n) {
  for (std::size_t i = 0; i < n; i += kLanes) {
    const std::size_t count = n - i < kLanes ? n - i : kLanes;
    store(out + i, function(load(x + i, count)), count);
  }
}

}  // namespace

void atan(const float* x, float* out, std::size_t n) {
  overVectors<Sleef_atanf8_u10avx2>(x, out, n);
}

void atan2(const float* y, const float* x, float* out, std::size_t n) {
  for (std::size_t i = 0; i < n; i += kLanes) {
    const std::size_t count = n - i < kLanes ? n - i : kLanes;
    store(out + i, Sleef_atan2f8_u35avx2(load(y + i, count), load(x + i, count)), count);
  }
}

void tan(const float* x, float* out, std::size_t n) {
  overVectors<laneByLane<Sleef_tanf8_u10avx2>>(x, out, n);
}

void sincos(const float* x, float* sine, float* cosine, std::size_t n) {
  for (std::size_t i = 0; i < n; i += kLanes) {
    const std::size_t count = n - i < kLanes ? n - i : kLanes;
    const __m256 v = load(x + i, count);
    store(sine + i, laneByLane<Sleef_sinf8_u10avx2>(v), count);
    store(cosine + i, laneByLane<Sleef_cosf8_u10avx2>(v), count);
  }
}

void pow(const float* x, const float* y, float* out, std::size_t n) {
  for (std::size_t i = 0; i < n; i += kLanes) {
    const std::size_t count = n - i < kLanes ? n - i : kLanes;
    store(out + i, Sleef_powf8_u10avx2(load(x + i, count), load(y + i, count)), count);
  }
}

}  // namespace modeler::lanes::avx2
