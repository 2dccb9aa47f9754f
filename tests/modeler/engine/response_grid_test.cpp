#include "modeler/engine/response_grid.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "modeler/engine/lane_math.h"
#include "modeler/engine/phase_signs.h"
#include "modeler/engine/response_curve.h"
#include "modeler/model/speaker_model.h"
#include "modeler/ui/modeler.h"
#include "network/float_functions.h"
#include "network/network_polynomial.h"
#include "tests/modeler/response_reference.h"

namespace modeler {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool sameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// A driver of `choice` with values drawn from ordinary ranges and, now and then, the edges the
// engine treats specially: no damping, a step so deep it silences, a gain of zero, a depth
// too long for a float, a component list cut short.
DriverParams randomDriver(std::mt19937& rng, int choice) {
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
  };
  auto logUniform = [&](float lo, float hi) {
    return std::exp(uniform(std::log(lo), std::log(hi)));
  };
  auto oneIn = [&](int n) { return std::uniform_int_distribution<int>(1, n)(rng) == 1; };
  DriverParams d;
  d.polarity = oneIn(2) ? "Y" : "N";
  d.sensitivityDb = oneIn(20) ? uniform(-900, 900) : uniform(70, 110);
  if (!oneIn(3)) {
    d.lowCornerHz = static_cast<int16_t>(logUniform(10, 2000));
    d.lowDamping = oneIn(10) ? 0 : uniform(0.05f, 2);
  }
  if (!oneIn(3)) {
    d.highCornerHz = static_cast<int16_t>(logUniform(200, 30000));
    d.highDamping = oneIn(10) ? 0 : uniform(0.05f, 2);
    d.highRolloffOrder = static_cast<int16_t>(
        oneIn(5) ? std::uniform_int_distribution<int>(-2, 9)(rng) : (oneIn(2) ? 2 : 4));
  }
  if (!oneIn(3)) {
    d.stepFrequencyHz = static_cast<int16_t>(logUniform(50, 10000) * (oneIn(10) ? -1 : 1));
    d.stepHeightDb = oneIn(10) ? -1000 : uniform(-12, 12);
  }
  d.depthInches = oneIn(20) ? 1E35f : uniform(-20, 20);
  d.crossoverChoice = choice;
  const int count = network::componentCountOf(choice);
  for (int i = 0; i < count; ++i) {
    if (i == 0)
      d.components[i] = uniform(2, 16);
    else
      d.components[i] = oneIn(2) ? logUniform(1E-6f, 1E-3f) : logUniform(1E-3f, 20);
  }
  d.components[count] = -1;
  if (count > 1 && oneIn(8))
    d.components[1 + std::uniform_int_distribution<int>(0, count - 2)(rng)] = -1;
  if (count > 0 && oneIn(15)) d.components[0] = 0;
  prepareNetwork(d);
  return d;
}

// Log-spaced from 1 Hz to 1 MHz, the driver's own corners, and frequencies no grid holds.
std::vector<float> frequenciesFor(const DriverParams& d) {
  std::vector<float> f;
  for (int i = 0; i <= 300; ++i) f.push_back(std::pow(10.0f, i / 50.0f));
  for (float corner : {float(d.lowCornerHz), float(d.highCornerHz), float(d.stepFrequencyHz)})
    if (corner > 0)
      f.insert(f.end(), {corner, std::nextafter(corner, 0.0f), std::nextafter(corner, kInf)});
  f.insert(f.end(), {0.0f, -1.0f, kNaN, kInf, 1E-30f, 1E30f, 3E38f});
  return f;
}

TEST(ResponseGrid, EachDriverGivesTheOneFrequencyResultsToTheBit) {
  std::mt19937 rng(20261220);
  for (int choice = 0; choice < network::kChoiceCount; ++choice) {
    for (int trial = 0; trial < 12; ++trial) {
      const DriverParams d = randomDriver(rng, choice);
      const DriverConstants c = driverConstants(d);
      const std::vector<float> f = frequenciesFor(d);
      std::vector<float> m(f.size()), p(f.size());
      evaluateDriverGrid(d, c, f.data(), f.size(), m.data(), p.data());
      int wrong = 0;
      for (std::size_t i = 0; i < f.size(); ++i) {
        const DriverResponse r = evaluateDriver(d, c, f[i]);
        if (sameBits(r.magnitude, m[i]) && sameBits(r.phase, p[i])) continue;
        if (++wrong > 3) continue;
        ADD_FAILURE() << "choice " << choice << " trial " << trial << " f " << f[i] << ": grid "
                      << m[i] << " " << p[i] << ", one at a time " << r.magnitude << " " << r.phase;
      }
      EXPECT_EQ(wrong, 0) << "choice " << choice << " trial " << trial;
    }
  }
}

TEST(ResponseGrid, AccumulatingGivesTheOneFrequencyResultsToTheBit) {
  std::mt19937 rng(7);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
  };
  // Ordinary vectors, opposite vectors that cancel, vectors out of the squares' range, phases
  // many turns out.
  std::vector<float> bigs, phases, ms, ps;
  for (int i = 0; i < 2000; ++i) {
    const int kind = i % 5;
    const float big = kind == 3 ? 1E25f : (kind == 4 ? 0.0f : std::pow(10.0f, uniform(-12, 3)));
    // A system phase far out (the grid takes any) sends p1 past the quadrant's reach.
    const float p0 = kind == 2 ? uniform(-1000, 1000) : uniform(-3.2f, 3.2f);
    const float m = kind == 1 ? big : (kind == 3 ? 1E30f : std::pow(10.0f, uniform(-12, 3)));
    const float p = kind == 1 ? p0 + 3.14159f : uniform(-200, 200);
    bigs.push_back(big), phases.push_back(p0), ms.push_back(m), ps.push_back(p);
  }
  std::vector<float> gridM = bigs, gridP = phases;
  accumulateGrid(gridM.data(), gridP.data(), ms.data(), ps.data(), ms.size());
  int wrong = 0;
  for (std::size_t i = 0; i < ms.size(); ++i) {
    SystemResponse s{bigs[i], phases[i]};
    accumulateResponse(s, {ms[i], ps[i]});
    if (sameBits(s.magnitude, gridM[i]) && sameBits(s.phase, gridP[i])) continue;
    if (++wrong <= 3)
      ADD_FAILURE() << "case " << i << " (" << bigs[i] << ", " << phases[i] << ") + (" << ms[i]
                    << ", " << ps[i] << "): grid " << gridM[i] << " " << gridP[i]
                    << ", one at a time " << s.magnitude << " " << s.phase;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(PhaseSigns, AreTheSignsOfTheScalarSineAndCosine) {
  // A stride through every float below the limit, and the floats around each multiple of pi/2
  // there, where the signs turn.
  std::vector<float> phases;
  for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 65521) {
    const float p = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (std::fabs(p) < kPhaseSignsLimit) phases.push_back(p);
  }
  for (int k = -76; k <= 76; ++k) {
    float p = static_cast<float>(k * 1.5707963267948966);
    for (int step = 0; step < 4; ++step) p = std::nextafter(p, -kInf);
    for (int step = 0; step < 9; ++step, p = std::nextafter(p, kInf)) phases.push_back(p);
  }
  phases.insert(phases.end(), {0.0f, -0.0f, 1E-45f, -1E-45f});
  int wrong = 0;
  for (float p : phases) {
    const PhaseSigns s = phaseSigns(p);
    const int sine = network::floats::sin(p) < 0, cosine = network::floats::cos(p) < 0;
    if (s.sineNegative == sine && s.cosineNegative == cosine) continue;
    if (++wrong <= 5)
      ADD_FAILURE() << "phase " << p << ": quadrant " << s.sineNegative << s.cosineNegative
                    << ", sin and cos " << sine << cosine;
  }
  EXPECT_EQ(wrong, 0) << phases.size() << " phases";
}

// The curve as the engine walked it before the grid: one frequency at a time.
std::vector<float> curveOneAtATime(const SpeakerModel& model, const ModelerSettings& settings) {
  std::vector<float> out;
  const float r = resolutionStep(settings.resolution);
  float f = settings.lowLimitHz;
  for (int index = 1;; ++index) {
    f = f * r;
    SystemResponse system;
    for (int slot = 1; slot <= model.driverCount; ++slot)
      accumulateResponse(system, evaluateDriver(model.drivers[slot], f));
    out.insert(out.end(), {f, std::max(system.magnitude, kSilentMagnitude), system.phase});
    if (!(f < settings.highLimitHz) || index == kCurveSlots) return out;
  }
}

TEST(ResponseGrid, WholeCurvesOfNineDriversAreTheSameToTheBit) {
  std::mt19937 rng(99);
  struct Range {
    float low, high;
    Resolution resolution;
  };
  const Range ranges[] = {{20, 20000, Resolution::kHigh},
                          {10, 40000, Resolution::kMed},
                          {5, 25000, Resolution::kLow},
                          {1, 1E30f, Resolution::kHigh}};
  for (int trial = 0; trial < 24; ++trial) {
    SpeakerModel model;
    model.driverCount = static_cast<int16_t>(1 + trial % kMaxDrivers);
    for (int slot = 1; slot <= model.driverCount; ++slot)
      model.drivers[slot] = randomDriver(rng, std::uniform_int_distribution<int>(0, 13)(rng));
    for (const Range& range : ranges) {
      ModelerSettings settings;
      settings.lowLimitHz = range.low;
      settings.highLimitHz = range.high;
      settings.resolution = range.resolution;
      const std::vector<float> want = curveOneAtATime(model, settings);
      std::vector<float> got;
      const int points = computeResponseCurve(model, settings, [&](int, float f, float m, float p) {
        got.insert(got.end(), {f, m, p});
      });
      EXPECT_EQ(points * 3, static_cast<int>(got.size()));
      ASSERT_EQ(want.size(), got.size())
          << "trial " << trial << " " << resolutionLabel(range.resolution);
      int wrong = 0;
      for (std::size_t i = 0; i < want.size(); ++i) wrong += !sameBits(want[i], got[i]);
      EXPECT_EQ(wrong, 0) << "trial " << trial << " " << range.low << ".." << range.high << " "
                          << resolutionLabel(range.resolution)
                          << " (vectorised: " << lanes::vectorised() << ")";
    }
  }
}

// Nine drivers of every kind, the edges included, over a grid of several blocks: a prepared grid
// gives what the whole-grid evaluation gives, to the bit, with each driver's own network and with
// networks built from other part values in its place (some slots keeping their own).
TEST(PreparedGrid, VariantsGiveTheWholeGridResultsToTheBit) {
  std::mt19937 rng(2212);
  for (int trial = 0; trial < 16; ++trial) {
    SpeakerModel model;
    model.driverCount = static_cast<int16_t>(1 + trial % kMaxDrivers);
    for (int slot = 1; slot <= model.driverCount; ++slot)
      model.drivers[slot] = randomDriver(rng, (trial + slot) % network::kChoiceCount);
    const std::vector<float> f = frequenciesFor(model.drivers[1]);
    const PreparedGrid grid(model, model.driverCount, f.data(), f.size());
    ASSERT_EQ(grid.size(), f.size());

    SpeakerModel variant = model;
    std::array<network::NetworkPolynomial, kMaxDrivers + 1> polynomials;
    PreparedGrid::Networks own{}, changed{};
    for (int slot = 1; slot <= model.driverCount; ++slot) {
      if (slot % 3 == 0) continue;
      DriverParams& d = variant.drivers[slot];
      for (int k = 1; k < network::kComponentSlots && d.components[k] >= 0; ++k)
        d.components[k] *= std::uniform_real_distribution<float>(0.8f, 1.2f)(rng);
      prepareNetwork(d);
      network::buildNetworkPolynomial(d.crossoverChoice, d.components, polynomials[slot]);
      changed[slot] = &polynomials[slot];
    }
    struct Case {
      const char* name;
      const SpeakerModel& model;
      const PreparedGrid::Networks& networks;
    };
    for (const Case& c : {Case{"own", model, own}, Case{"changed", variant, changed}}) {
      std::vector<float> wantM(f.size()), wantP(f.size()), gotM(f.size()), gotP(f.size());
      systemResponseGrid(c.model, c.model.driverCount, f.data(), f.size(), wantM.data(),
                         wantP.data());
      grid.systemResponse(c.networks, gotM.data(), gotP.data());
      int wrong = 0;
      for (std::size_t i = 0; i < f.size(); ++i) {
        if (sameBits(wantM[i], gotM[i]) && sameBits(wantP[i], gotP[i])) continue;
        if (++wrong <= 3)
          ADD_FAILURE() << c.name << " trial " << trial << " f " << f[i] << ": prepared " << gotM[i]
                        << " " << gotP[i] << ", whole grid " << wantM[i] << " " << wantP[i];
      }
      EXPECT_EQ(wrong, 0) << c.name << " trial " << trial;
    }
  }
}

// Variants of nine-driver crossovers summed as complex numbers against the sum of the drivers'
// transfer functions in double, over a grid of several stretches: the error at each point, as a
// part of the drivers' own sizes there (which the sum may cancel), stays at float rounding.
TEST(PreparedGrid, SummedVariantsAgreeWithTheSumInDouble) {
  std::mt19937 rng(2220);
  std::vector<float> f;
  for (int i = 0; i <= 300; ++i) f.push_back(10 * std::pow(4000.0f, i / 300.0f));
  double worstSummed = 0, worstTurned = 0, squaresSummed = 0, squaresTurned = 0;
  std::size_t differing = 0;
  for (int trial = 0; trial < 12; ++trial) {
    SpeakerModel model;
    model.driverCount = kMaxDrivers;
    for (int slot = 1; slot <= kMaxDrivers; ++slot)
      model.drivers[slot] = testing::randomDriver((trial + slot) % network::kChoiceCount, rng);
    const PreparedGrid grid(model, kMaxDrivers, f.data(), f.size());
    SpeakerModel variant = model;
    std::array<network::NetworkPolynomial, kMaxDrivers + 1> polynomials;
    PreparedGrid::Networks changed{};
    for (int slot = 1; slot <= kMaxDrivers; ++slot) {
      if (slot % 3 == 0) continue;
      DriverParams& d = variant.drivers[slot];
      for (int k = 1; k < network::kComponentSlots && d.components[k] >= 0; ++k)
        d.components[k] *= std::uniform_real_distribution<float>(0.9f, 1.1f)(rng);
      prepareNetwork(d);
      network::buildNetworkPolynomial(d.crossoverChoice, d.components, polynomials[slot]);
      changed[slot] = &polynomials[slot];
    }
    std::vector<float> sm(f.size()), sp(f.size()), tm(f.size()), tp(f.size());
    grid.summedResponse(changed, sm.data(), sp.data());
    grid.systemResponse(changed, tm.data(), tp.data());
    for (std::size_t i = 0; i < f.size(); ++i) {
      testing::Complex want = 0;
      double size = 0;
      for (int slot = 1; slot <= kMaxDrivers; ++slot) {
        const testing::Complex h = testing::referenceDriver(variant.drivers[slot], f[i]);
        want += h;
        size += std::abs(h);
      }
      const double summed = std::abs(std::polar(double(sm[i]), double(sp[i])) - want) / size;
      const double turned = std::abs(std::polar(double(tm[i]), double(tp[i])) - want) / size;
      worstSummed = std::max(worstSummed, summed);
      worstTurned = std::max(worstTurned, turned);
      squaresSummed += summed * summed, squaresTurned += turned * turned;
      EXPECT_LT(summed, 5E-5) << "trial " << trial << " f " << f[i] << ": " << sm[i] << " " << sp[i]
                              << " against " << want;
      EXPECT_LE(std::fabs(sp[i]), std::numbers::pi_v<float>) << "trial " << trial << " f " << f[i];
      differing += !sameBits(sm[i], tm[i]) || !sameBits(sp[i], tp[i]);
    }
  }
  // No stretch here needs the rare paths: the sums are the complex ones, not the turned ones.
  EXPECT_GT(differing, 12 * f.size() / 2);
  // And over all points no less exact than the turn-by-turn sum.
  EXPECT_LE(squaresSummed, squaresTurned);
  std::printf("relative error, worst and RMS: summed %.3g %.3g, turn by turn %.3g %.3g\n",
              worstSummed, std::sqrt(squaresSummed / double(12 * f.size())), worstTurned,
              std::sqrt(squaresTurned / double(12 * f.size())));
}

// Drivers of every kind with the engine's edges (no damping, levels far out of range, a depth
// too long for a float), each odd frequency (0, negative, NaN, infinite, a corner) in a stretch
// of its own among ordinary ones: every point of the complex sum is the turn-by-turn one within
// the float rounding of the drivers' sizes and phases there, or, where a rare path answers, the
// same to the bit; and no figure is NaN or infinite.
TEST(PreparedGrid, SummedStretchesAgreeWithTheTurnByTurnSumAtTheEdges) {
  std::mt19937 rng(2221);
  constexpr std::size_t kStretch = 128;  // the prepared grid's block
  for (int trial = 0; trial < 24; ++trial) {
    SpeakerModel model;
    model.driverCount = static_cast<int16_t>(1 + trial % kMaxDrivers);
    for (int slot = 1; slot <= model.driverCount; ++slot)
      model.drivers[slot] = randomDriver(rng, (trial + slot) % network::kChoiceCount);
    const std::vector<float> odd = frequenciesFor(model.drivers[1]);
    std::vector<float> f;
    for (std::size_t v = 301; v < odd.size(); ++v) {
      for (std::size_t i = 0; i + 1 < kStretch; ++i) f.push_back(odd[(i * 7 + v) % 301]);
      f.push_back(odd[v]);
    }
    const PreparedGrid grid(model, model.driverCount, f.data(), f.size());
    const PreparedGrid::Networks own{};
    const std::size_t n = f.size();
    std::vector<float> sm(n), sp(n), tm(n), tp(n), allowed(n, 0.0f), dm(n), dp(n);
    grid.summedResponse(own, sm.data(), sp.data());
    grid.systemResponse(own, tm.data(), tp.data());
    for (int slot = 1; slot <= model.driverCount; ++slot) {
      evaluateDriverGrid(model.drivers[slot], driverConstants(model.drivers[slot]), f.data(), n,
                         dm.data(), dp.data());
      // The turn-by-turn sum adds each angle to the driver's whole phase in float, which
      // rounds it by a part of that phase (thousands of radians for a deep driver at 1 MHz).
      for (std::size_t i = 0; i < n; ++i)
        allowed[i] +=
            dm[i] * (1E-4f + 4 * std::numeric_limits<float>::epsilon() * std::fabs(dp[i]));
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::string where = "trial " + std::to_string(trial) + " f " + std::to_string(f[i]);
      EXPECT_TRUE(std::isfinite(sm[i]) && std::isfinite(sp[i]))
          << where << ": " << sm[i] << " " << sp[i];
      if (sameBits(sm[i], tm[i]) && sameBits(sp[i], tp[i])) continue;
      const double apart = std::abs(std::polar(double(sm[i]), double(sp[i])) -
                                    std::polar(double(tm[i]), double(tp[i])));
      EXPECT_LE(apart, allowed[i]) << where << ": summed " << sm[i] << " " << sp[i]
                                   << ", turn by turn " << tm[i] << " " << tp[i];
    }
  }
}

}  // namespace
}  // namespace modeler
