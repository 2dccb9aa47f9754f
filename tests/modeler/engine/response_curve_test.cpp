#include "modeler/engine/response_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "modeler/model/model_file.h"
#include "tests/modeler/response_reference.h"

namespace modeler {
namespace {

struct Point {
  int index;
  float f, m, p;
};

std::vector<Point> curveOf(const SpeakerModel& model, const ModelerSettings& settings) {
  std::vector<Point> points;
  const int count = computeResponseCurve(model, settings, [&](int k, float f, float m, float p) {
    points.push_back({k, f, m, p});
  });
  EXPECT_EQ(count, static_cast<int>(points.size()));
  return points;
}

TEST(ResolutionStep, RepeatedRootsOfTwo) {
  EXPECT_FLOAT_EQ(resolutionStep(Resolution::kLow), 1.4142135f);
  EXPECT_FLOAT_EQ(resolutionStep(Resolution::kMed), 1.1892071f);
  EXPECT_FLOAT_EQ(resolutionStep(Resolution::kHigh), 1.0905077f);
  EXPECT_EQ(resolutionStep(ModelerSettings().resolution), resolutionStep(Resolution::kLow));
}

TEST(ComputeResponseCurve, GridPerResolution) {
  struct Case {
    Resolution resolution;
    float low, high;
    int points;
    float first, last;
  } cases[] = {
      {Resolution::kLow, 11.52001f, 40000, 24, 16.29f, 47186},
      {Resolution::kMed, 11.52001f, 40000, 48, 13.70f, 47186},
      {Resolution::kHigh, 11.52001f, 40000, 95, 12.56f, 43270},
      {Resolution::kHigh, 11.00001f, 40000, 95, 12.00f,
       41317},  // the widest range the options allow
      {Resolution::kLow, 1000.00001f, 1000.5f, 1, 1414.21f, 1414.21f},
      // The rounding carried forward leaves the fourth point at 199.99998, below the limit.
      {Resolution::kMed, 100.00001f, 200, 5, 118.92f, 237.84f},
  };
  SpeakerModel model;
  clearModel(model);
  for (const Case& c : cases) {
    ModelerSettings settings;
    settings.resolution = c.resolution;
    settings.lowLimitHz = c.low;
    settings.highLimitHz = c.high;
    const std::vector<Point> points = curveOf(model, settings);
    ASSERT_EQ(static_cast<int>(points.size()), c.points)
        << resolutionLabel(c.resolution) << " " << c.low;
    EXPECT_NEAR(points.front().f, c.first, 0.005f) << resolutionLabel(c.resolution) << " " << c.low;
    EXPECT_NEAR(points.back().f, c.last, 0.5f) << resolutionLabel(c.resolution) << " " << c.low;
    // The grid is built by repeated float multiplication; the last point is the first one at
    // or above the high limit.
    float f = c.low;
    const float r = resolutionStep(c.resolution);
    for (std::size_t i = 0; i < points.size(); ++i) {
      f = f * r;
      EXPECT_EQ(points[i].index, static_cast<int>(i) + 1);
      EXPECT_EQ(points[i].f, f) << resolutionLabel(c.resolution) << " point " << i + 1;
      EXPECT_EQ(points[i].f < c.high, i + 1 < points.size())
          << resolutionLabel(c.resolution) << " point " << i + 1;
    }
  }
}

// Settings the options box never makes still end, within the curve's 100 slots.
TEST(ComputeResponseCurve, SettingsOutsideTheOptionsStillEnd) {
  SpeakerModel model;
  clearModel(model);
  struct Case {
    float low, high;
    int points;
  } cases[] = {{0, 40000, 0},           {-5, 40000, 0},          {std::nanf(""), 40000, 0},
               {1, 40000, kCurveSlots}, {100, std::nanf(""), 1}, {100, 50, 1}};
  for (const Case& c : cases) {
    ModelerSettings settings;
    settings.resolution = Resolution::kHigh;
    settings.lowLimitHz = c.low;
    settings.highLimitHz = c.high;
    EXPECT_EQ(static_cast<int>(curveOf(model, settings).size()), c.points)
        << c.low << " " << c.high;
  }
}

DriverParams flatDriver(float sensitivityDb, const char* polarity) {
  DriverParams d;
  clearDriver(d);
  d.sensitivityDb = sensitivityDb;
  d.polarity = polarity;
  return d;
}

// No drivers, and drivers that cancel: the consumer gets the silent level, whose logarithm is a
// number, and a finite phase.
TEST(ComputeResponseCurve, SilenceIsAFiniteLevel) {
  SpeakerModel none;
  clearModel(none);
  SpeakerModel cancelling;
  clearModel(cancelling);
  cancelling.driverCount = 2;
  cancelling.drivers[1] = flatDriver(90, "N");
  cancelling.drivers[2] = flatDriver(90, "Y");
  for (const SpeakerModel* model : {&none, &cancelling}) {
    for (const Point& p : curveOf(*model, ModelerSettings{})) {
      EXPECT_GE(p.m, kSilentMagnitude) << model->driverCount << " drivers, f " << p.f;
      EXPECT_LT(20 * std::log10(p.m), -50) << model->driverCount << " drivers, f " << p.f;
      EXPECT_TRUE(std::isfinite(std::log10(p.m)));
      EXPECT_TRUE(std::isfinite(p.p));
    }
  }
  for (const Point& p : curveOf(none, ModelerSettings{})) {
    EXPECT_EQ(p.m, kSilentMagnitude);
    EXPECT_EQ(p.p, 0);
  }
}

// Only slots 1..driverCount count.
TEST(ComputeResponseCurve, AddsTheDriversInUse) {
  SpeakerModel model;
  clearModel(model);
  model.drivers[1] = flatDriver(20, "N");
  model.drivers[2] = flatDriver(20, "N");
  model.drivers[3] = flatDriver(60, "N");
  model.driverCount = 2;
  for (const Point& p : curveOf(model, ModelerSettings{})) EXPECT_FLOAT_EQ(p.m, 20) << p.f;
}

// Random models of up to nine drivers against the sum of the double reference: 0.01 dB and 0.1
// degree wherever the level is within 60 dB of the model's reference level.
TEST(ComputeResponseCurve, MatchesTheDoubleReference) {
  std::mt19937 rng(2024);
  const Resolution resolutions[] = {Resolution::kLow, Resolution::kMed, Resolution::kHigh};
  int compared = 0;
  int choice = 0;
  for (int i = 0; i < 300; ++i) {
    SpeakerModel model;
    clearModel(model);
    model.driverCount = static_cast<int16_t>(1 + i % kMaxDrivers);
    for (int slot = 1; slot <= model.driverCount; ++slot)
      model.drivers[slot] = testing::randomDriver(choice++ % network::kChoiceCount, rng);
    recomputeReferenceLevel(model);
    ModelerSettings settings;
    settings.resolution = resolutions[i % 3];
    for (const Point& p : curveOf(model, settings)) {
      testing::Complex want = 0;
      for (int slot = 1; slot <= model.driverCount; ++slot)
        want += testing::referenceDriver(model.drivers[slot], p.f);
      if (testing::levelDb(want) < model.referenceLevel - 60) continue;
      ++compared;
      EXPECT_NEAR(20 * std::log10(double(p.m)), testing::levelDb(want), 0.01)
          << "model " << i << " point " << p.index << " f " << p.f;
      EXPECT_NEAR(testing::phaseDifferenceDegrees(p.p, std::arg(want)), 0, 0.1)
          << "model " << i << " point " << p.index << " f " << p.f;
    }
  }
  EXPECT_GT(compared, 10000);
}

// A newcomer's first plot is one of the shipped samples: each must sum the way a builder would
// design it, within 4 dB from 200 Hz to 15 kHz. The sum is the double-precision reference's, at
// 48 points per octave, so that no hole between the plot's grid points hides.
TEST(SampleModels, SumWithinFourDecibelsFrom200HzTo15kHz) {
  for (const char* name : {"TWOWAY.MOD", "THREEWAY.MOD", "FULLRNG.MOD"}) {
    const std::filesystem::path path =
        std::filesystem::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES" / name;
    SpeakerModel model;
    clearModel(model);
    const platform::Status loaded =
        loadModelFile(model, path.string(), std::string("XFILES\\") + name, platform::hostFiles());
    ASSERT_TRUE(loaded) << name << ": " << loaded.error();
    double lowest = 1e9, highest = -1e9, lowestAt = 0;
    for (double f = 200; f <= 15000; f *= std::pow(2.0, 1.0 / 48)) {
      testing::Complex sum = 0;
      for (int i = 1; i <= model.driverCount; ++i)
        sum += testing::referenceDriver(model.drivers[i], f);
      const double db = 20 * std::log10(std::abs(sum));
      if (db < lowest) lowestAt = f;
      lowest = std::min(lowest, db);
      highest = std::max(highest, db);
    }
    EXPECT_LE(highest - lowest, 4.0)
        << name << ": " << lowest << " dB at " << lowestAt << " Hz, highest " << highest << " dB";
  }
}

}  // namespace
}  // namespace modeler
