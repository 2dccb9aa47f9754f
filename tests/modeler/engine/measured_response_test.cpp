#include "modeler/engine/measured_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "modeler/engine/response_curve.h"
#include "modeler/engine/response_engine.h"
#include "modeler/model/model_file.h"
#include "numtext/number_text.h"
#include "tests/modeler/response_reference.h"

namespace modeler {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

SpeakerModel sampleModel(const char* name) {
  const std::filesystem::path path =
      std::filesystem::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES" / name;
  SpeakerModel model;
  clearModel(model);
  const platform::Status loaded =
      loadModelFile(model, path.string(), std::string("XFILES\\") + name, platform::hostFiles());
  EXPECT_TRUE(loaded) << name << ": " << loaded.error();
  return model;
}

// The driver alone as a file would hold it: its parametric response without network, depth and
// polarity, at 48 points per octave from 10 Hz to 50 kHz, written as an FRD text with four
// decimals (with or without its phase) and read back by the reader.
MeasuredCurve frdOf(const DriverParams& driver, bool withPhase) {
  DriverParams bare = driver;
  bare.crossoverChoice = crossover::kNone;
  bare.depthInches = 0;
  bare.polarity = "N";
  std::string text = "* the driver alone\nFreq dB Phase\n";
  char line[96];
  for (double f = 10; f <= 50000; f *= std::pow(2.0, 1.0 / 48)) {
    const DriverResponse r = evaluateDriver(bare, float(f));
    const double db = 20 * std::log10(double(r.magnitude));
    if (withPhase)
      std::snprintf(line, sizeof line, "%.4f %.4f %.4f\n", f, db, r.phase * 180 / kPi);
    else
      std::snprintf(line, sizeof line, "%.4f\t%.4f\n", f, db);
    text += line;
  }
  auto curve = readFrdText(text, "DRIVER.FRD");
  EXPECT_TRUE(curve.ok()) << curve.error();
  return curve.value();
}

struct CurvePoint {
  double f, magnitude, phase;
};

std::vector<CurvePoint> todaysCurve(const SpeakerModel& model, Resolution resolution) {
  ModelerSettings settings;
  settings.resolution = resolution;
  std::vector<CurvePoint> points;
  computeResponseCurve(model, settings, [&](int, float f, float m, float p) {
    points.push_back({f, m, p});
  });
  return points;
}

std::vector<double> frequenciesOf(const std::vector<CurvePoint>& points) {
  std::vector<double> f;
  for (const CurvePoint& p : points) f.push_back(p.f);
  return f;
}

// Every driver given by an FRD made from its own parametric response (with phase), every load
// the resistor k0: the sum is today's within 0.01 dB and 0.1 degree at every point of every
// resolution, for the shipped samples and for random models of up to four drivers. Their
// corners are damped as drivers are (0.35 and more, Q up to 1.4): a peak of Q 5 between points
// 1/48 octave apart is off by up to 0.03 dB when the level is taken linear between them.
TEST(MeasuredResponse, FrdsOfTheDriversThemselvesGiveTodaysSum) {
  std::vector<std::pair<std::string, SpeakerModel>> models;
  for (const char* name : {"TWOWAY.MOD", "THREEWAY.MOD", "FULLRNG.MOD"})
    models.emplace_back(name, sampleModel(name));
  std::mt19937 rng(48);
  for (int i = 0; i < 12; ++i) {
    SpeakerModel model;
    clearModel(model);
    model.driverCount = int16_t(1 + i % 4);
    for (int slot = 1; slot <= model.driverCount; ++slot) {
      DriverParams& d = model.drivers[slot];
      d = testing::randomDriver(int(rng() % 14), rng);
      d.lowDamping = std::max(d.lowDamping, 0.35f);
      d.highDamping = std::max(d.highDamping, 0.35f);
    }
    models.emplace_back("random model " + std::to_string(i), model);
  }
  int compared = 0;
  double worstDb = 0, worstDegrees = 0;
  for (const auto& [name, model] : models) {
    MeasuredDrivers measured;
    for (int slot = 1; slot <= model.driverCount; ++slot)
      measured[slot].frd = frdOf(model.drivers[slot], true);
    for (Resolution resolution : {Resolution::kLow, Resolution::kMed, Resolution::kHigh}) {
      const std::vector<CurvePoint> today = todaysCurve(model, resolution);
      const MeasuredResult result = measuredSystemResponse(model, measured, frequenciesOf(today));
      EXPECT_TRUE(result.notes.empty()) << name << ": " << result.notes.front();
      for (std::size_t i = 0; i < today.size(); ++i) {
        const Complex v = result.values[i];
        EXPECT_NEAR(20 * std::log10(std::abs(v)), 20 * std::log10(today[i].magnitude), 0.01)
            << name << " f " << today[i].f;
        EXPECT_NEAR(testing::phaseDifferenceDegrees(std::arg(v), today[i].phase), 0, 0.1)
            << name << " f " << today[i].f;
        worstDb = std::max(worstDb, std::fabs(20 * std::log10(std::abs(v) / today[i].magnitude)));
        worstDegrees = std::max(
            worstDegrees, std::fabs(testing::phaseDifferenceDegrees(std::arg(v), today[i].phase)));
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 2000);
  std::printf("%d points: worst %.4f dB, %.4f degrees\n", compared, worstDb, worstDegrees);
}

// The same drivers from their level alone: each one's minimum phase, behind its network and
// with its depth and polarity, is its parametric phase within 1 degree where its level is within
// 20 dB of its maximum (a parametric driver is minimum phase), and each file is noted once.
TEST(MeasuredResponse, LevelAloneGetsTheMinimumPhase) {
  const SpeakerModel model = sampleModel("THREEWAY.MOD");
  MeasuredDrivers measured;
  for (int slot = 1; slot <= model.driverCount; ++slot)
    measured[slot].frd = frdOf(model.drivers[slot], false);
  std::vector<double> f;
  for (double x = 20; x <= 20000; x *= std::pow(2.0, 1.0 / 12)) f.push_back(x);
  for (int slot = 1; slot <= model.driverCount; ++slot) {
    SCOPED_TRACE(slot);
    const MeasuredResult result = measuredDriverResponse(model, measured, slot, f);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0], "driver " + std::to_string(slot) + " " +
                                   numtext::quotedItem(model.drivers[slot].description, 52) +
                                   ": DRIVER.FRD has no phase; its minimum phase is used");
    double top = -1e9;
    for (const MeasuredPoint& p : measured[slot].frd->points)
      if (p.frequencyHz >= 20 && p.frequencyHz <= 20000) top = std::max(top, p.value);
    for (std::size_t i = 0; i < f.size(); ++i) {
      DriverParams bare = model.drivers[slot];
      bare.crossoverChoice = crossover::kNone;
      if (20 * std::log10(evaluateDriver(bare, float(f[i])).magnitude) < top - 20) continue;
      const DriverResponse want = evaluateDriver(model.drivers[slot], float(f[i]));
      EXPECT_NEAR(testing::phaseDifferenceDegrees(std::arg(result.values[i]), want.phase), 0, 1)
          << "f " << f[i];
      EXPECT_NEAR(20 * std::log10(std::abs(result.values[i])), 20 * std::log10(want.magnitude),
                  0.01)
          << "f " << f[i];
    }
  }
  // And their sum, on the plot's finest grid, where it is within 20 dB of its maximum.
  for (const char* name : {"TWOWAY.MOD", "THREEWAY.MOD", "FULLRNG.MOD"}) {
    SCOPED_TRACE(name);
    const SpeakerModel sample = sampleModel(name);
    MeasuredDrivers levels;
    for (int slot = 1; slot <= sample.driverCount; ++slot)
      levels[slot].frd = frdOf(sample.drivers[slot], false);
    const std::vector<CurvePoint> today = todaysCurve(sample, Resolution::kHigh);
    const MeasuredResult sum = measuredSystemResponse(sample, levels, frequenciesOf(today));
    EXPECT_EQ(sum.notes.size(), std::size_t(sample.driverCount));
    double top = 0;
    for (const CurvePoint& p : today) top = std::max(top, double(p.magnitude));
    for (std::size_t i = 0; i < today.size(); ++i) {
      if (today[i].magnitude < top / 10) continue;
      EXPECT_NEAR(testing::phaseDifferenceDegrees(std::arg(sum.values[i]), today[i].phase), 0, 1)
          << "f " << today[i].f;
    }
  }
}

// A driver with no network, depth or polarity: its response is the file, between the points
// linear in log frequency (level in dB, phase unwrapped), outside them the nearest point with
// one note naming the driver and the file.
TEST(MeasuredResponse, InterpolationAndTheFilesRange) {
  SpeakerModel model;
  clearModel(model);
  model.driverCount = 1;
  model.drivers[1].description = "Woofer";
  model.drivers[1].polarity = "N";
  struct Case {
    const char* what;
    std::vector<MeasuredPoint> points;
    double f, db, degrees;
    bool outside;
  };
  const Case cases[] = {
      {"on a point", {{100, 80, 10}, {400, 92, -90}}, 100, 80, 10, false},
      {"halfway in log frequency", {{100, 80, 10}, {400, 92, -90}}, 200, 86, -40, false},
      {"a quarter of the way", {{100, 80, 0}, {1600, 96, 40}}, 200, 84, 10, false},
      {"a wrapped phase is unwrapped", {{100, 80, 170}, {400, 80, -170}}, 200, 80, 180, false},
      {"below the file: its first point", {{100, 80, 10}, {400, 92, -90}}, 20, 80, 10, true},
      {"above the file: its last point", {{100, 80, 10}, {400, 92, -90}}, 5000, 92, -90, true},
      {"a file of one point", {{1000, 90, 5}}, 20, 90, 5, true},
      {"the end as written, to the float",
       {{100, 80, 10}, {400, 92, -90}},
       float(400.0001),
       92,
       -90,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeasuredDrivers measured;
    measured[1].frd = MeasuredCurve{"W.FRD", c.points, true};
    const double f[] = {c.f, c.f};
    const MeasuredResult result = measuredDriverResponse(model, measured, 1, f);
    ASSERT_EQ(result.values.size(), 2u);
    EXPECT_NEAR(20 * std::log10(std::abs(result.values[0])), c.db, 1E-9);
    EXPECT_NEAR(testing::phaseDifferenceDegrees(std::arg(result.values[0]), c.degrees * kPi / 180),
                0, 1E-9);
    if (c.outside) {
      ASSERT_EQ(result.notes.size(), 1u);
      EXPECT_EQ(result.notes[0],
                "driver 1 \"Woofer\": W.FRD covers " +
                    std::string(c.points.size() == 1 ? "1000 to 1000" : "100 to 400") +
                    " Hz; its nearest point stands for the frequencies outside");
    } else {
      EXPECT_TRUE(result.notes.empty()) << result.notes.front();
    }
  }
}

// What the model adds to a file: the network (into k0 or into the ZMA), the depth displacement
// and the polarity, as the parametric engine applies them.
TEST(MeasuredResponse, NetworkDepthAndPolarityApplyToTheFile) {
  SpeakerModel model;
  clearModel(model);
  model.driverCount = 1;
  DriverParams& d = model.drivers[1];
  d.polarity = "Y";
  d.depthInches = 13.5f;  // one turn at 1000 Hz
  d.crossoverChoice = crossover::kFirstLowpass;
  d.components[0] = 8, d.components[1] = 1e-3f, d.components[2] = -1;
  prepareNetwork(d);
  MeasuredDrivers measured;
  measured[1].frd = MeasuredCurve{"T.FRD", {{10, 90, 0}, {100000, 90, 0}}, true};
  const double f[] = {1000, 1273.24};
  const MeasuredResult intoK0 = measuredDriverResponse(model, measured, 1, f);
  const double level = std::pow(10.0, 90 / 20.0);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(f[i]);
    const double w = 6.28318 * f[i];
    const Complex lowpass = 8.0 / Complex(8, w * double(d.components[1]));
    const Complex want = level * lowpass * std::polar(1.0, 13.5 * w / 13500 + 3.14159);
    EXPECT_LT(std::abs(intoK0.values[i] - want), 1E-9 * level);
  }
  // Into a voice coil given by its ZMA (Re 6 ohm, Le 0.5 mH, sampled densely).
  std::vector<MeasuredPoint> coil;
  for (double x = 10; x <= 40000; x *= std::pow(2.0, 1.0 / 96)) {
    const Complex z(6, 6.28318 * x * 0.5e-3);
    coil.push_back({x, std::abs(z), std::arg(z) * 180 / kPi});
  }
  measured[1].zma = MeasuredCurve{"T.ZMA", coil, true};
  const MeasuredResult intoCoil = measuredDriverResponse(model, measured, 1, f);
  const MeasuredResult load = driverImpedance(model, measured, 1, f);
  const MeasuredResult input = networkInputImpedance(model, measured, 1, f);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(f[i]);
    const double w = 6.28318 * f[i];
    const Complex z(6, w * 0.5e-3);
    const Complex inductor(0, w * double(d.components[1]));
    const Complex want = level * z / (z + inductor) * std::polar(1.0, 13.5 * w / 13500 + 3.14159);
    EXPECT_LT(std::abs(intoCoil.values[i] - want), 1E-4 * std::abs(want));
    EXPECT_LT(std::abs(load.values[i] - z), 1E-4 * std::abs(z));
    EXPECT_LT(std::abs(input.values[i] - (z + inductor)), 1E-4 * std::abs(z + inductor));
  }
  EXPECT_TRUE(intoCoil.notes.empty());
  // Without a ZMA the load is k0; with no network the input is the driver itself.
  measured[1].zma.reset();
  EXPECT_EQ(driverImpedance(model, measured, 1, f).values[0], Complex(8));
  d.crossoverChoice = crossover::kNone;
  EXPECT_EQ(networkInputImpedance(model, measured, 1, f).values[0], Complex(8));
}

// A coil's wire in series with the network's inductor, for a driver of the model and for one
// given by its ZMA: the low-pass is Z / (Z + Rc + jwL), the amplifier sees Z + Rc + jwL.
TEST(MeasuredResponse, CoilResistanceInTheNetwork) {
  SpeakerModel model;
  clearModel(model);
  model.driverCount = 1;
  DriverParams& d = model.drivers[1];
  d.sensitivityDb = 90;
  d.lowCornerHz = 40, d.lowDamping = 0.7f;
  d.polarity = "Y";
  d.crossoverChoice = crossover::kFirstLowpass;
  d.components[0] = 8, d.components[1] = 1.5e-3f, d.components[2] = -1;
  prepareNetwork(d);
  DriverParams bare = d;
  bare.crossoverChoice = crossover::kNone;
  bare.polarity = "N";
  MeasuredDrivers measured;
  measured[1].coilResistance[1] = 0.45;
  const double f[] = {25, 400, 1000, 6000};
  for (bool zma : {false, true}) {
    std::vector<MeasuredPoint> points;
    for (double x = 10; x <= 40000 && zma; x *= std::pow(2.0, 1.0 / 96)) {
      const Complex z(6, 6.28318 * x * 0.5e-3);
      points.push_back({x, std::abs(z), std::arg(z) * 180 / kPi});
    }
    if (zma) measured[1].zma = MeasuredCurve{"T.ZMA", points, true};
    const MeasuredResult response = measuredDriverResponse(model, measured, 1, f);
    const MeasuredResult input = networkInputImpedance(model, measured, 1, f);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(::testing::Message() << (zma ? "ZMA " : "k0 ") << f[i]);
      const double w = 6.28318 * f[i];
      const Complex z = zma ? Complex(6, w * 0.5e-3) : Complex(8);
      const Complex coil(0.45, w * double(d.components[1]));
      const DriverResponse alone = evaluateDriver(bare, float(f[i]));
      const Complex want =
          std::polar(double(alone.magnitude), double(alone.phase) + 3.14159) * z / (z + coil);
      const double within = zma ? 1E-4 : 1E-6;
      EXPECT_LT(std::abs(response.values[i] - want), within * std::abs(want));
      EXPECT_LT(std::abs(input.values[i] - (z + coil)), within * std::abs(z + coil));
    }
  }
}

// A driver without measured data is the parametric engine's to the bit; slots outside 1..9 and
// frequencies that are not above 0 are silent.
TEST(MeasuredResponse, ModelDriversAndSilence) {
  std::mt19937 rng(3);
  SpeakerModel model;
  clearModel(model);
  model.driverCount = 2;
  model.drivers[1] = testing::randomDriver(7, rng);
  model.drivers[2] = testing::randomDriver(12, rng);
  const MeasuredDrivers none;
  const double f[] = {31.5, 1000, 12345, 0, -5, std::nan("")};
  for (int slot = 1; slot <= 2; ++slot) {
    const MeasuredResult r = measuredDriverResponse(model, none, slot, f);
    for (int i = 0; i < 3; ++i) {
      const DriverResponse want = evaluateDriver(model.drivers[slot], float(f[i]));
      EXPECT_EQ(r.values[i], std::polar(double(want.magnitude), double(want.phase)));
    }
    for (int i = 3; i < 6; ++i) EXPECT_EQ(r.values[i], Complex(0));
  }
  for (int slot : {0, 10, -1})
    for (const Complex& v : measuredDriverResponse(model, none, slot, f).values)
      EXPECT_EQ(v, Complex(0));
}

// Files the reader takes although no driver measures so (found by the fuzz target): levels of
// thousands of dB, impedances near the double range. The response stays a number, the level
// held to the engine's largest (600 dB).
TEST(MeasuredResponse, AbsurdFilesGiveNumbers) {
  SpeakerModel model;
  clearModel(model);
  model.driverCount = 1;
  DriverParams& d = model.drivers[1];
  d.polarity = "N";
  d.crossoverChoice = crossover::kSecondHighpass;
  d.components[0] = 8, d.components[1] = 0.5e-3f, d.components[2] = 20e-6f, d.components[3] = -1;
  prepareNetwork(d);
  struct Case {
    const char* what;
    bool impedance;
    std::vector<MeasuredPoint> points;
  };
  const Case cases[] = {
      {"8586 dB", false, {{21, 85, 0}, {65, 8586, 0}}},
      {"-8586 dB", false, {{21, 85, 0}, {65, -8586, 0}}},
      {"1E300 ohms", true, {{21, 8, 0}, {65, 1E300, 0}}},
      {"1E-300 ohms", true, {{21, 8, 0}, {65, 1E-300, 0}}},
  };
  const double f[] = {1E-3, 21, 40, 65, 1000, 1E9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeasuredDrivers measured;
    (c.impedance ? measured[1].zma : measured[1].frd) = MeasuredCurve{"X", c.points, true};
    for (const Complex& v : measuredSystemResponse(model, measured, f).values) {
      EXPECT_FALSE(std::isnan(v.real()) || std::isnan(v.imag())) << v;
      EXPECT_LE(std::abs(v), 1E30 * 1.0001) << v;
    }
    for (const Complex& z : networkInputImpedance(model, measured, 1, f).values)
      EXPECT_FALSE(std::isnan(z.real()) || std::isnan(z.imag())) << z;
  }
}

}  // namespace
}  // namespace modeler
