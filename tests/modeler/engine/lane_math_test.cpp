#include "modeler/engine/lane_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "network/float_functions.h"

namespace modeler {
namespace {

std::string describe(float x) {
  char text[64];
  std::snprintf(text, sizeof text, "0x%08x (%.9g)", std::bit_cast<std::uint32_t>(x), double(x));
  return text;
}

// Bits of a result, any NaN standing for every NaN.
std::uint32_t resultBits(float v) {
  return std::isnan(v) ? 0x7fc00000u : std::bit_cast<std::uint32_t>(v);
}

// Every lane function as one of two arguments (the second ignored by the one-argument ones),
// beside its scalar twin.
struct Case {
  const char* name;
  void (*lanes)(const float* x, const float* y, float* out, std::size_t n);
  float (*scalar)(float x, float y);
};

const Case kCases[] = {
    {"atan",
     [](const float* x, const float*, float* out, std::size_t n) { lanes::atan(x, out, n); },
     [](float x, float) { return network::floats::atan(x); }},
    {"atan2",
     [](const float* x, const float* y, float* out, std::size_t n) { lanes::atan2(y, x, out, n); },
     [](float x, float y) { return network::floats::atan2(y, x); }},
    {"tan", [](const float* x, const float*, float* out, std::size_t n) { lanes::tan(x, out, n); },
     [](float x, float) { return network::floats::tan(x); }},
    {"sin",
     [](const float* x, const float*, float* out, std::size_t n) {
       std::vector<float> cosine(n);
       lanes::sincos(x, out, cosine.data(), n);
     },
     [](float x, float) { return network::floats::sin(x); }},
    {"cos",
     [](const float* x, const float*, float* out, std::size_t n) {
       std::vector<float> sine(n);
       lanes::sincos(x, sine.data(), out, n);
     },
     [](float x, float) { return network::floats::cos(x); }},
    {"pow",
     [](const float* x, const float* y, float* out, std::size_t n) { lanes::pow(x, y, out, n); },
     [](float x, float y) { return network::floats::pow(x, y); }},
};

// The case over x (and y), out of place and with a guard past the end, each element against
// the scalar function.
void expectScalarBits(const Case& c, const std::vector<float>& x, const std::vector<float>& y) {
  const std::size_t n = x.size();
  std::vector<float> out(n + 1, -7.0f);
  c.lanes(x.data(), y.data(), out.data(), n);
  for (std::size_t i = 0; i < n; ++i)
    EXPECT_EQ(resultBits(out[i]), resultBits(c.scalar(x[i], y[i])))
        << c.name << "(" << describe(x[i]) << ", " << describe(y[i]) << ") at " << i << " of " << n;
  EXPECT_EQ(out[n], -7.0f) << c.name << ": wrote past " << n;
}

std::vector<float> specials() {
  using L = std::numeric_limits<float>;
  std::vector<float> x = {0.0f, L::infinity(), L::quiet_NaN(), L::denorm_min(), L::min(), L::max(),
                          1.0f, 124.99999f,    125.0f,         39000.0f,        1E7f,     0.5f};
  for (std::size_t i = 0, n = x.size(); i < n; ++i) x.push_back(-x[i]);
  return x;
}

// The exponents the engine raises to (rolloff orders / 4 and / 2, the network's s powers, the
// levels' decibel ratios), then random ones.
std::vector<float> exponentsFor(const std::vector<float>& x, std::mt19937& rng) {
  const float engine[] = {0.25f, 0.5f, 0.75f, 1, 1.5f, 2, 3, 4, -1, 0.05f, -2.5f};
  std::vector<float> y(x.size());
  for (std::size_t i = 0; i < y.size(); ++i)
    y[i] = i % 3 == 2 ? std::uniform_real_distribution<float>(-40, 40)(rng) : engine[i % 11];
  return y;
}

TEST(LaneMath, EveryElementIsTheScalarFunctionsResult) {
  std::mt19937 rng(19);
  // A stride through every float; the special values; arguments of every size mixed in each
  // vector, where SLEEF's trigonometric functions change their reduction for the whole vector.
  std::vector<float> strided;
  for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 65537)
    strided.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  std::vector<float> mixed;
  const float scales[] = {4, 124, 126, 4E4f, 1E9f};
  for (int i = 0; i < 40000; ++i) {
    const float scale = scales[rng() % 5];
    mixed.push_back(std::uniform_real_distribution<float>(-scale, scale)(rng));
    if (rng() % 50 == 0) mixed.back() = std::numeric_limits<float>::quiet_NaN();
  }
  for (const auto& [name, x] : {std::pair{"strided", strided}, std::pair{"specials", specials()},
                                std::pair{"mixed", mixed}}) {
    SCOPED_TRACE(name);
    const std::vector<float> y = exponentsFor(x, rng);
    for (const Case& c : kCases) expectScalarBits(c, x, y);
  }
}

TEST(LaneMath, ANeighbourBeyondTheShortReductionLeavesALaneAsItIs) {
  // One far lane (or NaN) at each position beside ordinary phases, over lengths that end in
  // every kind of tail.
  const float far[] = {std::numeric_limits<float>::quiet_NaN(), -INFINITY, 1.0e6f, -130.0f, 125.0f};
  for (std::size_t n = 1; n <= 19; ++n) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = -106.51f + 11.3f * float(i);
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<float> withFar = x;
      withFar[i] = far[i % 5];
      for (const Case& c : kCases) expectScalarBits(c, withFar, std::vector<float>(n, 0.75f));
    }
  }
}

TEST(LaneMath, InPlaceAndZeroLength) {
  std::vector<float> x = {0.3f, -2.0f, 7.5f, 1E5f, -0.0f, 3.0f, 0.1f, 44.0f, 2.0f};
  std::vector<float> atan = x, tan = x;
  lanes::atan(atan.data(), atan.data(), atan.size());
  lanes::tan(tan.data(), tan.data(), tan.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(resultBits(atan[i]), resultBits(network::floats::atan(x[i]))) << describe(x[i]);
    EXPECT_EQ(resultBits(tan[i]), resultBits(network::floats::tan(x[i]))) << describe(x[i]);
  }
  float out = 5.0f;
  for (const Case& c : kCases) {
    c.lanes(nullptr, nullptr, &out, 0);
    EXPECT_EQ(out, 5.0f) << c.name;
  }
}

TEST(LaneMath, TheVectorFormsRunWhereverTheProcessorHasAvx2AndFma) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  const bool fma = __builtin_cpu_supports("fma");
  const bool avx2 = __builtin_cpu_supports("avx2");
  EXPECT_EQ(network::floats::fused(), fma);
  EXPECT_EQ(lanes::vectorised(), avx2 && fma);
#else
  EXPECT_FALSE(lanes::vectorised());
#endif
}

}  // namespace
}  // namespace modeler
