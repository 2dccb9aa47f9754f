// Sine, cosine and power over arrays, each element the bits the C library's float functions give.
//
// The vector code follows the C library's float code (glibc 2.36, sysdeps/ieee754/flt-32:
// s_sincosf.c, s_sincosf.h, sincosf_poly.h; e_powf.c with its log2 and exp2 tables) as its x86-64
// FMA build runs it: every multiply-add that build fuses is a fused multiply-add here, and
// nothing else is fused (this file is compiled with -ffp-contract=off). The library's sinf and
// cosf give the same bits as its sincosf for every float (checked over all 2^32 of them), so one
// evaluation serves both: sine[i] equals std::sin(x[i]) and cosine[i] std::cos(x[i]), whether the
// caller's compiler merges the two calls into sincosf or not.
//
// The constants and the algorithm come from that code, which carries this notice:
//   Copyright (C) 2017-2022 Free Software Foundation, Inc.
//   This file is part of the GNU C Library.
//   The GNU C Library is free software; you can redistribute it and/or modify it under the
//   terms of the GNU Lesser General Public License as published by the Free Software
//   Foundation; either version 2.1 of the License, or (at your option) any later version.

#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "modeler/lane_math.h"

namespace modeler::lanes {
namespace {

constexpr std::size_t kLanes = 8;

// --- sin / cos ---------------------------------------------------------------------------------

// 2/pi scaled by 2^24, so that the quadrant lands in bits 24..31 of the truncated product.
constexpr double kHalfPiInvScaled = 0x1.45F306DC9C883p+23;
constexpr double kHalfPi = 0x1.921FB54442D18p0;
// Cosine and sine polynomials.
constexpr double kC0 = 0x1p0;
constexpr double kC1 = -0x1.ffffffd0c621cp-2;
constexpr double kC2 = 0x1.55553e1068f19p-5;
constexpr double kC3 = -0x1.6c087e89a359dp-10;
constexpr double kC4 = 0x1.99343027bf8c3p-16;
constexpr double kS1 = -0x1.555545995a603p-3;
constexpr double kS2 = 0x1.1107605230bc4p-7;
constexpr double kS3 = -0x1.994eb3774cf24p-13;

// Bit patterns of |x| bounding the lanes' own ground: below 2^-12 sin x = x and cos x = 1;
// from 120 on the library reduces with its large-argument code, which the lanes leave to it.
constexpr std::uint32_t kTinyBits = 0x39800000;   // 0x1p-12f
constexpr std::uint32_t kLargeBits = 0x42f00000;  // 120.0f

struct SinCosHalf {
  __m256d sine;
  __m256d cosine;
};

// Four lanes of the library's single-step reduction and polynomial, in double. For |x| < pi/4 the
// reduction gives quadrant 0 and the argument itself, which is the library's small-argument path.
// The library negates the sine's argument in quadrants 1 and 2 and takes the negated cosine
// polynomial in quadrants 2 and 3; both polynomials are odd or even in what is negated and never
// zero here, so negating their results instead gives the same bits.
[[gnu::always_inline]] inline __attribute__((target("avx2,fma"))) SinCosHalf sinCosHalf(__m128 xf) {
  const __m256d x = _mm256_cvtps_pd(xf);
  const __m256d r = _mm256_mul_pd(x, _mm256_set1_pd(kHalfPiInvScaled));
  __m128i n = _mm256_cvttpd_epi32(r);
  n = _mm_srai_epi32(_mm_add_epi32(n, _mm_set1_epi32(0x800000)), 24);
  const __m256d nd = _mm256_cvtepi32_pd(n);
  const __m256d xr = _mm256_fnmadd_pd(nd, _mm256_set1_pd(kHalfPi), x);

  // Quadrant bits moved to the sign bit: blendv looks at nothing else.
  const __m256i n64 = _mm256_cvtepi32_epi64(n);
  const __m256i signBit = _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ull));
  const __m256d odd = _mm256_castsi256_pd(_mm256_slli_epi64(n64, 63));
  const __m256d cosSign =
      _mm256_castsi256_pd(_mm256_and_si256(_mm256_slli_epi64(n64, 62), signBit));
  const __m256d sinSign = _mm256_castsi256_pd(_mm256_and_si256(
      _mm256_slli_epi64(_mm256_add_epi64(n64, _mm256_set1_epi64x(1)), 62), signBit));

  const __m256d x2 = _mm256_mul_pd(xr, xr);
  const __m256d s1 = _mm256_fmadd_pd(x2, _mm256_set1_pd(kS3), _mm256_set1_pd(kS2));
  const __m256d c2 = _mm256_fmadd_pd(x2, _mm256_set1_pd(kC4), _mm256_set1_pd(kC3));
  const __m256d x3 = _mm256_mul_pd(x2, xr);
  const __m256d x4 = _mm256_mul_pd(x2, x2);
  const __m256d c1 = _mm256_fmadd_pd(x2, _mm256_set1_pd(kC1), _mm256_set1_pd(kC0));
  const __m256d x5 = _mm256_mul_pd(x2, x3);
  const __m256d x6 = _mm256_mul_pd(x2, x4);
  const __m256d s = _mm256_fmadd_pd(x3, _mm256_set1_pd(kS1), xr);
  const __m256d c = _mm256_fmadd_pd(x4, _mm256_set1_pd(kC2), c1);
  const __m256d sinPoly = _mm256_xor_pd(_mm256_fmadd_pd(s1, x5, s), sinSign);
  const __m256d cosPoly = _mm256_xor_pd(_mm256_fmadd_pd(c2, x6, c), cosSign);
  // Odd quadrants swap the two.
  return {_mm256_blendv_pd(sinPoly, cosPoly, odd), _mm256_blendv_pd(cosPoly, sinPoly, odd)};
}

__attribute__((target("avx2,fma"))) void sinCos8(const float* x, float* sine, float* cosine) {
  const __m256 xv = _mm256_loadu_ps(x);
  const __m256i bits = _mm256_castps_si256(xv);
  const __m256i absBits = _mm256_and_si256(bits, _mm256_set1_epi32(0x7fffffff));
  const __m256i tiny = _mm256_cmpgt_epi32(_mm256_set1_epi32(kTinyBits), absBits);
  const __m256i large = _mm256_cmpgt_epi32(absBits, _mm256_set1_epi32(kLargeBits - 1));

  const SinCosHalf lo = sinCosHalf(_mm256_castps256_ps128(xv));
  const SinCosHalf hi = sinCosHalf(_mm256_extractf128_ps(xv, 1));
  __m256 s = _mm256_set_m128(_mm256_cvtpd_ps(hi.sine), _mm256_cvtpd_ps(lo.sine));
  __m256 c = _mm256_set_m128(_mm256_cvtpd_ps(hi.cosine), _mm256_cvtpd_ps(lo.cosine));
  const __m256 tinyMask = _mm256_castsi256_ps(tiny);
  s = _mm256_blendv_ps(s, xv, tinyMask);
  c = _mm256_blendv_ps(c, _mm256_set1_ps(1.0f), tinyMask);

  const int largeLanes = _mm256_movemask_ps(_mm256_castsi256_ps(large));
  if (largeLanes == 0) {
    _mm256_storeu_ps(sine, s);
    _mm256_storeu_ps(cosine, c);
    return;
  }
  alignas(32) float xs[kLanes], ss[kLanes], cs[kLanes];
  _mm256_store_ps(xs, xv);
  _mm256_store_ps(ss, s);
  _mm256_store_ps(cs, c);
  for (std::size_t i = 0; i < kLanes; ++i) {
    if (largeLanes & (1 << i)) {
      ss[i] = std::sin(xs[i]);
      cs[i] = std::cos(xs[i]);
    }
  }
  std::memcpy(sine, ss, sizeof ss);
  std::memcpy(cosine, cs, sizeof cs);
}

// --- pow ---------------------------------------------------------------------------------------

struct Log2Entry {
  double invc, logc;
};
// log2 table: x = 2^k z, z near c in one of 16 subintervals.
alignas(32) constexpr Log2Entry kLog2Table[16] = {
    {0x1.661ec79f8f3bep+0, -0x1.efec65b963019p-2}, {0x1.571ed4aaf883dp+0, -0x1.b0b6832d4fca4p-2},
    {0x1.49539f0f010bp+0, -0x1.7418b0a1fb77bp-2},  {0x1.3c995b0b80385p+0, -0x1.39de91a6dcf7bp-2},
    {0x1.30d190c8864a5p+0, -0x1.01d9bf3f2b631p-2}, {0x1.25e227b0b8eap+0, -0x1.97c1d1b3b7afp-3},
    {0x1.1bb4a4a1a343fp+0, -0x1.2f9e393af3c9fp-3}, {0x1.12358f08ae5bap+0, -0x1.960cbbf788d5cp-4},
    {0x1.0953f419900a7p+0, -0x1.a6f9db6475fcep-5}, {0x1p+0, 0x0p+0},
    {0x1.e608cfd9a47acp-1, 0x1.338ca9f24f53dp-4},  {0x1.ca4b31f026aap-1, 0x1.476a9543891bap-3},
    {0x1.b2036576afce6p-1, 0x1.e840b4ac4e4d2p-3},  {0x1.9c2d163a1aa2dp-1, 0x1.40645f0c6651cp-2},
    {0x1.886e6037841edp-1, 0x1.88e9c2c1b9ff8p-2},  {0x1.767dcf5534862p-1, 0x1.ce0a44eb17bccp-2},
};
constexpr double kA0 = 0x1.27616c9496e0bp-2;
constexpr double kA1 = -0x1.71969a075c67ap-2;
constexpr double kA2 = 0x1.ec70a6ca7baddp-2;
constexpr double kA3 = -0x1.7154748bef6c8p-1;
constexpr double kA4 = 0x1.71547652ab82bp0;
constexpr std::uint32_t kLog2Off = 0x3f330000;

// exp2 table: tab[i] = bits(2^(i/32)) - (i << 47).
alignas(32) constexpr std::uint64_t kExp2Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
constexpr double kExp2Shift = 0x1.8p+52 / 32;
constexpr double kE0 = 0x1.c6af84b912394p-5;
constexpr double kE1 = 0x1.ebfce50fac4f3p-3;
constexpr double kE2 = 0x1.62e42ff0c52d6p-1;
// From |y log2 x| >= 126 on the library checks for overflow and underflow and rounds
// subnormal results its own way: such lanes are left to it.
constexpr double kExp2Limit = 126.0;

// Four lanes of y * log2(x) and 2^that. ix: the bits of positive normal x. Returns the result in
// double and, through far, the lanes whose |y log2 x| the lanes do not handle.
[[gnu::always_inline]] inline __attribute__((target("avx2,fma"))) __m256d powHalf(__m128i ix,
                                                                                  __m128 yf,
                                                                                  __m256d* far) {
  const __m128i tmp = _mm_sub_epi32(ix, _mm_set1_epi32(kLog2Off));
  const __m128i i = _mm_and_si128(_mm_srli_epi32(tmp, 19), _mm_set1_epi32(15));
  const __m128i top = _mm_and_si128(tmp, _mm_set1_epi32(static_cast<int>(0xff800000u)));
  const __m128i iz = _mm_sub_epi32(ix, top);
  const __m128i k = _mm_srai_epi32(top, 23);
  // Table look-ups by plain loads: this machine's gathers cost several times as much.
  alignas(16) std::int32_t at[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(at), i);
  const __m256d invc = _mm256_set_pd(kLog2Table[at[3]].invc, kLog2Table[at[2]].invc,
                                     kLog2Table[at[1]].invc, kLog2Table[at[0]].invc);
  const __m256d logc = _mm256_set_pd(kLog2Table[at[3]].logc, kLog2Table[at[2]].logc,
                                     kLog2Table[at[1]].logc, kLog2Table[at[0]].logc);
  const __m256d z = _mm256_cvtps_pd(_mm_castsi128_ps(iz));

  const __m256d r = _mm256_fmadd_pd(z, invc, _mm256_set1_pd(-1.0));
  const __m256d y0 = _mm256_add_pd(_mm256_cvtepi32_pd(k), logc);
  const __m256d r2 = _mm256_mul_pd(r, r);
  __m256d yp = _mm256_fmadd_pd(r, _mm256_set1_pd(kA0), _mm256_set1_pd(kA1));
  const __m256d p = _mm256_fmadd_pd(r, _mm256_set1_pd(kA2), _mm256_set1_pd(kA3));
  const __m256d r4 = _mm256_mul_pd(r2, r2);
  __m256d q = _mm256_fmadd_pd(r, _mm256_set1_pd(kA4), y0);
  q = _mm256_fmadd_pd(r2, p, q);
  const __m256d logx = _mm256_fmadd_pd(yp, r4, q);

  const __m256d ylogx = _mm256_mul_pd(_mm256_cvtps_pd(yf), logx);
  const __m256d absYlogx = _mm256_andnot_pd(_mm256_set1_pd(-0.0), ylogx);
  *far = _mm256_cmp_pd(absYlogx, _mm256_set1_pd(kExp2Limit), _CMP_GE_OQ);

  // 2^(k/32) * 2^r with |r| <= 1/64.
  const __m256d shift = _mm256_set1_pd(kExp2Shift);
  __m256d kd = _mm256_add_pd(ylogx, shift);
  const __m256i ki = _mm256_castpd_si256(kd);
  kd = _mm256_sub_pd(kd, shift);
  const __m256d rr = _mm256_sub_pd(ylogx, kd);
  alignas(32) std::uint64_t slot[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(slot), ki);
  __m256i t = _mm256_set_epi64x(static_cast<long long>(kExp2Table[slot[3] % 32]),
                                static_cast<long long>(kExp2Table[slot[2] % 32]),
                                static_cast<long long>(kExp2Table[slot[1] % 32]),
                                static_cast<long long>(kExp2Table[slot[0] % 32]));
  t = _mm256_add_epi64(t, _mm256_slli_epi64(ki, 47));
  const __m256d scale = _mm256_castsi256_pd(t);
  const __m256d ze = _mm256_fmadd_pd(rr, _mm256_set1_pd(kE0), _mm256_set1_pd(kE1));
  const __m256d rr2 = _mm256_mul_pd(rr, rr);
  __m256d ye = _mm256_fmadd_pd(rr, _mm256_set1_pd(kE2), _mm256_set1_pd(1.0));
  ye = _mm256_fmadd_pd(ze, rr2, ye);
  return _mm256_mul_pd(ye, scale);
}

// Unsigned a < b on eight 32-bit lanes.
[[gnu::always_inline]] inline __attribute__((target("avx2,fma"))) __m256i lessUnsigned(__m256i a,
                                                                                       __m256i b) {
  const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  return _mm256_cmpgt_epi32(_mm256_xor_si256(b, flip), _mm256_xor_si256(a, flip));
}

__attribute__((target("avx2,fma"))) void pow8(const float* x, const float* y, float* out) {
  const __m256 xv = _mm256_loadu_ps(x);
  const __m256 yv = _mm256_loadu_ps(y);
  const __m256i ix = _mm256_castps_si256(xv);
  const __m256i iy = _mm256_castps_si256(yv);
  // The library's own test for its general path: x positive, normal and finite; y neither zero
  // nor infinite nor NaN.
  const __m256i xGeneral = lessUnsigned(_mm256_sub_epi32(ix, _mm256_set1_epi32(0x00800000)),
                                        _mm256_set1_epi32(0x7f800000 - 0x00800000));
  const __m256i yGeneral =
      lessUnsigned(_mm256_sub_epi32(_mm256_add_epi32(iy, iy), _mm256_set1_epi32(1)),
                   _mm256_set1_epi32(static_cast<int>(2u * 0x7f800000u - 1)));
  const int general = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(xGeneral, yGeneral)));

  // Lanes outside the general path compute on x = 1 so that the arithmetic stays tame.
  const __m256i ixSafe =
      _mm256_blendv_epi8(_mm256_set1_epi32(0x3f800000), ix, _mm256_and_si256(xGeneral, yGeneral));
  __m256d farLo, farHi;
  const __m256d lo = powHalf(_mm256_castsi256_si128(ixSafe), _mm256_castps256_ps128(yv), &farLo);
  const __m256d hi =
      powHalf(_mm256_extracti128_si256(ixSafe, 1), _mm256_extractf128_ps(yv, 1), &farHi);
  const __m256 result = _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo));
  const int far = _mm256_movemask_pd(farLo) | (_mm256_movemask_pd(farHi) << 4);
  const int library = (~general | far) & 0xff;
  if (library == 0) {
    _mm256_storeu_ps(out, result);
    return;
  }
  alignas(32) float xs[kLanes], ys[kLanes], rs[kLanes];
  _mm256_store_ps(xs, xv);
  _mm256_store_ps(ys, yv);
  _mm256_store_ps(rs, result);
  for (std::size_t i = 0; i < kLanes; ++i) {
    if (library & (1 << i)) rs[i] = std::pow(xs[i], ys[i]);
  }
  std::memcpy(out, rs, sizeof rs);
}

}  // namespace

void sincos(const float* x, float* sine, float* cosine, std::size_t n) {
  if (!vectorised()) {
    for (std::size_t i = 0; i < n; ++i) {
      const float v = x[i];
      sine[i] = std::sin(v);
      cosine[i] = std::cos(v);
    }
    return;
  }
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) sinCos8(x + i, sine + i, cosine + i);
  if (i < n) {
    // The tail through a full block, padded with zeros.
    float xs[kLanes] = {}, ss[kLanes], cs[kLanes];
    std::memcpy(xs, x + i, (n - i) * sizeof(float));
    sinCos8(xs, ss, cs);
    std::memcpy(sine + i, ss, (n - i) * sizeof(float));
    std::memcpy(cosine + i, cs, (n - i) * sizeof(float));
  }
}

void pow(const float* x, const float* y, float* out, std::size_t n) {
  if (!vectorised()) {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::pow(x[i], y[i]);
    return;
  }
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) pow8(x + i, y + i, out + i);
  if (i < n) {
    float xs[kLanes] = {}, ys[kLanes] = {}, rs[kLanes];
    std::memcpy(xs, x + i, (n - i) * sizeof(float));
    std::memcpy(ys, y + i, (n - i) * sizeof(float));
    pow8(xs, ys, rs);
    std::memcpy(out + i, rs, (n - i) * sizeof(float));
  }
}

}  // namespace modeler::lanes
