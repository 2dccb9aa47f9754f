#include "modeler/engine/tolerance_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "modeler/engine/response_curve.h"
#include "modeler/engine/response_grid.h"
#include "modeler/model/model_file.h"
#include "tests/modeler/response_reference.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;
using network::ElementKind;

const fs::path kSamples = fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES";

SpeakerModel sample(const std::string& name) {
  SpeakerModel model;
  clearModel(model);
  const platform::Status loaded =
      loadModelFile(model, (kSamples / name).string(), "XFILES\\" + name, platform::hostFiles());
  EXPECT_TRUE(loaded) << name << ": " << loaded.error();
  return model;
}

SpeakerModel randomModel(std::mt19937& rng) {
  SpeakerModel model;
  clearModel(model);
  model.driverCount = kMaxDrivers;
  for (int slot = 1; slot <= kMaxDrivers; ++slot)
    model.drivers[slot] = testing::randomDriver(slot % 14, rng);
  return model;
}

std::vector<float> highGrid() {
  ModelerSettings settings;
  settings.resolution = Resolution::kHigh;
  return curveFrequencies(settings);
}

// Each part moves by its own kind's tolerance and stays within it, under either distribution;
// the load, the parts of a kind that is exact and the end of the list stay as they were.
TEST(DrawnComponents, EachPartStaysWithinItsKindsTolerance) {
  std::mt19937 rng(5);
  const SpeakerModel model = randomModel(rng);
  for (PartDistribution distribution : {PartDistribution::kUniform, PartDistribution::kNormal}) {
    ToleranceSweep sweep;
    sweep.tolerances = {.resistorPercent = 2, .inductorPercent = 0, .capacitorPercent = 10};
    sweep.distribution = distribution;
    for (int run = 0; run < 200; ++run) {
      for (int slot = 1; slot <= model.driverCount; ++slot) {
        const DriverParams& d = model.drivers[slot];
        const network::Components drawn = drawnComponents(d, slot, sweep, run);
        EXPECT_EQ(drawn[0], d.components[0]) << "slot " << slot;
        for (int k = 1; k < network::kComponentSlots; ++k) {
          const ElementKind kind = network::elementOf(d.crossoverChoice, k).kind;
          const double t = kind == ElementKind::kNone || d.components[k] < 0
                               ? 0
                               : tolerancePercentOf(sweep.tolerances, kind) / 100;
          const double ratio = drawn[k] / double(d.components[k]);
          if (t == 0) {
            EXPECT_EQ(drawn[k], d.components[k]) << "slot " << slot << " k " << k;
          } else {
            EXPECT_LE(std::fabs(ratio - 1), t * (1 + 1E-6)) << "slot " << slot << " k " << k;
            EXPECT_NE(drawn[k], d.components[k]) << "slot " << slot << " k " << k;
          }
        }
      }
    }
  }
}

// The factors spread as each distribution says: uniform over 1 +- t with its standard deviation
// t / sqrt(3); normal with t as three standard deviations; each part and run a draw of its own.
TEST(PartFactor, SpreadsAsItsDistributionSays) {
  struct Case {
    PartDistribution distribution;
    double deviation;  // in units of t
  };
  for (const Case& c : {Case{PartDistribution::kUniform, 1 / std::sqrt(3.0)},
                        Case{PartDistribution::kNormal, 1 / 3.0}}) {
    ToleranceSweep sweep;
    sweep.distribution = c.distribution;
    sweep.seed = 77;
    const int n = 20000;
    double sum = 0, squares = 0, lowest = 2, highest = 0;
    for (int run = 0; run < n; ++run) {
      const double u = (partFactor(sweep, 10, run, 1 + run % 9, 1 + run % 8) - 1) / 0.1;
      sum += u, squares += u * u;
      lowest = std::min(lowest, u), highest = std::max(highest, u);
    }
    const double mean = sum / n, deviation = std::sqrt(squares / n - mean * mean);
    EXPECT_NEAR(mean, 0, 0.02) << int(c.distribution);
    EXPECT_NEAR(deviation, c.deviation, 0.02 * c.deviation) << int(c.distribution);
    EXPECT_GE(lowest, -1) << int(c.distribution);
    EXPECT_LE(highest, 1) << int(c.distribution);
    // Neighbouring parts and runs do not draw the same.
    EXPECT_NE(partFactor(sweep, 10, 0, 1, 1), partFactor(sweep, 10, 0, 1, 2));
    EXPECT_NE(partFactor(sweep, 10, 0, 1, 1), partFactor(sweep, 10, 1, 1, 1));
    EXPECT_NE(partFactor(sweep, 10, 0, 1, 1), partFactor(sweep, 10, 0, 2, 1));
  }
}

// The figures against a sort and the percentiles' definition: linear between the two nearest
// ranks of the sorted values, h = (n - 1) q; few values and a sweep's many, even and odd counts,
// and values spread evenly, in ties, in a narrow cluster, in two clusters far apart, with one
// outlier, all alike, and with many alike beside a few others.
TEST(SpreadOf, IsTheSortedValuesInterpolated) {
  enum Shape { kEven, kTies, kCluster, kTwoClusters, kOutlier, kAlike, kMostlyAlike };
  std::mt19937 rng(11);
  for (std::size_t n : {1, 2, 3, 4, 20, 21, 22, 101, 1000, 1001, 9999, 10000, 30001}) {
    for (Shape shape : {kEven, kTies, kCluster, kTwoClusters, kOutlier, kAlike, kMostlyAlike}) {
      std::vector<float> values(n);
      for (std::size_t i = 0; i < n; ++i) {
        const float u = std::uniform_real_distribution<float>(-50, 50)(rng);
        switch (shape) {
          case kEven:
            values[i] = u;
            break;
          case kTies:
            values[i] = float(rng() % 5);
            break;
          case kCluster:
            values[i] = 90 + u * 1E-5f;
            break;
          case kTwoClusters:
            values[i] = (i % 3 ? -120.0f : 3E6f) + u * 1E-3f;
            break;
          case kOutlier:
            values[i] = i == n / 2 ? 1E30f : -7 + u * 1E-4f;
            break;
          case kAlike:
            values[i] = -3.25f;
            break;
          case kMostlyAlike:
            values[i] = rng() % 100 ? 12.5f : u;
            break;
        }
      }
      std::vector<float> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      auto at = [&](double q) {
        const double h = double(n - 1) * q;
        const std::size_t low = std::size_t(h);
        const double next = low + 1 < n ? sorted[low + 1] : sorted[low];
        return sorted[low] + (h - double(low)) * (next - sorted[low]);
      };
      const Spread s = spreadOf(values);
      const double want[] = {sorted.front(), at(0.05), at(0.5), at(0.95), sorted.back()};
      const double got[] = {s.min, s.p5, s.p50, s.p95, s.max};
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ(got[i], want[i]) << "n " << n << " shape " << shape << " figure " << i;
    }
  }
}

// With every tolerance 0, every figure of the envelope is the nominal curve, which is the
// response curve itself; the sample models and random nine-driver models at HIGH resolution.
TEST(ToleranceEnvelope, ZeroToleranceGivesTheNominalCurveEverywhere) {
  std::mt19937 rng(17);
  std::vector<SpeakerModel> models = {sample("TWOWAY.MOD"), sample("THREEWAY.MOD"),
                                      sample("FULLRNG.MOD"), randomModel(rng), randomModel(rng)};
  ModelerSettings settings;
  settings.resolution = Resolution::kHigh;
  for (std::size_t m = 0; m < models.size(); ++m) {
    ToleranceSweep sweep;
    sweep.runs = 50;
    sweep.threads = 3;
    const ToleranceEnvelope e = toleranceEnvelope(models[m], curveFrequencies(settings), sweep);
    std::vector<float> levels, phases;
    computeResponseCurve(models[m], settings, [&](int, float, float magnitude, float phase) {
      levels.push_back(20 * std::log10(magnitude));
      phases.push_back(phase * 180 / 3.14159f);
    });
    ASSERT_EQ(e.levelDb.size(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(e.levelDb[i], levels[i]) << "model " << m << " point " << i;
      EXPECT_EQ(e.phaseDegrees[i], phases[i]) << "model " << m << " point " << i;
      for (const auto& [spread, nominal] :
           {std::pair(e.level[i], levels[i]), std::pair(e.phase[i], phases[i])})
        for (double figure : {spread.min, spread.p5, spread.p50, spread.p95, spread.max})
          EXPECT_EQ(figure, double(nominal)) << "model " << m << " point " << i;
    }
  }
}

// One part before a resistive load: the series inductor's low-pass and the series capacitor's
// high-pass (the resistor-capacitor one). Level and phase move monotonically with the part, so
// each figure of the envelope must lie where the analytic response puts that quantile of the
// part's uniform draw: the minimum and maximum at the tolerance's edges, within the sampling.
TEST(ToleranceEnvelope, OnePartNetworksReachTheAnalyticExtremes) {
  struct Case {
    const char* name;
    int choice;
    float part;
    ElementKind kind;
  };
  const Case cases[] = {
      {"series L low-pass", crossover::kFirstLowpass, 2.5E-3f, ElementKind::kInductor},
      {"series C high-pass", crossover::kFirstHighpass, 40E-6f, ElementKind::kCapacitor}};
  const double load = 8, t = 0.1;
  const int runs = 2000;
  for (const Case& c : cases) {
    SpeakerModel model;
    clearModel(model);
    model.driverCount = 1;
    DriverParams& d = model.drivers[1];
    d.polarity = "N";
    d.crossoverChoice = static_cast<int16_t>(c.choice);
    d.components[0] = static_cast<float>(load);
    d.components[1] = c.part;
    d.components[2] = -1;
    prepareNetwork(d);
    ToleranceSweep sweep;
    sweep.tolerances = {10, 10, 10};
    sweep.runs = runs;
    sweep.threads = 4;
    const std::vector<float> f = highGrid();
    const ToleranceEnvelope e = toleranceEnvelope(model, f, sweep);

    for (std::size_t i = 0; i < f.size(); ++i) {
      // The response with the part at factor 1 + t u, in dB and degrees.
      auto response = [&](double u) {
        const double value = c.part * (1 + t * u);
        const std::complex<double> s(0, 6.28318 * f[i]);
        const std::complex<double> h = c.kind == ElementKind::kInductor
                                           ? 1.0 / (1.0 + s * value / load)
                                           : s * value * load / (1.0 + s * value * load);
        return std::pair(testing::levelDb(h), std::arg(h) * 180 / std::numbers::pi);
      };
      // Quantile q of u in [-1, 1] is 2q - 1; `spread` in u allows for the sampling.
      auto check = [&](double figure, double q, double spread, bool level, const char* what) {
        const double lo = std::max(-1.0, 2 * q - 1 - spread),
                     hi = std::min(1.0, 2 * q - 1 + spread);
        auto value = [&](double u) { return level ? response(u).first : response(u).second; };
        const bool rising = value(1) > value(-1);
        // A figure falling with u sits at the opposite quantile of u.
        const double a = rising ? value(lo) : value(-hi), b = rising ? value(hi) : value(-lo);
        const double slack = level ? 2E-4 : 2E-3;
        EXPECT_GE(figure, std::min(a, b) - slack) << c.name << " " << what << " at " << f[i];
        EXPECT_LE(figure, std::max(a, b) + slack) << c.name << " " << what << " at " << f[i];
      };
      for (bool level : {true, false}) {
        const Spread& s = level ? e.level[i] : e.phase[i];
        check(s.min, 0, 10.0 / runs, level, level ? "level min" : "phase min");
        check(s.p5, 0.05, 0.05, level, level ? "level 5%" : "phase 5%");
        check(s.p50, 0.5, 0.05, level, level ? "level 50%" : "phase 50%");
        check(s.p95, 0.95, 0.05, level, level ? "level 95%" : "phase 95%");
        check(s.max, 1, 10.0 / runs, level, level ? "level max" : "phase max");
      }
    }
  }
}

// The same seed gives the same runs on any number of threads, and a run is the same in a short
// sweep and a long one; another seed gives other runs.
TEST(SweepResponses, RunsDependOnTheSeedAndTheRunAlone) {
  std::mt19937 rng(3);
  const SpeakerModel model = randomModel(rng);
  const std::vector<float> f = highGrid();
  const std::size_t n = f.size();
  auto sweepOf = [&](int runs, int threads, std::uint64_t seed) {
    ToleranceSweep sweep;
    sweep.tolerances = {5, 5, 5};
    sweep.distribution = PartDistribution::kNormal;
    sweep.runs = runs;
    sweep.threads = threads;
    sweep.seed = seed;
    std::vector<float> m(n * runs), p(n * runs);
    sweepResponses(model, f.data(), n, sweep, m.data(), p.data());
    // Run by run, point by point.
    std::vector<float> byRun;
    for (int r = 0; r < runs; ++r)
      for (std::size_t i = 0; i < n; ++i)
        byRun.insert(byRun.end(), {m[i * runs + r], p[i * runs + r]});
    return byRun;
  };
  // More runs than a thread takes at a time, so that several threads share them.
  const std::vector<float> one = sweepOf(300, 1, 9);
  for (int threads : {2, 5, 16}) {
    const std::vector<float> many = sweepOf(300, threads, 9);
    ASSERT_EQ(one.size(), many.size());
    EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(float)), 0)
        << threads << " threads";
  }
  const std::vector<float> shorter = sweepOf(70, 3, 9);
  EXPECT_EQ(std::memcmp(one.data(), shorter.data(), shorter.size() * sizeof(float)), 0);
  EXPECT_NE(sweepOf(300, 1, 10), one);
}

}  // namespace
}  // namespace modeler
