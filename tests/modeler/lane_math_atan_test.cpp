#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "modeler/lane_math.h"

namespace modeler {
namespace {

using LaneFunction = void (*)(const float*, float*, std::size_t);
using LibraryFunction = float (*)(float);

float libraryAtan(float x) {
  return std::atan(x);
}
float libraryTan(float x) {
  return std::tan(x);
}

std::string describe(float x) {
  char text[64];
  std::snprintf(text, sizeof text, "x=0x%08x (%.9g)", std::bit_cast<std::uint32_t>(x), double(x));
  return text;
}

// Bits of the library's result, any NaN standing for every NaN.
std::uint32_t resultBits(float v) {
  return std::isnan(v) ? 0x7fc00000u : std::bit_cast<std::uint32_t>(v);
}

// The lanes over inputs, out of place and in place, each element against the library.
void expectLibraryBits(LaneFunction lanes, LibraryFunction library, const std::vector<float>& x) {
  std::vector<float> out(x.size(), -7.0f);
  lanes(x.data(), out.data(), x.size());
  std::vector<float> inPlace = x;
  lanes(inPlace.data(), inPlace.data(), inPlace.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    std::uint32_t expected = resultBits(library(x[i]));
    EXPECT_EQ(resultBits(out[i]), expected) << describe(x[i]) << " at " << i << " of " << x.size();
    EXPECT_EQ(resultBits(inPlace[i]), expected) << describe(x[i]) << " in place";
  }
}

std::vector<float> strided(std::uint64_t step) {
  std::vector<float> x;
  for (std::uint64_t bits = 0; bits < (std::uint64_t(1) << 32); bits += step)
    x.push_back(std::bit_cast<float>(std::uint32_t(bits)));
  return x;
}

// Both signs of the floats within a few steps of each boundary.
std::vector<float> around(std::initializer_list<std::uint32_t> boundaries, int reach = 4) {
  std::vector<float> x;
  for (std::uint32_t b : boundaries)
    for (int d = -reach; d <= reach; ++d)
      for (std::uint32_t sign : {0u, 0x80000000u})
        x.push_back(std::bit_cast<float>((b + std::uint32_t(d)) | sign));
  return x;
}

std::vector<float> specials() {
  using L = std::numeric_limits<float>;
  std::vector<float> x = {0.0f,
                          L::infinity(),
                          L::quiet_NaN(),
                          L::signaling_NaN(),
                          L::denorm_min(),
                          std::bit_cast<float>(0x007fffffu),
                          L::min(),
                          L::max(),
                          1.0f,
                          std::bit_cast<float>(0x7fc12345u)};
  for (std::size_t i = 0, n = x.size(); i < n; ++i) x.push_back(-x[i]);
  return x;
}

struct Case {
  const char* name;
  LaneFunction lanes;
  LibraryFunction library;
};

const Case kCases[] = {{"atan", lanes::atan, libraryAtan}, {"tan", lanes::tan, libraryTan}};

TEST(LaneAtanTan, StridedFloatsAndSpecialValues) {
  std::vector<float> sample = strided(65537);
  std::vector<float> special = specials();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    expectLibraryBits(c.lanes, c.library, sample);
    expectLibraryBits(c.lanes, c.library, special);
  }
}

TEST(LaneAtan, AroundEveryBranchBound) {
  // 2^-29, 7/16, 11/16, 19/16, 39/16, 2^25, and the largest and infinity.
  expectLibraryBits(lanes::atan, libraryAtan,
                    around({0x31000000, 0x3ee00000, 0x3f300000, 0x3f980000, 0x401c0000, 0x4c000000,
                            0x7f7ffffc, 0x7f800000}));
}

TEST(LaneTan, AroundEveryBranchBound) {
  // 2^-13, 0.6744, pi/4, and 120 where the long reduction takes over.
  expectLibraryBits(lanes::tan, libraryTan,
                    around({0x39000000, 0x3f2ca140, 0x3f490fda, 0x42f00000}));
}

TEST(LaneTan, NearMultiplesOfQuarterPi) {
  // Near k*pi/2 the reduced argument is tiny (and tan huge in odd quadrants); near the odd
  // multiples of pi/4 the quadrant's rounding decides and the kernel takes its pi/4 - x turn.
  std::vector<float> x;
  for (int k = 1; k <= 160; ++k) {
    float centre = float(k * M_PI / 4);
    std::vector<float> near = around({std::bit_cast<std::uint32_t>(centre)}, 12);
    x.insert(x.end(), near.begin(), near.end());
  }
  expectLibraryBits(lanes::tan, libraryTan, x);
}

TEST(LaneTan, EveryFloatWhereTheKernelTurnsNearPiOverFour) {
  // Where pi/4 - |reduced| crosses 2^-13 the kernel changes formula: every float within 2^-11 of
  // the odd multiples of pi/4 up to 7*pi/4, both signs.
  std::vector<float> x;
  for (int k = 1; k <= 7; k += 2) {
    float centre = float(k * M_PI / 4);
    for (float v = centre - 0x1p-11f; v <= centre + 0x1p-11f; v = std::nextafter(v, INFINITY)) {
      x.push_back(v);
      x.push_back(-v);
    }
  }
  expectLibraryBits(lanes::tan, libraryTan, x);
}

TEST(LaneAtanTan, EveryShortLengthWithLibraryLanesAnywhere) {
  // Lanes the vector code hands to the library (NaN, infinity, beyond 120 for tan) mixed into
  // ordinary ones at every position, over lengths that end in every kind of tail.
  const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -INFINITY, 1.0e6f, -130.0f};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (std::size_t n = 0; n <= 19; ++n) {
      std::vector<float> x(n);
      for (std::size_t i = 0; i < n; ++i) x[i] = -3.1f + 0.37f * float(i);
      expectLibraryBits(c.lanes, c.library, x);
      for (std::size_t i = 0; i < n; ++i) {
        std::vector<float> mixed = x;
        mixed[i] = odd[i % 4];
        expectLibraryBits(c.lanes, c.library, mixed);
      }
    }
  }
}

TEST(LaneAtanTan, ZeroLengthTouchesNothing) {
  float out = 5.0f;
  for (const Case& c : kCases) {
    c.lanes(nullptr, &out, 0);
    EXPECT_EQ(out, 5.0f) << c.name;
  }
}

}  // namespace
}  // namespace modeler
