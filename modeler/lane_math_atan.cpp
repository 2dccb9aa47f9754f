// atan and tan over arrays: the C library's float atanf and tanf (glibc 2.36, x86_64, built for
// the baseline processor, so without fused operations) done eight lanes at a time with the same
// operations in the same order. Each branch of the scalar code is computed for every lane and the
// lanes take the variant their branch would have chosen. Lanes the vector code does not follow
// (NaN, infinities, tan arguments of 120 and above, and the rare tan arguments within 2^-13 of an
// odd multiple of pi/2, which would cost two more divisions) are done by the library's own
// function.
//
// The algorithms are fdlibm's float code as the C library carries it (s_atanf.c, s_tanf.c,
// k_tanf.c), with tan's range reduction from the library's float sine and cosine (s_sincosf.h):
//
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
//   Developed at SunPro, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this
//   software is freely granted, provided that this notice
//   is preserved.
//
// The reduction (reduce_fast) is Copyright (C) 2018-2022 Free Software Foundation, Inc., part of
// the GNU C Library, under the GNU Lesser General Public License 2.1 or later.

#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "modeler/lane_math.h"

namespace modeler::lanes {
namespace {

constexpr float bits(std::uint32_t pattern) {
  return std::bit_cast<float>(pattern);
}

// atanf's tables: atan(0.5), atan(1), atan(1.5), atan(inf) in high and low parts, and the
// polynomial.
constexpr float kAtanHi[4] = {bits(0x3eed6338), bits(0x3f490fda), bits(0x3f7b985e),
                              bits(0x3fc90fda)};
constexpr float kAtanLo[4] = {bits(0x31ac3769), bits(0x33222168), bits(0x33140fb4),
                              bits(0x33a22168)};
constexpr float kAtanPoly[11] = {
    bits(0x3eaaaaab), bits(0xbe4ccccd), bits(0x3e124925), bits(0xbde38e38),
    bits(0x3dba2e6e), bits(0xbd9d8795), bits(0x3d886b35), bits(0xbd6ef16b),
    bits(0x3d4bda59), bits(0xbd15a221), bits(0x3c8569d7),
};

// __kernel_tanf's constants.
constexpr float kPio4 = bits(0x3f490fda);
constexpr float kPio4Lo = bits(0x33222168);
constexpr float kTanPoly[13] = {
    bits(0x3eaaaaab), bits(0x3e088889), bits(0x3d5d0dd1), bits(0x3cb327a4), bits(0x3c11371f),
    bits(0x3b6b6916), bits(0x3abede48), bits(0x3a1a26c8), bits(0x398137b9), bits(0x38a3f445),
    bits(0x3895c07a), bits(0xb79bae5f), bits(0x37d95384),
};

// reduce_fast's 2/pi (scaled by 2^24: the quadrant ends up in bits 24..31 of the truncated
// product) and pi/2, from the library's sine and cosine table.
constexpr double kHalfPiInverse = 0x1.45F306DC9C883p+23;
constexpr double kHalfPi = 0x1.921FB54442D18p0;

using Kernel = __m256 (*)(__m256 x, __m256* fallback);

// Runs kernel over x eight at a time (a short tail through a padded block), then gives every lane
// the kernel marks to the library's function. The input is held apart from out, which may be x.
template <Kernel kernel, float (*library)(float)>
__attribute__((target("avx2,fma"))) void overLanes(const float* x, float* out, std::size_t n) {
  for (std::size_t i = 0; i < n; i += 8) {
    std::size_t count = n - i < 8 ? n - i : 8;
    alignas(32) float input[8] = {};
    __m256 in;
    if (count == 8) {
      in = _mm256_loadu_ps(x + i);
    } else {
      std::memcpy(input, x + i, count * sizeof(float));
      in = _mm256_load_ps(input);
    }
    __m256 fallback;
    __m256 value = kernel(in, &fallback);
    // The padding lanes are never written out: their marks do not count.
    unsigned lanes = static_cast<unsigned>(_mm256_movemask_ps(fallback)) & ((1u << count) - 1);
    if (count == 8 && lanes == 0) {
      _mm256_storeu_ps(out + i, value);
      continue;
    }
    alignas(32) float result[8];
    _mm256_store_ps(result, value);
    _mm256_store_ps(input, in);
    while (lanes != 0) {
      int lane = std::countr_zero(lanes);
      result[lane] = library(input[lane]);
      lanes &= lanes - 1;
    }
    std::memcpy(out + i, result, count * sizeof(float));
  }
}

__attribute__((target("avx2,fma"))) inline __m256 lanesOf(std::uint32_t pattern) {
  return _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(pattern)));
}

__attribute__((target("avx2,fma"))) inline __m256 select(__m256 mask, __m256 yes, __m256 no) {
  return _mm256_blendv_ps(no, yes, mask);
}

__attribute__((target("avx2,fma"))) inline __m256 atanTerm(int k) {
  return _mm256_set1_ps(kAtanPoly[k]);
}

__attribute__((target("avx2,fma"))) inline __m256 tanTerm(int k) {
  return _mm256_set1_ps(kTanPoly[k]);
}

// Unsigned-style comparisons of bit patterns that are below 2^31 (sign cleared): a > b.
__attribute__((target("avx2,fma"))) inline __m256 above(__m256i a, std::int32_t b) {
  return _mm256_castsi256_ps(_mm256_cmpgt_epi32(a, _mm256_set1_epi32(b)));
}

__attribute__((target("avx2,fma"))) __m256 atanLanes(__m256 x, __m256* fallback) {
  const __m256 sign = lanesOf(0x80000000);
  const __m256 one = _mm256_set1_ps(1.0f);
  __m256i ix = _mm256_castps_si256(_mm256_andnot_ps(sign, x));
  __m256 negative = _mm256_castsi256_ps(_mm256_srai_epi32(_mm256_castps_si256(x), 31));
  *fallback = above(ix, 0x7f800000);

  // |x| >= 2^25: atan(inf) for the sign.
  __m256 huge = above(ix, 0x4bffffff);
  float limit = kAtanHi[3] + kAtanLo[3];
  __m256 limitResult = select(negative, _mm256_set1_ps(-limit), _mm256_set1_ps(limit));
  // |x| < 2^-29: x itself.
  __m256 tiny = _mm256_xor_ps(above(ix, 0x30ffffff), lanesOf(0xffffffff));
  // |x| < 0.4375: no reduction (id -1).
  __m256 unreduced = _mm256_xor_ps(above(ix, 0x3edfffff), lanesOf(0xffffffff));

  // id 0..3 by |x|: 7/16, 11/16, 19/16, 39/16 bounds; each a quotient of its own.
  __m256 ax = _mm256_andnot_ps(sign, x);
  __m256i id = _mm256_setzero_si256();
  id = _mm256_sub_epi32(id, _mm256_castps_si256(above(ix, 0x3f2fffff)));
  id = _mm256_sub_epi32(id, _mm256_castps_si256(above(ix, 0x3f97ffff)));
  id = _mm256_sub_epi32(id, _mm256_castps_si256(above(ix, 0x401bffff)));
  __m256 id1 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(id, _mm256_set1_epi32(1)));
  __m256 id2 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(id, _mm256_set1_epi32(2)));
  __m256 id3 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(id, _mm256_set1_epi32(3)));
  const __m256 two = _mm256_set1_ps(2.0f);
  const __m256 threeHalves = _mm256_set1_ps(1.5f);
  __m256 numerator = _mm256_sub_ps(_mm256_add_ps(ax, ax), one);
  __m256 denominator = _mm256_add_ps(two, ax);
  numerator = select(id1, _mm256_sub_ps(ax, one), numerator);
  denominator = select(id1, _mm256_add_ps(ax, one), denominator);
  numerator = select(id2, _mm256_sub_ps(ax, threeHalves), numerator);
  denominator = select(id2, _mm256_add_ps(one, _mm256_mul_ps(threeHalves, ax)), denominator);
  numerator = select(id3, _mm256_set1_ps(-1.0f), numerator);
  denominator = select(id3, ax, denominator);
  __m256 reduced = select(unreduced, x, _mm256_div_ps(numerator, denominator));

  __m256 z = _mm256_mul_ps(reduced, reduced);
  __m256 w = _mm256_mul_ps(z, z);
  __m256 s1 = _mm256_add_ps(atanTerm(8), _mm256_mul_ps(w, atanTerm(10)));
  s1 = _mm256_add_ps(atanTerm(6), _mm256_mul_ps(w, s1));
  s1 = _mm256_add_ps(atanTerm(4), _mm256_mul_ps(w, s1));
  s1 = _mm256_add_ps(atanTerm(2), _mm256_mul_ps(w, s1));
  s1 = _mm256_add_ps(atanTerm(0), _mm256_mul_ps(w, s1));
  s1 = _mm256_mul_ps(z, s1);
  __m256 s2 = _mm256_add_ps(atanTerm(7), _mm256_mul_ps(w, atanTerm(9)));
  s2 = _mm256_add_ps(atanTerm(5), _mm256_mul_ps(w, s2));
  s2 = _mm256_add_ps(atanTerm(3), _mm256_mul_ps(w, s2));
  s2 = _mm256_add_ps(atanTerm(1), _mm256_mul_ps(w, s2));
  s2 = _mm256_mul_ps(w, s2);
  __m256 product = _mm256_mul_ps(reduced, _mm256_add_ps(s1, s2));

  __m256 small = _mm256_sub_ps(reduced, product);
  __m256 hi = _mm256_permutevar8x32_ps(
      _mm256_setr_ps(kAtanHi[0], kAtanHi[1], kAtanHi[2], kAtanHi[3], 0, 0, 0, 0), id);
  __m256 lo = _mm256_permutevar8x32_ps(
      _mm256_setr_ps(kAtanLo[0], kAtanLo[1], kAtanLo[2], kAtanLo[3], 0, 0, 0, 0), id);
  __m256 shifted = _mm256_sub_ps(hi, _mm256_sub_ps(_mm256_sub_ps(product, lo), reduced));
  shifted = _mm256_xor_ps(shifted, _mm256_and_ps(negative, sign));

  __m256 result = select(unreduced, small, shifted);
  result = select(tiny, x, result);
  return select(huge, limitResult, result);
}

// __kernel_tanf(x, y, iy) for eight lanes; oddQuadrant holds the lanes where iy is -1. The rare
// tiny arguments of odd quadrants, which cost divisions of their own, are marked for the library.
__attribute__((target("avx2,fma"))) __m256 tanKernel(__m256 x, __m256 y, __m256 oddQuadrant,
                                                     __m256* library) {
  const __m256 sign = lanesOf(0x80000000);
  const __m256 one = _mm256_set1_ps(1.0f);
  __m256i ix = _mm256_castps_si256(_mm256_andnot_ps(sign, x));
  __m256 negative = _mm256_castsi256_ps(_mm256_srai_epi32(_mm256_castps_si256(x), 31));
  __m256 iy = select(oddQuadrant, _mm256_set1_ps(-1.0f), one);
  // 1 - ((hx >> 30) & 2): the sign of x as a factor.
  __m256 signFactor = select(negative, _mm256_set1_ps(-1.0f), one);

  // |x| < 2^-13: x itself (in odd quadrants -1/x, left to the library).
  __m256 tiny = _mm256_xor_ps(above(ix, 0x38ffffff), lanesOf(0xffffffff));
  *library = _mm256_and_ps(tiny, oddQuadrant);

  // |x| >= 0.6744: tan(pi/4 - |x|) instead.
  __m256 big = above(ix, 0x3f2ca13f);
  __m256 flip = _mm256_and_ps(negative, sign);
  __m256 bx = _mm256_xor_ps(x, flip);
  __m256 by = _mm256_xor_ps(y, flip);
  bx = _mm256_add_ps(_mm256_sub_ps(_mm256_set1_ps(kPio4), bx),
                     _mm256_sub_ps(_mm256_set1_ps(kPio4Lo), by));
  __m256 near = _mm256_cmp_ps(_mm256_andnot_ps(sign, bx), _mm256_set1_ps(0x1p-13f), _CMP_LT_OQ);
  __m256 nearResult = _mm256_mul_ps(_mm256_mul_ps(signFactor, iy),
                                    _mm256_sub_ps(one, _mm256_mul_ps(_mm256_add_ps(iy, iy), bx)));
  x = select(big, bx, x);
  y = select(big, _mm256_setzero_ps(), y);

  __m256 z = _mm256_mul_ps(x, x);
  __m256 w = _mm256_mul_ps(z, z);
  __m256 r = _mm256_add_ps(tanTerm(9), _mm256_mul_ps(w, tanTerm(11)));
  r = _mm256_add_ps(tanTerm(7), _mm256_mul_ps(w, r));
  r = _mm256_add_ps(tanTerm(5), _mm256_mul_ps(w, r));
  r = _mm256_add_ps(tanTerm(3), _mm256_mul_ps(w, r));
  r = _mm256_add_ps(tanTerm(1), _mm256_mul_ps(w, r));
  __m256 v = _mm256_add_ps(tanTerm(10), _mm256_mul_ps(w, tanTerm(12)));
  v = _mm256_add_ps(tanTerm(8), _mm256_mul_ps(w, v));
  v = _mm256_add_ps(tanTerm(6), _mm256_mul_ps(w, v));
  v = _mm256_add_ps(tanTerm(4), _mm256_mul_ps(w, v));
  v = _mm256_add_ps(tanTerm(2), _mm256_mul_ps(w, v));
  v = _mm256_mul_ps(z, v);
  __m256 s = _mm256_mul_ps(z, x);
  r = _mm256_add_ps(y, _mm256_mul_ps(z, _mm256_add_ps(_mm256_mul_ps(s, _mm256_add_ps(r, v)), y)));
  r = _mm256_add_ps(r, _mm256_mul_ps(tanTerm(0), s));
  w = _mm256_add_ps(x, r);

  // The one division a lane needs: w*w/(w+iy) for big lanes, -1/w otherwise.
  __m256 quotient = _mm256_div_ps(select(big, _mm256_mul_ps(w, w), _mm256_set1_ps(-1.0f)),
                                  select(big, _mm256_add_ps(w, iy), w));

  // Big lanes: iy - 2*(x - (w*w/(w+iy) - r)), signed as x was.
  __m256 bigResult = _mm256_sub_ps(x, _mm256_sub_ps(quotient, r));
  bigResult =
      _mm256_mul_ps(signFactor, _mm256_sub_ps(iy, _mm256_mul_ps(_mm256_set1_ps(2.0f), bigResult)));

  // Odd quadrants: -1/(x+r) with the split that keeps it accurate.
  const __m256 split = lanesOf(0xfffff000);
  __m256 zh = _mm256_and_ps(w, split);
  __m256 vl = _mm256_sub_ps(r, _mm256_sub_ps(zh, x));
  __m256 a = quotient;
  __m256 t = _mm256_and_ps(a, split);
  __m256 sh = _mm256_add_ps(one, _mm256_mul_ps(t, zh));
  __m256 oddResult = _mm256_add_ps(t, _mm256_mul_ps(a, _mm256_add_ps(sh, _mm256_mul_ps(t, vl))));

  __m256 result = select(oddQuadrant, oddResult, w);
  result = select(big, select(near, nearResult, bigResult), result);
  return select(tiny, x, result);
}

// tanf's reduction for |x| < 120 on four lanes in double: the quadrant from the truncated scaled
// product, and the remainder as a float pair.
__attribute__((target("avx2,fma"))) void reduceFast(__m128 x, __m128* high, __m128* low,
                                                    __m128i* quadrant) {
  __m256d dx = _mm256_cvtps_pd(x);
  __m128i n = _mm256_cvttpd_epi32(_mm256_mul_pd(dx, _mm256_set1_pd(kHalfPiInverse)));
  n = _mm_srai_epi32(_mm_add_epi32(n, _mm_set1_epi32(0x800000)), 24);
  dx = _mm256_sub_pd(dx, _mm256_mul_pd(_mm256_cvtepi32_pd(n), _mm256_set1_pd(kHalfPi)));
  *high = _mm256_cvtpd_ps(dx);
  *low = _mm256_cvtpd_ps(_mm256_sub_pd(dx, _mm256_cvtps_pd(*high)));
  *quadrant = n;
}

__attribute__((target("avx2,fma"))) __m256 tanLanes(__m256 x, __m256* fallback) {
  const __m256 sign = lanesOf(0x80000000);
  __m256i ix = _mm256_castps_si256(_mm256_andnot_ps(sign, x));
  // Infinities, NaN and |x| >= 120 (which the library reduces with its long table).
  *fallback = above(ix, 0x42efffff);
  __m256 reduce = above(ix, 0x3f490fda);

  __m128 highLow, highHigh, lowLow, lowHigh;
  __m128i quadrantLow, quadrantHigh;
  reduceFast(_mm256_castps256_ps128(x), &highLow, &lowLow, &quadrantLow);
  reduceFast(_mm256_extractf128_ps(x, 1), &highHigh, &lowHigh, &quadrantHigh);
  __m256 high = _mm256_set_m128(highHigh, highLow);
  __m256 low = _mm256_set_m128(lowHigh, lowLow);
  __m256i quadrant = _mm256_set_m128i(quadrantHigh, quadrantLow);
  __m256 odd = _mm256_castsi256_ps(
      _mm256_cmpeq_epi32(_mm256_and_si256(quadrant, _mm256_set1_epi32(1)), _mm256_set1_epi32(1)));

  __m256 kx = select(reduce, high, x);
  __m256 ky = select(reduce, low, _mm256_setzero_ps());
  __m256 kodd = _mm256_and_ps(reduce, odd);
  __m256 library;
  __m256 result = tanKernel(kx, ky, kodd, &library);
  *fallback = _mm256_or_ps(*fallback, library);
  return result;
}

float libraryAtan(float x) {
  return std::atan(x);
}
float libraryTan(float x) {
  return std::tan(x);
}

}  // namespace

void atan(const float* x, float* out, std::size_t n) {
  if (!vectorised()) {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::atan(x[i]);
    return;
  }
  overLanes<atanLanes, libraryAtan>(x, out, n);
}

void tan(const float* x, float* out, std::size_t n) {
  if (!vectorised()) {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::tan(x[i]);
    return;
  }
  overLanes<tanLanes, libraryTan>(x, out, n);
}

}  // namespace modeler::lanes
