#include "modeler/cli/snap_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "modeler/model/model_file.h"
#include "tests/modeler/response_reference.h"
#include "tests/network/series_reference.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;
using network::Series;
using network::testing::nearestPublished;

const fs::path kSamples = fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES";
const Series kAllSeries[] = {Series::kE6, Series::kE12, Series::kE24};

SpeakerModel sample(const std::string& name) {
  SpeakerModel model;
  clearModel(model);
  const platform::Status loaded =
      loadModelFile(model, (kSamples / name).string(), "XFILES\\" + name, platform::hostFiles());
  EXPECT_TRUE(loaded) << name << ": " << loaded.error();
  return model;
}

// The model with every part k >= 1 replaced by the tests' own nearest series value.
SpeakerModel referenceRounded(SpeakerModel model, Series series) {
  for (int slot = 1; slot <= model.driverCount; ++slot) {
    DriverParams& d = model.drivers[slot];
    for (int k = 1; k < network::componentCountOf(d.crossoverChoice); ++k)
      if (d.components[k] > 0)
        d.components[k] = static_cast<float>(nearestPublished(d.components[k], series));
    prepareNetwork(d);
  }
  return model;
}

// Nine drivers of random networks at a time, every choice met: each part k >= 1 rounded as the
// search rounds it, the load and the terminator as they were, the network prepared from the new
// values, and the list naming each part's kind.
TEST(SnapModel, RoundsEveryPartButTheLoad) {
  std::mt19937 rng(60063);
  for (int round = 0; round < 4; ++round) {
    SpeakerModel ideal;
    clearModel(ideal);
    ideal.driverCount = kMaxDrivers;
    for (int slot = 1; slot <= kMaxDrivers; ++slot)
      ideal.drivers[slot] = testing::randomDriver((round * kMaxDrivers + slot) % 14, rng);
    for (Series series : kAllSeries) {
      SpeakerModel chosen = ideal;
      const std::vector<SnappedComponent> parts = snapModel(chosen, series);
      const SpeakerModel reference = referenceRounded(ideal, series);
      std::size_t listed = 0;
      for (int slot = 1; slot <= kMaxDrivers; ++slot) {
        const DriverParams& d = chosen.drivers[slot];
        const int count = network::componentCountOf(d.crossoverChoice);
        SCOPED_TRACE(::testing::Message() << network::seriesName(series) << " slot " << slot
                                          << " choice " << d.crossoverChoice);
        EXPECT_EQ(d.components, reference.drivers[slot].components);
        network::NetworkPolynomial built{};
        network::buildNetworkPolynomial(d.crossoverChoice, d.components, built);
        EXPECT_EQ(d.polynomial.denominatorCoeffs, built.denominatorCoeffs);
        EXPECT_EQ(d.polynomial.gain, built.gain);
        for (int k = 1; k < count; ++k, ++listed) {
          ASSERT_LT(listed, parts.size());
          const SnappedComponent& part = parts[listed];
          EXPECT_EQ(part.slot, slot);
          EXPECT_EQ(part.k, k);
          EXPECT_EQ(part.element, network::elementOf(d.crossoverChoice, k));
          EXPECT_EQ(part.ideal, ideal.drivers[slot].components[k]);
          EXPECT_EQ(part.chosen, d.components[k]);
          EXPECT_TRUE(part.snapped);
        }
      }
      EXPECT_EQ(listed, parts.size());
    }
  }
}

// A zero (a part left out) has no series value: it stays, flagged, and the rest is rounded.
TEST(SnapModel, KeepsAZeroPart) {
  SpeakerModel model = sample("TWOWAY.MOD");
  model.drivers[1].components[1] = 0;
  const std::vector<SnappedComponent> parts = snapModel(model, Series::kE12);
  ASSERT_GE(parts.size(), 2u);
  EXPECT_FALSE(parts[0].snapped);
  EXPECT_EQ(model.drivers[1].components[1], 0.0f);
  EXPECT_TRUE(parts[1].snapped);
  EXPECT_EQ(model.drivers[1].components[2], 1.2e-3f);  // 1.27324 mH, below sqrt(1.2 * 1.5)
}

// The engine's deviation against the sums of the double reference, for the shipped samples in
// every series; the full-range notch is in E6 already, so a second one takes a resistor that
// rounds.
TEST(SnapModel, DeviationAgreesWithTheDoubleReference) {
  SpeakerModel notch = sample("FULLRNG.MOD");
  notch.drivers[1].components[1] = 2.9f;
  prepareNetwork(notch.drivers[1]);
  const std::pair<std::string, SpeakerModel> models[] = {{"TWOWAY", sample("TWOWAY.MOD")},
                                                         {"THREEWAY", sample("THREEWAY.MOD")},
                                                         {"FULLRNG", sample("FULLRNG.MOD")},
                                                         {"notch 2.9 ohm", notch}};
  const std::vector<float> grid = network::comparisonFrequencies();
  for (const auto& [name, ideal] : models) {
    for (Series series : kAllSeries) {
      SCOPED_TRACE(name + " " + std::string(network::seriesName(series)));
      const SpeakerModel reference = referenceRounded(ideal, series);
      double largest = 0, where = 0;
      for (float f : grid) {
        testing::Complex before = 0, after = 0;
        for (int slot = 1; slot <= ideal.driverCount; ++slot) {
          before += testing::referenceDriver(ideal.drivers[slot], f);
          after += testing::referenceDriver(reference.drivers[slot], f);
        }
        const double db = testing::levelDb(after) - testing::levelDb(before);
        if (std::fabs(db) > std::fabs(largest)) largest = db, where = f;
      }
      SpeakerModel chosen = ideal;
      snapModel(chosen, series);
      const network::LevelDeviation deviation = modelLevelDeviation(ideal, chosen);
      ASSERT_TRUE(deviation.found);
      if (name == "FULLRNG") {
        EXPECT_EQ(deviation.db, 0);
        continue;
      }
      EXPECT_NEAR(deviation.db, largest, 0.02);
      EXPECT_GT(std::fabs(deviation.db), 0.05);  // the comparison saw a change
      EXPECT_NEAR(std::log10(deviation.frequencyHz / where), 0, 1.01 / 80) << where;
    }
  }
}

struct Snapped {
  int status;
  std::string out;
  std::string err;
};

Snapped snap(const fs::path& model, const std::string& output, Series series = Series::kE12) {
  std::ostringstream out, err;
  const int status = runSnap({model.string(), series, output}, platform::hostFiles(), out, err);
  return {status, out.str(), err.str()};
}

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(SnapCommand, ListsThePartsAndWritesOnlyWhenAsked) {
  const test_support::TempDir temp;
  const fs::path model = temp.path() / "THREEWAY.MOD";
  fs::copy_file(kSamples / "THREEWAY.MOD", model);
  const std::string original = temp.read("THREEWAY.MOD");

  const Snapped listed = snap(model, "");
  EXPECT_EQ(listed.status, 0) << listed.err;
  // From the file: driver 1's k1 is 1.59 mH, which E12 rounds to 1.5 mH (sqrt(1.5 * 1.8) is
  // 1.643), 5.66 % less.
  for (const std::string& line :
       {std::string("Standard values: E12 (ideal -> chosen)\n"),
        std::string("\nDriver 1: 3rd Order LOWPASS\n"),
        "  k1 series L   1.59 mH" + std::string(9, ' ') + "-> 1.5 mH (-5.7 %)\n",
        std::string(
            "\nWith E12 values, the largest deviation of the summed level from the ideal model: ")})
    EXPECT_NE(listed.out.find(line), std::string::npos) << line << "\n" << listed.out;
  EXPECT_EQ(filesIn(temp.path()), std::vector<fs::path>{"THREEWAY.MOD"});

  SpeakerModel chosen = sample("THREEWAY.MOD");
  snapModel(chosen, Series::kE12);
  const Snapped written = snap(model, (temp.path() / "NEW.MOD").string());
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, listed.out + "Written to " + (temp.path() / "NEW.MOD").string() + ".\n");
  SpeakerModel loaded;
  clearModel(loaded);
  ASSERT_TRUE(readModelText(loaded, temp.read("NEW.MOD")));
  EXPECT_EQ(loaded.driverCount, chosen.driverCount);
  for (int slot = 1; slot <= chosen.driverCount; ++slot) {
    EXPECT_EQ(loaded.drivers[slot].components, chosen.drivers[slot].components) << slot;
    EXPECT_EQ(loaded.drivers[slot].description, chosen.drivers[slot].description) << slot;
    EXPECT_EQ(loaded.drivers[slot].sensitivityDb, chosen.drivers[slot].sensitivityDb) << slot;
  }
  EXPECT_EQ(loaded.description, chosen.description);
  EXPECT_EQ(temp.read("THREEWAY.MOD"), original);

  const Snapped toOutput = snap(model, "-");
  EXPECT_EQ(toOutput.status, 0);
  EXPECT_EQ(toOutput.out, temp.read("NEW.MOD"));

  const Snapped missing = snap(temp.path() / "NONE.MOD", (temp.path() / "X.MOD").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("NONE.MOD"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(temp.path() / "X.MOD"));
}

TEST(SnapCommand, CommandLine) {
  const test_support::TempDir temp;
  fs::copy_file(kSamples / "TWOWAY.MOD", temp.path() / "TWOWAY.MOD");
  auto run = [&](const std::vector<std::string>& args) {
    return test_support::runBuilt("zentra", args, {.directory = temp.path()});
  };
  const test_support::ProgramRun done =
      run({"snap", "TWOWAY.MOD", "--series", "e24", "-o", "S.MOD"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_NE(done.out.find("Standard values: E24"), std::string::npos) << done.out;
  SpeakerModel loaded;
  clearModel(loaded);
  ASSERT_TRUE(readModelText(loaded, temp.read("S.MOD")));
  EXPECT_EQ(loaded.drivers[1].components[2], 1.3e-3f);  // 1.27324 mH in E24

  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"snap", "TWOWAY.MOD"},
        std::vector<std::string>{"snap", "TWOWAY.MOD", "--series", "E96"}}) {
    const test_support::ProgramRun refused = run(wrong);
    EXPECT_EQ(refused.status, 2) << wrong.back();
    EXPECT_NE(refused.err.find("--series"), std::string::npos) << refused.err;
  }
}

}  // namespace
}  // namespace modeler
