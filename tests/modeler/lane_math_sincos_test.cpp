// lanes::sincos and lanes::pow against the C library's own functions, bit for bit, on a sample
// of the whole float range, the values the library treats apart, the edges of the vector code's
// ground and arrays of every short length (bench/lane_math_sincos_check.cpp covers every float).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "modeler/lane_math.h"

namespace modeler::lanes {
namespace {

std::uint32_t bitsOf(float v) {
  return std::bit_cast<std::uint32_t>(v);
}
float fromBits(std::uint32_t b) {
  return std::bit_cast<float>(b);
}

bool sameBits(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || bitsOf(a) == bitsOf(b);
}

std::string show(float v) {
  char text[48];
  std::snprintf(text, sizeof text, "%08x (%a)", bitsOf(v), static_cast<double>(v));
  return text;
}

// Every value of xs through lanes::sincos in one array, each compared with std::sin, std::cos.
void expectSinCos(const std::vector<float>& xs) {
  std::vector<float> s(xs.size()), c(xs.size());
  sincos(xs.data(), s.data(), c.data(), xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const float wantS = std::sin(xs[i]);
    const float wantC = std::cos(xs[i]);
    EXPECT_TRUE(sameBits(s[i], wantS))
        << "sin x=" << show(xs[i]) << " lanes " << show(s[i]) << " library " << show(wantS);
    EXPECT_TRUE(sameBits(c[i], wantC))
        << "cos x=" << show(xs[i]) << " lanes " << show(c[i]) << " library " << show(wantC);
  }
}

void expectPow(const std::vector<float>& xs, const std::vector<float>& ys) {
  std::vector<float> out(xs.size());
  pow(xs.data(), ys.data(), out.data(), xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const float want = std::pow(xs[i], ys[i]);
    EXPECT_TRUE(sameBits(out[i], want)) << "pow x=" << show(xs[i]) << " y=" << show(ys[i])
                                        << " lanes " << show(out[i]) << " library " << show(want);
  }
}

// count consecutive floats from the bit pattern of v on (both signs).
void addAround(std::vector<float>& xs, float v, int count) {
  const std::uint32_t b = bitsOf(std::fabs(v));
  for (int d = -count; d <= count; ++d) {
    const float x = fromBits(b + static_cast<std::uint32_t>(d));
    xs.push_back(x);
    xs.push_back(-x);
  }
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<float> specialValues() {
  return {0.0f,
          -0.0f,
          kInf,
          -kInf,
          kNaN,
          -kNaN,
          fromBits(0x7f800001) /* signalling */,
          fromBits(1),
          fromBits(0x807fffff),
          std::numeric_limits<float>::min(),
          std::numeric_limits<float>::max(),
          -std::numeric_limits<float>::max(),
          1.0f,
          -1.0f};
}

TEST(LaneSinCos, StridedSampleOfEveryFloat) {
  std::vector<float> xs;
  for (std::uint64_t b = 0; b < (std::uint64_t{1} << 32); b += 65537) {
    xs.push_back(fromBits(static_cast<std::uint32_t>(b)));
  }
  expectSinCos(xs);
}

TEST(LaneSinCos, SpecialValuesAndTheEdgesOfTheVectorCode) {
  std::vector<float> xs = specialValues();
  // Where sin x = x begins, the small-argument edge, and the edge of the large reduction.
  for (float edge : {0x1p-12f, 0x1p-126f, 0.75f, 0x1.921FB6p-1f, 120.0f}) addAround(xs, edge, 300);
  // Quadrant edges, where the reduction picks its quadrant: every multiple of pi/4 below 120.
  for (int k = 1; k * 0.785398f < 121.0f; ++k) {
    addAround(xs, static_cast<float>(k * 0.78539816339744831), 40);
  }
  // The engine's phases: a dense run within +-20.
  for (float x = -20.0f; x <= 20.0f; x += 0.00390625f) xs.push_back(x);
  expectSinCos(xs);
}

// Arguments where the reduction x - n pi/2 computed with two roundings instead of the library's
// one fused step changes the result (found by running that variant over every float).
TEST(LaneSinCos, ArgumentsWhereTheFusedReductionDecides) {
  std::vector<float> xs;
  for (std::uint32_t b :
       {0x418a3adbu, 0x418a3adcu, 0x418a3addu, 0x418a3adeu, 0x41bc76d9u, 0x4202eb4bu}) {
    xs.push_back(fromBits(b));
    xs.push_back(-fromBits(b));
  }
  expectSinCos(xs);
}

TEST(LaneSinCos, EveryShortLengthWritesExactlyItsElements) {
  const std::vector<float> pool = {0.3f,  -1.7f, 130.0f, kNaN,     2.0f,    1e-20f, -119.9f,
                                   5.5f,  -0.0f, kInf,   3.14159f, 17.0f,   -2.5f,  0.01f,
                                   99.0f, 1e6f,  -7.25f, 0.8f,     6.28318f};
  for (std::size_t n = 0; n <= pool.size(); ++n) {
    std::vector<float> x(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<float> s(n + 1, 42.0f), c(n + 1, 42.0f);
    sincos(x.data(), s.data(), c.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_TRUE(sameBits(s[i], std::sin(x[i]))) << "n=" << n << " i=" << i << " x=" << show(x[i]);
      EXPECT_TRUE(sameBits(c[i], std::cos(x[i]))) << "n=" << n << " i=" << i << " x=" << show(x[i]);
    }
    EXPECT_EQ(s[n], 42.0f) << "sine written past n=" << n;
    EXPECT_EQ(c[n], 42.0f) << "cosine written past n=" << n;
    // In place: the sine over its own argument.
    std::vector<float> inPlace = x, cosine(n);
    sincos(inPlace.data(), inPlace.data(), cosine.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_TRUE(sameBits(inPlace[i], std::sin(x[i]))) << "in place, n=" << n << " i=" << i;
      EXPECT_TRUE(sameBits(cosine[i], std::cos(x[i]))) << "in place, n=" << n << " i=" << i;
    }
  }
}

const std::vector<float> kEngineExponents = {0.0f,  0.25f, 0.5f,  0.75f, 1.0f,  1.25f, 1.5f,
                                             1.75f, 2.0f,  3.0f,  4.0f,  5.0f,  6.0f,  7.0f,
                                             8.0f,  9.0f,  10.0f, 0.05f, -0.05f};

TEST(LanePow, StridedSampleOfPositiveFloatsWithTheEngineExponents) {
  std::vector<float> xs, ys;
  for (float y : kEngineExponents) {
    for (std::uint32_t b = 0; b < 0x80000000u; b += 65537) {
      xs.push_back(fromBits(b));
      ys.push_back(y);
    }
  }
  expectPow(xs, ys);
}

// (x, y) where one of the library's fused multiply-adds computed with two roundings changes the
// result (found by running each such variant over every positive x with the engine's exponents).
TEST(LanePow, PairsWhereAFusedStepDecides) {
  struct Case {
    const char* step;
    std::uint32_t x;
    float y;
  };
  const Case cases[] = {
      {"log2: z * invc - 1", 0x3f20f857, 10.0f},
      {"log2: z * invc - 1", 0x3f0a3847, 5.0f},
      {"log2: z * invc - 1", 0x3f77af74, 5.0f},
      {"log2: z * invc - 1", 0x3f8a3847, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    expectPow({fromBits(c.x)}, {c.y});
  }
}

TEST(LanePow, SpecialValuesInEveryPairing) {
  std::vector<float> values = specialValues();
  for (float v : {0.5f, 2.0f, 3.0f, -3.0f, 0.25f, -2.0f, 1e10f, -1e-10f, 0.05f, -0.05f,
                  fromBits(0x3f800001), fromBits(0x3f7fffff)}) {
    values.push_back(v);
  }
  std::vector<float> xs, ys;
  for (float x : values) {
    for (float y : values) {
      xs.push_back(x);
      ys.push_back(y);
    }
  }
  expectPow(xs, ys);
}

TEST(LanePow, AroundOverflowUnderflowAndTheSubnormalResults) {
  std::vector<float> xs, ys;
  // x^y near 2^128 and 2^-126 .. 2^-150, where the library takes its careful paths, and just
  // inside, where the vector code runs.
  for (float y : {1.0f, 2.0f, 3.0f, 10.0f, 0.5f, -1.0f, -2.0f, -0.05f, 7.0f}) {
    for (double e : {128.0, 127.9, 126.0, 125.9, -126.0, -125.9, -149.0, -149.5, -150.0, -151.0}) {
      const float x = static_cast<float>(std::exp2(e / y));
      if (!(x > 0.0f) || std::isinf(x)) continue;
      const std::uint32_t b = bitsOf(x);
      for (int d = -200; d <= 200; ++d) {
        xs.push_back(fromBits(b + static_cast<std::uint32_t>(d)));
        ys.push_back(y);
      }
    }
  }
  // Subnormal x (normalised by the library before its logarithm) and the smallest normals.
  for (std::uint32_t b : {1u, 2u, 0x1234u, 0x7fffffu, 0x800000u, 0x800001u}) {
    for (float y : {0.5f, -0.5f, 0.05f, -0.05f, 1.0f, 2.0f, -1.0f}) {
      xs.push_back(fromBits(b));
      ys.push_back(y);
    }
  }
  // The engine's w^k, (a^2+b^2)^(n/4) and 10^(dB/20).
  for (float f = 1.0f; f <= 1e6f; f *= 1.1f) {
    for (int k = 0; k <= 10; ++k) {
      xs.push_back(6.28318f * f);
      ys.push_back(static_cast<float>(k));
    }
  }
  for (float db = -200.0f; db <= 200.0f; db += 0.37f) {
    xs.push_back(10.0f);
    ys.push_back(db / 20.0f);
  }
  expectPow(xs, ys);
}

TEST(LanePow, EveryShortLengthWritesExactlyItsElements) {
  const std::vector<float> px = {2.0f, -8.0f,    0.0f,   1e30f, 3.5f, kNaN, 100.0f, 0.001f, 7.0f,
                                 1.0f, 6.28318f, 1e-40f, 42.0f, 5.0f, kInf, 0.5f,   9.0f};
  const std::vector<float> py = {3.0f, 0.5f,  -1.0f, 10.0f, 0.25f, 2.0f,  1.5f,   -0.05f, 4.0f,
                                 kNaN, 10.0f, 0.5f,  0.0f,  8.0f,  -1.0f, 160.0f, 0.75f};
  for (std::size_t n = 0; n <= px.size(); ++n) {
    std::vector<float> x(px.begin(), px.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<float> y(py.begin(), py.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<float> out(n + 1, 42.0f);
    pow(x.data(), y.data(), out.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_TRUE(sameBits(out[i], std::pow(x[i], y[i])))
          << "n=" << n << " i=" << i << " x=" << show(x[i]) << " y=" << show(y[i]);
    }
    EXPECT_EQ(out[n], 42.0f) << "written past n=" << n;
    std::vector<float> inPlace = x;
    pow(inPlace.data(), y.data(), inPlace.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_TRUE(sameBits(inPlace[i], std::pow(x[i], y[i]))) << "in place, n=" << n << " i=" << i;
    }
  }
}

}  // namespace
}  // namespace modeler::lanes
