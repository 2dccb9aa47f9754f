#include "modeler/engine/response_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "modeler/engine/engine_arithmetic.h"
#include "modeler/engine/lane_math.h"
#include "modeler/engine/phase_signs.h"
#include "network/float_functions.h"
#include "network/polynomial_terms.h"

// Each stage is a loop over a block of frequencies with the branches of the one-frequency code
// turned into selects, so the compiler vectorises it; the operations and their order are those
// of response_engine.cpp and system_response.cpp. A frequency that takes one of their rare paths
// (a product through logarithms, squares out of range, a sum that overflows) is marked and
// evaluated by the one-frequency code instead.

// Each block's arrays are filled up to n before they are read; gcc cannot see that through the
// lane calls. And `|` and `&` on conditions are meant: no branches in the loops.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wbitwise-instead-of-logical"
#else
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace modeler {
namespace {

using namespace engine;

constexpr std::size_t kBlock = 128;
constexpr float kFloatMax = std::numeric_limits<float>::max();

using Block = std::array<float, kBlock>;
using Marks = std::array<int, kBlock>;

constexpr std::size_t kLanes = 8;  // the widest build's floats per register

// Copies values[0..n) into `block` and repeats the last value up to a whole number of lanes, so
// that every loop of a block runs whole vectors and no scalar remainder; answers that size.
std::size_t padInto(Block& block, const float* values, std::size_t n) {
  std::copy_n(values, n, block.begin());
  const std::size_t size = (n + kLanes - 1) / kLanes * kLanes;
  std::fill(block.begin() + n, block.begin() + size, values[n - 1]);
  return size;
}

bool finite(float v) {
  return std::fabs(v) <= kFloatMax;
}

// Whether any of marks[0..n) is set, in one pass that vectorises: the rare paths' scalar loops
// then run only for a block that needs them.
[[gnu::always_inline]] inline bool anyMarked(const int* marks, std::size_t n) {
  int any = 0;
  for (std::size_t i = 0; i < n; ++i) any |= marks[i];
  return any != 0;
}

// Re and Im of P(jw) by Horner's rule in -w^2, its even and odd terms apart: a few multiplies
// where networkStage's form takes one per power. Each partial sum is below the largest term, so
// it stays a float wherever the terms do.
template <int Degree>
[[gnu::always_inline]] inline void hornerTerms(const std::array<float, 11>& c, float w, float& re,
                                               float& im) {
  const float x = -(w * w);
  constexpr int topEven = Degree - Degree % 2;
  constexpr int topOdd = Degree % 2 == 1 ? Degree : Degree - 1;
  float r = c[topEven];
#pragma GCC unroll 6
  for (int i = topEven - 2; i >= 0; i -= 2) r = r * x + c[i];
  float j = 0;
  if constexpr (topOdd >= 1) {
    j = c[topOdd];
#pragma GCC unroll 6
    for (int i = topOdd - 2; i >= 1; i -= 2) j = j * x + c[i];
    j *= w;
  }
  re = r;
  im = j;
}

// Re and Im of P(jw) at each w: as the network's own evaluation forms them, or (kHorner) by
// Horner's rule.
template <bool kHorner = false>
[[gnu::always_inline]] inline void polynomialBlock(const std::array<float, 11>& c, int degree,
                                                   const float* w, std::size_t n, float* re,
                                                   float* im) {
  network::withDegree(
      degree, [&](auto d) __attribute__((always_inline)) {
        for (std::size_t i = 0; i < n; ++i) {
          re[i] = 0, im[i] = 0;
          if constexpr (d.value >= 0 && kHorner) hornerTerms<d.value>(c, w[i], re[i], im[i]);
          if constexpr (d.value >= 0 && !kHorner)
            network::polynomialTerms<d.value>(c, w[i], re[i], im[i]);
        }
      });
}

// What a driver's response takes from the frequency alone over one block, worked out once: the
// network's angular frequency and its power of s, each corner's divisor and angle, the step's
// factor and angles, the depth's delay, and the frequencies that take the slow path whatever
// the network. Only the network depends on the parts, so a sweep over part values keeps these.
struct FrequencyStages {
  Block w, sPower;
  Block lowDivisor, lowAngle;
  Block highDivisor, highAngle;
  Block stepScale, stepZero, stepPole;
  Block delay;
  Marks lowNear, highNear, delayFinite, slow;
};

[[gnu::always_inline]] inline void prepareNetworkStage(const DriverParams& d, const float* f,
                                                       std::size_t n, FrequencyStages& s) {
  for (std::size_t i = 0; i < n; ++i) s.w[i] = kTwoPi * f[i];
  if (d.crossoverChoice == 0) return;
  const float k = static_cast<float>(d.polynomial.sPower);
  if (k == 0) {
    std::fill_n(s.sPower.begin(), n, 1.0f);  // pow(x, 0) is 1 for every x, NaN too
  } else {
    Block exponent;
    std::fill_n(exponent.begin(), n, k);
    lanes::pow(s.w.data(), exponent.data(), s.sPower.data(), n);
  }
}

[[gnu::always_inline]] inline void prepareLowCorner(const DriverParams& d, const float* f,
                                                    std::size_t n, FrequencyStages& s) {
  const float fc = d.lowCornerHz;
  const float z = d.lowDamping;
  Block arg;
  for (std::size_t i = 0; i < n; ++i) {
    const float x = f[i] / fc;
    const float a = 1 - x * x;
    const float b = 2 * z / fc * f[i];
    const float root = std::sqrt(a * a + b * b);
    s.slow[i] |= !(finite(root) & (root > 1E-18f));
    s.lowDivisor[i] = divisor(root);
    s.lowNear[i] = nearZero(a);
    arg[i] = s.lowNear[i] ? 0.0f : 2 * z * f[i] / (fc * a);
  }
  lanes::atan(arg.data(), s.lowAngle.data(), n);
}

[[gnu::always_inline]] inline void prepareHighCorner(const DriverParams& d, const float* f,
                                                     std::size_t n, FrequencyStages& s) {
  const float fh = d.highCornerHz;
  const float zh = d.highDamping;
  const int order = d.highRolloffOrder;
  const float nf = static_cast<float>(order);
  Block base, exponent, power, arg, angle;
  std::fill_n(exponent.begin(), n, order / 4.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const float x = f[i] / fh;
    const float a = 1 - x * x;
    const float b = 2 * zh / fh * f[i];
    base[i] = a * a + b * b;
    s.highNear[i] = nearZero(a);
    arg[i] = s.highNear[i] ? 0.0f : 2 * zh * f[i] / (fh * a);
  }
  // The usual 4th-order rolloff raises to the power 1, where pow gives x itself for every
  // float x >= 0 (checked for all of them); the squares are never below 0.
  if (order == 4)
    std::copy_n(base.begin(), n, power.begin());
  else
    lanes::pow(base.data(), exponent.data(), power.data(), n);
  lanes::atan(arg.data(), angle.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    const float pw = power[i];
    // Squares out of range: the root first, then the power of it, on the slow path.
    s.slow[i] |= !finite(pw) | (pw == 0);
    s.highDivisor[i] = order > 0 ? divisor(pw) : pw;
    s.highAngle[i] = nf * angle[i] / 2;
  }
}

[[gnu::always_inline]] inline void prepareStep(const DriverParams& d, const DriverConstants& c,
                                               const float* f, std::size_t n, FrequencyStages& s) {
  const float fs = d.stepFrequencyHz;
  const float power = c.stepPower;
  const float pole = c.stepPole;
  Block zeroArg, poleArg;
  for (std::size_t i = 0; i < n; ++i) {
    const float top = fs * fs + 36 * f[i] * f[i];
    s.stepScale[i] = std::sqrt(top / (fs * fs + 36 * f[i] * f[i] / power));
    poleArg[i] = pole == 0 ? 0.0f : kStepShape / pole * f[i];
    zeroArg[i] = kStepShape / fs * f[i];
  }
  lanes::atan(zeroArg.data(), s.stepZero.data(), n);
  if (pole == 0)
    std::fill_n(s.stepPole.begin(), n, std::copysign(kHalfPi, fs));
  else
    lanes::atan(poleArg.data(), s.stepPole.data(), n);
}

// Built twice, for the baseline processor and for AVX2 (twice as many lanes), with every stage
// inlined (so that it too is built twice); the same operations either way, as nothing is
// contracted in this file.
[[gnu::target_clones("avx2", "default")]] void prepareBlock(const DriverParams& d,
                                                            const DriverConstants& c,
                                                            const float* f, std::size_t n,
                                                            FrequencyStages& s) {
  for (std::size_t i = 0; i < n; ++i) s.slow[i] = !(f[i] > 0) | !finite(f[i]);
  prepareNetworkStage(d, f, n, s);
  if (d.lowCornerHz != 0) prepareLowCorner(d, f, n, s);
  if (d.highCornerHz != 0) prepareHighCorner(d, f, n, s);
  if (d.stepFrequencyHz != 0) prepareStep(d, c, f, n, s);
  const float depth = d.depthInches;
  for (std::size_t i = 0; i < n; ++i) {
    s.delay[i] = depth * kTwoPi * f[i] / kSpeedOfSound;
    // A delay too long for a float is a whole number of turns: it adds nothing.
    s.delayFinite[i] = finite(s.delay[i]);
  }
}

// Stage 1: sensitivity and network. Leaves m, p and marks the frequencies for the slow path.
[[gnu::always_inline]] inline void networkStage(const DriverParams& d,
                                                const network::NetworkPolynomial& net,
                                                const DriverConstants& c, const FrequencyStages& s,
                                                std::size_t n, float* m, float* p, int* slow) {
  if (d.crossoverChoice == 0) {
    const float level = bounded(c.level);
    for (std::size_t i = 0; i < n; ++i) m[i] = level, p[i] = 0;
    return;
  }
  const float* w = s.w.data();
  Block reA, imA, reB, imB, arg, angle;
  polynomialBlock(net.numeratorCoeffs, net.numeratorDegree, w, n, reA.data(), imA.data());
  polynomialBlock(net.denominatorCoeffs, net.denominatorDegree, w, n, reB.data(), imB.data());
  Block re, im, magnitude;
  Marks silent, vertical;
  for (std::size_t i = 0; i < n; ++i) {
    const float scale = std::max(std::fabs(reB[i]), std::fabs(imB[i]));
    silent[i] = !(scale > 0) | !finite(scale);
    const float rb = reB[i] / scale;
    const float ib = imB[i] / scale;
    const float dd = rb * rb + ib * ib;
    re[i] = (reA[i] * rb + imA[i] * ib) / dd / scale;
    im[i] = (imA[i] * rb - reA[i] * ib) / dd / scale;
    magnitude[i] = std::sqrt((reA[i] * reA[i] + imA[i] * imA[i]) / dd) / scale;
    vertical[i] = (re[i] == 0) | (std::fabs(re[i]) < 1E-10f * magnitude[i]);
    arg[i] = vertical[i] | silent[i] ? 0.0f : im[i] / re[i];
  }
  lanes::atan(arg.data(), angle.data(), n);
  // The power of s belongs to the choice, which a variant of the parts keeps.
  const float k = static_cast<float>(net.sPower);
  const float* power = s.sPower.data();
  const float level = c.level;
  const float gain = net.gain;
  // A factor of 0 or NaN makes the product 0.
  const bool constantZero = (level == 0) | (gain == 0) | (level != level) | (gain != gain);
  for (std::size_t i = 0; i < n; ++i) {
    const float upright = im[i] > 0 ? kHalfPi : -kHalfPi;
    const float slanted = re[i] < 0 ? angle[i] + kPi : angle[i];
    const float a0 = vertical[i] != 0 ? upright : slanted;
    const float mag = magnitude[i];
    const int none = silent[i] | !finite(mag) | !finite(a0);
    const float fm = none != 0 ? 0.0f : mag;
    const float a = none != 0 ? 0.0f : a0;
    const float x3 = power[i];
    // fm is 0 exactly where `none` holds or the magnitude is 0.
    const int zero = constantZero | none | (mag == 0) | (x3 == 0) | (x3 != x3);
    const float direct = level * gain * x3 * fm;
    // A product out of range goes through logarithms: the slow path.
    slow[i] |= (zero == 0) & !(finite(direct) & (direct != 0));
    const float mi = zero != 0 ? 0.0f : bounded(direct);
    const float pi = k * kHalfPi + a;
    // m and p are the block's own arrays (networkBlock's), so the stores vectorise.
    m[i] = mi < 0 ? -mi : mi;
    p[i] = mi < 0 ? pi + kPi : pi;
  }
}

[[gnu::always_inline]] inline void lowCornerStage(const DriverParams& d, const FrequencyStages& s,
                                                  const float* f, std::size_t n, float* m,
                                                  float* p) {
  const float fc = d.lowCornerHz;
  for (std::size_t i = 0; i < n; ++i) {
    m[i] = bounded(m[i] / s.lowDivisor[i]);
    const float turned = p[i] - s.lowAngle[i];
    const float pi = s.lowNear[i] ? p[i] - kHalfPi : (f[i] > fc ? turned + kPi : turned);
    const float ff = f[i] * f[i];
    const float cc = fc * fc;
    const float r = m[i] * ff / cc;
    m[i] = bounded(finite(r) ? r : m[i] * (ff / cc));
    p[i] = pi + kPi;
  }
}

[[gnu::always_inline]] inline void highCornerStage(const DriverParams& d, const FrequencyStages& s,
                                                   const float* f, std::size_t n, float* m,
                                                   float* p) {
  const float fh = d.highCornerHz;
  const float nf = static_cast<float>(d.highRolloffOrder);
  for (std::size_t i = 0; i < n; ++i) {
    m[i] = bounded(m[i] / s.highDivisor[i]);
    const float turned = p[i] - s.highAngle[i];
    const float beyond = f[i] > fh ? turned + nf * kPi / 2 : turned;
    p[i] = s.highNear[i] ? p[i] - nf * kHalfPi / 2 : beyond;
  }
}

[[gnu::always_inline]] inline void stepStage(const DriverConstants& c, const FrequencyStages& s,
                                             std::size_t n, float* m, float* p) {
  // A step so deep that 10^(h/10) is 0 silences the highs.
  const bool silences = c.stepPower == 0;
  for (std::size_t i = 0; i < n; ++i) {
    m[i] = silences ? 0.0f : bounded(m[i] * s.stepScale[i]);
    p[i] = p[i] + s.stepZero[i] - s.stepPole[i];
  }
}

// One driver with `net` as its network over a prepared block: the network, then the stages that
// the frequency alone decides, then the slow path where a frequency needs it.
[[gnu::target_clones("avx2", "default")]] void networkBlock(
    const DriverParams& d, const network::NetworkPolynomial& net, const DriverConstants& c,
    const FrequencyStages& s, const float* f, std::size_t n, float* m, float* p) {
  // The stages work on the block's own arrays, which nothing else can overlap, so that every
  // loop vectorises without a check.
  Marks slow;
  Block mb, pb;
  std::copy_n(s.slow.begin(), n, slow.begin());
  networkStage(d, net, c, s, n, mb.data(), pb.data(), slow.data());
  if (d.lowCornerHz != 0) lowCornerStage(d, s, f, n, mb.data(), pb.data());
  if (d.highCornerHz != 0) highCornerStage(d, s, f, n, mb.data(), pb.data());
  if (d.stepFrequencyHz != 0) stepStage(c, s, n, mb.data(), pb.data());
  const bool inverted = c.inverted;
  for (std::size_t i = 0; i < n; ++i) {
    const float delayed = s.delayFinite[i] ? pb[i] + s.delay[i] : pb[i];
    const float pi = inverted ? delayed + kPi : delayed;
    pb[i] = finite(pi) ? pi : 0.0f;
    mb[i] = bounded(mb[i]);
  }
  if (anyMarked(slow.data(), n)) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!slow[i]) continue;
      const DriverResponse r = evaluateDriver(d, net, c, f[i]);
      mb[i] = r.magnitude;
      pb[i] = r.phase;
    }
  }
  std::copy_n(mb.begin(), n, m);
  std::copy_n(pb.begin(), n, p);
}

// What a driver's response takes from the frequency alone as one complex factor per frequency:
// the level, the power of s, the corners, the step, the depth and the polarity, by networkBlock's
// own stages with the network's transfer taken as 1. A variant's network then costs one complex
// product. Marks where the factor is no ordinary number or a stage held it at the largest
// magnitude (there the turn-by-turn arithmetic, which holds the product, must answer).
[[gnu::target_clones("avx2", "default")]] void factorBlock(const DriverParams& d,
                                                           const DriverConstants& c,
                                                           const FrequencyStages& s, const float* f,
                                                           std::size_t n, float* re, float* im,
                                                           int* bad) {
  Block mb, pb;
  const bool network = d.crossoverChoice != 0;
  const float level = c.level;
  const float k = static_cast<float>(d.polynomial.sPower);
  for (std::size_t i = 0; i < n; ++i) {
    mb[i] = bounded(network ? level * s.sPower[i] : level);
    pb[i] = network ? k * kHalfPi : 0.0f;
    bad[i] = s.slow[i] | (mb[i] >= kMaxMagnitude);
  }
  auto held = [&] {
    for (std::size_t i = 0; i < n; ++i) bad[i] |= mb[i] >= kMaxMagnitude;
  };
  if (d.lowCornerHz != 0) lowCornerStage(d, s, f, n, mb.data(), pb.data()), held();
  if (d.highCornerHz != 0) highCornerStage(d, s, f, n, mb.data(), pb.data()), held();
  if (d.stepFrequencyHz != 0) stepStage(c, s, n, mb.data(), pb.data()), held();
  const bool inverted = c.inverted;
  for (std::size_t i = 0; i < n; ++i) {
    const float delayed = s.delayFinite[i] ? pb[i] + s.delay[i] : pb[i];
    const float pi = inverted ? delayed + kPi : delayed;
    pb[i] = finite(pi) ? pi : 0.0f;
  }
  Block sine, cosine;
  lanes::sincos(pb.data(), sine.data(), cosine.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    re[i] = mb[i] * cosine[i];
    im[i] = mb[i] * sine[i];
    bad[i] |= !finite(re[i]) | !finite(im[i]);
  }
}

// Adds net's transfer times the factor (fr, fi) at each angular frequency w[i] to the sum (re,
// im). False where a product is no ordinary number: the denominator vanishing, or a product out
// of range.
[[gnu::target_clones("avx2", "default")]] bool addTransferBlock(
    const network::NetworkPolynomial& net, const float* w, const float* fr, const float* fi,
    std::size_t n, float* re, float* im) {
  Block reA, imA, reB, imB;
  polynomialBlock<true>(net.numeratorCoeffs, net.numeratorDegree, w, n, reA.data(), imA.data());
  polynomialBlock<true>(net.denominatorCoeffs, net.denominatorDegree, w, n, reB.data(), imB.data());
  const float gain = net.gain;
  int bad = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Scaled to the denominator's larger part, so that its square cannot leave the floats.
    const float inverse = 1 / std::max(std::fabs(reB[i]), std::fabs(imB[i]));
    const float rb = reB[i] * inverse;
    const float ib = imB[i] * inverse;
    const float q = gain * inverse / (rb * rb + ib * ib);
    const float tr = (reA[i] * rb + imA[i] * ib) * q;
    const float ti = (imA[i] * rb - reA[i] * ib) * q;
    const float hr = tr * fr[i] - ti * fi[i];
    const float hi = tr * fi[i] + ti * fr[i];
    bad |= !finite(inverse) | !finite(hr) | !finite(hi);
    re[i] += hr;
    im[i] += hi;
  }
  return bad == 0;
}

[[gnu::target_clones("avx2", "default")]] void addBlock(const float* fromRe, const float* fromIm,
                                                        std::size_t n, float* re, float* im) {
  for (std::size_t i = 0; i < n; ++i) re[i] += fromRe[i], im[i] += fromIm[i];
}

// The magnitude and angle of each (re, im); false where the squares leave the float range.
[[gnu::target_clones("avx2", "default")]] bool magnitudeBlock(const float* re, const float* im,
                                                              std::size_t n, float* m, float* p) {
  int bad = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float squares = re[i] * re[i] + im[i] * im[i];
    bad |= !finite(squares);
    m[i] = std::sqrt(squares);
  }
  lanes::atan2(im, re, p, n);
  return bad == 0;
}

void driverBlock(const DriverParams& d, const DriverConstants& c, const float* f, std::size_t n,
                 float* m, float* p) {
  FrequencyStages s;
  prepareBlock(d, c, f, n, s);
  networkBlock(d, d.polynomial, c, s, f, n, m, p);
}

[[gnu::target_clones("avx2", "default")]] void accumulateBlock(float* bigs, float* phases,
                                                               const float* ms, const float* ps,
                                                               std::size_t n) {
  Block diff, sine, cosine, x, sum, arg, angle, p1, tangent, principal;
  Marks across, slow;
  for (std::size_t i = 0; i < n; ++i) diff[i] = ps[i] - phases[i];
  lanes::sincos(diff.data(), sine.data(), cosine.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    const float big = bigs[i], m = ms[i], c = cosine[i], s = sine[i];
    x[i] = big + m * c;
    const float size = std::max(big, m);
    across[i] = (x[i] == 0) | (std::fabs(x[i]) < kNearZero * size);
    arg[i] = across[i] ? 0.0f : m * s / x[i];
    sum[i] = big * big + m * m + 2 * c * big * m;
    // The squares overflow: scaled to the larger vector, on the slow path.
    slow[i] = !finite(sum[i]) & (size > 0);
  }
  lanes::atan(arg.data(), angle.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    const float p0 = phases[i];
    const float turned = p0 + angle[i];
    const float right = x[i] < 0 ? turned + kPi : turned;
    const float upright = sine[i] > 0 ? p0 + kHalfPi : p0 - kHalfPi;
    p1[i] = across[i] ? upright : right;
  }
  lanes::tan(p1.data(), tangent.data(), n);
  lanes::atan(tangent.data(), principal.data(), n);
  // Only the signs of sin(p1) and cos(p1) are used: from the quadrant, or from the scalar
  // functions for a phase too far out for it.
  Marks sineNegative, cosineNegative, far;
  for (std::size_t i = 0; i < n; ++i) {
    far[i] = !(std::fabs(p1[i]) < kPhaseSignsLimit);
    const float p = far[i] ? 0.0f : p1[i];
    const PhaseSigns signs = phaseSigns(p);
    sineNegative[i] = signs.sineNegative;
    cosineNegative[i] = signs.cosineNegative;
  }
  if (anyMarked(far.data(), n)) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!far[i]) continue;
      sineNegative[i] = network::floats::sin(p1[i]) < 0;
      cosineNegative[i] = network::floats::cos(p1[i]) < 0;
    }
  }
  // The rare points on the slow path first, while the old sums are still in place.
  const bool anySlow = anyMarked(slow.data(), n);
  Block slowBigs, slowPhases;
  if (anySlow) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!slow[i]) continue;
      SystemResponse system{bigs[i], phases[i]};
      accumulateResponse(system, DriverResponse{ms[i], ps[i]});
      slowBigs[i] = system.magnitude;
      slowPhases[i] = system.phase;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    bigs[i] = sum[i] < 0 ? 0.0f : std::sqrt(sum[i]);
    const float t = tangent[i], a = principal[i];
    const float low = t < -10000 ? -kHalfPi : a;
    const float p = t > 10000 ? kHalfPi : low;
    const float turned = sineNegative[i] != 0 ? p - kPi : p + kPi;
    phases[i] = cosineNegative[i] != 0 ? turned : p;
  }
  if (anySlow) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!slow[i]) continue;
      bigs[i] = slowBigs[i];
      phases[i] = slowPhases[i];
    }
  }
}

}  // namespace

void evaluateDriverGrid(const DriverParams& driver, const DriverConstants& constants,
                        const float* frequencyHz, std::size_t n, float* magnitude, float* phase) {
  Block f, m, p;
  for (std::size_t at = 0; at < n; at += kBlock) {
    const std::size_t count = std::min(kBlock, n - at);
    const std::size_t size = padInto(f, frequencyHz + at, count);
    driverBlock(driver, constants, f.data(), size, m.data(), p.data());
    std::copy_n(m.begin(), count, magnitude + at);
    std::copy_n(p.begin(), count, phase + at);
  }
}

void accumulateGrid(float* systemMagnitude, float* systemPhase, const float* magnitude,
                    const float* phase, std::size_t n) {
  Block bigs, phases, m, p;
  for (std::size_t at = 0; at < n; at += kBlock) {
    const std::size_t count = std::min(kBlock, n - at);
    const std::size_t size = padInto(bigs, systemMagnitude + at, count);
    padInto(phases, systemPhase + at, count);
    padInto(m, magnitude + at, count);
    padInto(p, phase + at, count);
    accumulateBlock(bigs.data(), phases.data(), m.data(), p.data(), size);
    std::copy_n(bigs.begin(), count, systemMagnitude + at);
    std::copy_n(phases.begin(), count, systemPhase + at);
  }
}

void systemResponseGrid(const SpeakerModel& model, int drivers, const float* frequencyHz,
                        std::size_t n, float* magnitude, float* phase) {
  std::array<DriverConstants, kMaxDrivers + 1> constants;
  const int count = std::clamp(drivers, 0, kMaxDrivers);
  for (int slot = 1; slot <= count; ++slot) constants[slot] = driverConstants(model.drivers[slot]);
  Block f, m, p, bigs, phases;
  for (std::size_t at = 0; at < n; at += kBlock) {
    const std::size_t points = std::min(kBlock, n - at);
    const std::size_t size = padInto(f, frequencyHz + at, points);
    std::fill_n(bigs.begin(), size, 0.0f);
    std::fill_n(phases.begin(), size, 0.0f);
    for (int slot = 1; slot <= count; ++slot) {
      driverBlock(model.drivers[slot], constants[slot], f.data(), size, m.data(), p.data());
      accumulateBlock(bigs.data(), phases.data(), m.data(), p.data(), size);
    }
    std::copy_n(bigs.begin(), points, magnitude + at);
    std::copy_n(phases.begin(), points, phase + at);
  }
}

struct PreparedGrid::Stretch {
  Block f;
  std::size_t first = 0;                // its first grid point
  std::size_t points = 0;               // grid points in this stretch
  std::size_t size = 0;                 // padded to whole vectors
  std::vector<FrequencyStages> stages;  // by slot
  std::vector<Block> magnitude, phase;  // each driver with its own network
  bool summable = true;                 // no point needs the turn-by-turn rare paths
};

namespace {

// The complex sum's arrays, each over the whole grid: the angular frequency, then by slot the
// driver's factor of the frequency alone and its response with its own network.
enum ComplexArray { kFactorRe, kFactorIm, kOwnRe, kOwnIm, kPerSlot };

std::size_t complexArrayIndex(int slot, ComplexArray which) {
  return 1 + static_cast<std::size_t>(slot - 1) * kPerSlot + which;
}

}  // namespace

PreparedGrid::PreparedGrid(const SpeakerModel& model, int drivers, const float* frequencyHz,
                           std::size_t n)
    : count_(std::clamp(drivers, 0, kMaxDrivers)), points_(n) {
  for (int slot = 1; slot <= count_; ++slot) {
    drivers_[slot] = model.drivers[slot];
    constants_[slot] = driverConstants(drivers_[slot]);
  }
  stretches_.resize((n + kBlock - 1) / kBlock);
  span_ = stretches_.size() * kBlock;
  complex_.assign(complexArrayIndex(count_ + 1, kFactorRe) * span_, 0.0f);
  for (std::size_t b = 0; b < stretches_.size(); ++b) {
    Stretch& st = stretches_[b];
    st.first = b * kBlock;
    st.points = std::min(kBlock, n - st.first);
    st.size = padInto(st.f, frequencyHz + st.first, st.points);
    st.stages.resize(count_ + 1);
    st.magnitude.resize(count_ + 1);
    st.phase.resize(count_ + 1);
    float* w = complex_.data() + st.first;
    for (std::size_t i = 0; i < st.size; ++i) w[i] = kTwoPi * st.f[i];
    for (int slot = 1; slot <= count_; ++slot) {
      const DriverParams& d = drivers_[slot];
      FrequencyStages& stages = st.stages[slot];
      prepareBlock(d, constants_[slot], st.f.data(), st.size, stages);
      networkBlock(d, d.polynomial, constants_[slot], stages, st.f.data(), st.size,
                   st.magnitude[slot].data(), st.phase[slot].data());
      const auto array = [&](ComplexArray which) {
        return complex_.data() + complexArrayIndex(slot, which) * span_ + st.first;
      };
      Marks bad;
      factorBlock(d, constants_[slot], stages, st.f.data(), st.size, array(kFactorRe),
                  array(kFactorIm), bad.data());
      st.summable = st.summable && !anyMarked(bad.data(), st.size);
      if (d.crossoverChoice == 0) {
        std::copy_n(array(kFactorRe), st.size, array(kOwnRe));
        std::copy_n(array(kFactorIm), st.size, array(kOwnIm));
        continue;
      }
      st.summable = addTransferBlock(d.polynomial, w, array(kFactorRe), array(kFactorIm), st.size,
                                     array(kOwnRe), array(kOwnIm)) &&
                    st.summable;
    }
  }
}

PreparedGrid::~PreparedGrid() = default;
PreparedGrid::PreparedGrid(PreparedGrid&&) noexcept = default;
PreparedGrid& PreparedGrid::operator=(PreparedGrid&&) noexcept = default;

void PreparedGrid::sumTurnByTurn(const Stretch& st, const Networks& networks, float* bigs,
                                 float* phases) const {
  Block m, p;
  std::fill_n(bigs, st.size, 0.0f);
  std::fill_n(phases, st.size, 0.0f);
  for (int slot = 1; slot <= count_; ++slot) {
    const float* ms = st.magnitude[slot].data();
    const float* ps = st.phase[slot].data();
    if (const network::NetworkPolynomial* net = networks[slot]) {
      networkBlock(drivers_[slot], *net, constants_[slot], st.stages[slot], st.f.data(), st.size,
                   m.data(), p.data());
      ms = m.data();
      ps = p.data();
    }
    accumulateBlock(bigs, phases, ms, ps, st.size);
  }
}

bool PreparedGrid::sumAsComplex(const Stretch& st, const Networks& networks, float* m,
                                float* p) const {
  if (!st.summable) return false;
  Block re, im;
  std::fill_n(re.begin(), st.size, 0.0f);
  std::fill_n(im.begin(), st.size, 0.0f);
  const float* w = complex_.data() + st.first;
  bool ordinary = true;
  for (int slot = 1; slot <= count_; ++slot) {
    const auto array = [&](ComplexArray which) {
      return complex_.data() + complexArrayIndex(slot, which) * span_ + st.first;
    };
    const network::NetworkPolynomial* net = networks[slot];
    // Without a network a slot has no parts to vary, as networkBlock ignores them too.
    if (net != nullptr && drivers_[slot].crossoverChoice != 0)
      ordinary = addTransferBlock(*net, w, array(kFactorRe), array(kFactorIm), st.size, re.data(),
                                  im.data()) &&
                 ordinary;
    else
      addBlock(array(kOwnRe), array(kOwnIm), st.size, re.data(), im.data());
  }
  return ordinary && magnitudeBlock(re.data(), im.data(), st.size, m, p);
}

void PreparedGrid::systemResponse(const Networks& networks, float* magnitude, float* phase) const {
  for (const Stretch& st : stretches_) {
    Block bigs, phases;
    sumTurnByTurn(st, networks, bigs.data(), phases.data());
    std::copy_n(bigs.begin(), st.points, magnitude + st.first);
    std::copy_n(phases.begin(), st.points, phase + st.first);
  }
}

void PreparedGrid::summedResponse(const Networks& networks, float* magnitude, float* phase) const {
  for (const Stretch& st : stretches_) {
    Block m, p;
    if (!sumAsComplex(st, networks, m.data(), p.data()))
      sumTurnByTurn(st, networks, m.data(), p.data());
    std::copy_n(m.begin(), st.points, magnitude + st.first);
    std::copy_n(p.begin(), st.points, phase + st.first);
  }
}

}  // namespace modeler
