/*
 * Checks the rounding of crossover parts to the E6, E12 and E24 series, and the level change it
 * causes, against separate reference calculations in double. The `SnapModel` tests call
 * `snapModel` and `modelLevelDeviation` directly: a copy of the ideal model is rounded in place,
 * then both models are compared over the frequency grid, with or without coil resistance. The
 * `SnapCommand` tests cover the printed list, the written model and the refusals, through
 * `runSnap` or the built program. Whenever a test changes a part by hand, `prepareNetwork` must
 * follow, because the polynomial is derived from the parts.
 */
#include "modeler/cli/snap_command.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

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

// Loads a shipped model through the real file system. A failed load is reported but does not stop
// the calling test, since ASSERT cannot be used in a function that returns a value.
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
  // The model came in by value, so the caller's ideal copy keeps its parts for the comparison.
  for (int slot = 1; slot <= model.driverCount; ++slot) {
    DriverParams& d = model.drivers[slot];
    // Index 0 is the load, which is not a part to buy in a series value, so rounding starts at 1.
    // Parts of zero or less have no nearest value and are left alone.
    for (int k = 1; k < network::componentCountOf(d.crossoverChoice); ++k)
      if (d.components[k] > 0)
        d.components[k] = static_cast<float>(nearestPublished(d.components[k], series));
    // Recomputes the network from the rounded parts; without it the driver would keep the response
    // of the old ones.
    prepareNetwork(d);
  }
  return model;
}

// Nine drivers of random networks at a time, every choice met: each part k >= 1 rounded as the
// search rounds it, the load and the terminator as they were, the network prepared from the new
// values, and the list naming each part's kind.
TEST(SnapModel, RoundsEveryPartButTheLoad) {
  // A fixed seed gives the same engine sequence on each run, so a failing slot can be reproduced.
  std::mt19937 rng(60063);
  // The choice is (round * 9 + slot) % 14. Round 0 gives choices 1 to 9, and round 1 gives 10 to
  // 13, then 0 to 4, so the 14 choices are covered by the second round; the others repeat them
  // with new random parts.
  for (int round = 0; round < 4; ++round) {
    SpeakerModel ideal;
    clearModel(ideal);
    ideal.driverCount = kMaxDrivers;
    for (int slot = 1; slot <= kMaxDrivers; ++slot)
      ideal.drivers[slot] = testing::randomDriver((round * kMaxDrivers + slot) % 14, rng);
    for (Series series : kAllSeries) {
      // `snapModel` changes its argument, so each series starts from a new copy. Otherwise E12
      // would round values that E6 had already moved.
      SpeakerModel chosen = ideal;
      const std::vector<SnappedComponent> parts = snapModel(chosen, series);
      const SpeakerModel reference = referenceRounded(ideal, series);
      // Runs on across the slots, which also fixes the order of the list: by slot, then by k.
      std::size_t listed = 0;
      for (int slot = 1; slot <= kMaxDrivers; ++slot) {
        const DriverParams& d = chosen.drivers[slot];
        const int count = network::componentCountOf(d.crossoverChoice);
        SCOPED_TRACE(::testing::Message() << network::seriesName(series) << " slot " << slot
                                          << " choice " << d.crossoverChoice);
        EXPECT_EQ(d.components, reference.drivers[slot].components);
        // Building the polynomial again from the chosen parts and asking for exact equality shows
        // that `snapModel` prepared the network after rounding; a polynomial left from the ideal
        // parts would differ.
        network::NetworkPolynomial built{};
        network::buildNetworkPolynomial(d.crossoverChoice, d.components, built);
        EXPECT_EQ(d.polynomial.denominatorCoeffs, built.denominatorCoeffs);
        EXPECT_EQ(d.polynomial.gain, built.gain);
        for (int k = 1; k < count; ++k, ++listed) {
          // Fatal, because the next line indexes the list and would read past its end if an entry
          // were missing.
          ASSERT_LT(listed, parts.size());
          const SnappedComponent& part = parts[listed];
          EXPECT_EQ(part.slot, slot);
          EXPECT_EQ(part.k, k);
          EXPECT_EQ(part.element, network::elementOf(d.crossoverChoice, k));
          // The entry keeps the value from before rounding, although the model itself now holds
          // the chosen one.
          EXPECT_EQ(part.ideal, ideal.drivers[slot].components[k]);
          EXPECT_EQ(part.chosen, d.components[k]);
          EXPECT_TRUE(part.snapped);
        }
      }
      // Catches surplus entries, such as one for a load.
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
  // The list starts with driver 1's k1, so entry 0 is the zeroed part and entry 1 is k2.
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
  // 2.9 is in none of the three series: E6 takes it to 3.3, E12 to 2.7 and E24 to 3.0. The network
  // has to be prepared again after the part is set by hand.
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
        // The drivers are summed as complex values before the level is taken, because their phases
        // decide whether they add or cancel.
        testing::Complex before = 0, after = 0;
        for (int slot = 1; slot <= ideal.driverCount; ++slot) {
          before += testing::referenceDriver(ideal.drivers[slot], f);
          after += testing::referenceDriver(reference.drivers[slot], f);
        }
        const double db = testing::levelDb(after) - testing::levelDb(before);
        // Compares magnitudes but keeps the sign, so a dip stays negative. On a tie the lower
        // frequency stays, provided the grid rises. The comma joins both assignments under the one
        // `if`.
        if (std::fabs(db) > std::fabs(largest)) largest = db, where = f;
      }
      SpeakerModel chosen = ideal;
      snapModel(chosen, series);
      const network::LevelDeviation deviation = modelLevelDeviation(ideal, chosen);
      ASSERT_TRUE(deviation.found);
      // E6 values are also in E12 and E24, so no part moves and the deviation is exactly zero.
      // `where` then stays 0, and skipping the rest avoids dividing by it below.
      if (name == "FULLRNG") {
        EXPECT_EQ(deviation.db, 0);
        continue;
      }
      EXPECT_NEAR(deviation.db, largest, 0.02);
      EXPECT_GT(std::fabs(deviation.db), 0.05);  // the comparison saw a change
      // The two frequencies may differ by a factor of 10^(1.01/80), about 1.03: for a peak at 1000
      // Hz, anything from about 971 to 1030 Hz passes. Nearly equal peaks at neighbouring
      // frequencies may be ranked differently in float and in double.
      EXPECT_NEAR(std::log10(deviation.frequencyHz / where), 0, 1.01 / 80) << where;
    }
  }
}

// The coils' resistances of driver `slot` under `wire`, from the tests' own ladder facts: each
// inductor's given value, else the figure per mH times its millihenries.
std::array<double, network::kComponentSlots> referenceCoils(const DriverParams& d, int slot,
                                                            const network::CoilWire& wire) {
  // Starts at zero, so capacitors and resistors carry no coil resistance.
  std::array<double, network::kComponentSlots> coil{};
  for (const network::testing::Element& e : network::testing::ladderOf(d.crossoverChoice)) {
    // The notch is a single ladder element whose coil is stored as component 3, so its index is
    // not taken from the element.
    const int k = e.kind == network::testing::Kind::kNotch ? 3 : e.k;
    if (e.kind != network::testing::Kind::kL && e.kind != network::testing::Kind::kNotch) continue;
    // Components are in henries, and the factor 1E3 turns them into millihenries: 0.3 ohm per mH
    // with 1.2E-3 H gives 0.36 ohm.
    coil[k] = wire.ohmPerMillihenry * double(d.components[k]) * 1E3;
    // A resistance given for this slot and k replaces the computed one, even when it is 0.
    for (const network::GivenCoil& given : wire.given)
      if (given.slot == slot && given.k == k) coil[k] = given.ohms;
  }
  return coil;
}

// A driver in double with its coils' resistance: the reference's driver without its network,
// times the reference ladder with the coils.
testing::Complex referenceDriverWithCoils(const DriverParams& d, int slot,
                                          const network::CoilWire& wire, double f) {
  // Choice 0 stands for no network, so the copy yields the driver's own response, and the ladder's
  // transfer is multiplied in separately. That way the coils enter through the reference ladder
  // alone.
  DriverParams bare = d;
  bare.crossoverChoice = 0;
  testing::Complex h = testing::referenceDriver(bare, f);
  if (d.crossoverChoice != 0)
    h *= network::testing::coilLadderResponse(d.crossoverChoice, d.components,
                                              referenceCoils(d, slot, wire), 6.28318 * f)
             .transfer;
  return h;
}

// `addCoilWire` reports a problem as text, so an empty string means the words were accepted.
network::CoilWire wireOf(const std::string& text) {
  network::CoilWire wire;
  EXPECT_EQ(network::addCoilWire(text, true, wire), "") << text;
  return wire;
}

// One coil into a resistor, worked by hand: H = R / (R + Rc + jwL) against R / (R + jwL), which
// departs most at the lowest frequency, 20 Hz, where wL is small beside R: there the drop is
// 10 log10((R^2 + (wL)^2) / ((R + Rc)^2 + (wL)^2)), near the 20 log10(R / (R + Rc)) of DC.
TEST(SnapModel, CoilResistanceOfAFirstOrderLowPass) {
  // `r` is in ohms, `l` in henries, and `rc` is the coil resistance expected from `wire`.
  struct Case {
    float r, l;
    std::string wire;
    double rc;
  };
  // The second case computes 0.3 * 1.2 = 0.36 ohm and so must match the first, which gives it
  // outright; the third is 0.25 * 3.3 = 0.825. In the fourth, the entry for driver 9 must have no
  // effect on a model with one driver.
  const Case cases[] = {{8, 1.2e-3f, "1:1=0.36", 0.36},
                        {8, 1.2e-3f, "0.3", 0.36},
                        {4, 3.3e-3f, "0.25", 0.825},
                        {6, 0.56e-3f, "9:1=5,1:1=0.1", 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire);
    SpeakerModel ideal;
    clearModel(ideal);
    ideal.driverCount = 1;
    DriverParams& d = ideal.drivers[1];
    d.crossoverChoice = 2;
    // Component 0 is the load and component 1 the series coil, the one part that can be rounded.
    d.components[0] = c.r, d.components[1] = c.l, d.components[2] = -1;
    prepareNetwork(d);
    SpeakerModel chosen = ideal;
    const network::CoilWire wire = wireOf(c.wire);
    const std::vector<SnappedComponent> parts = snapModel(chosen, Series::kE12, wire);
    ASSERT_EQ(parts.size(), 1u);
    // 1.2, 3.3 and 0.56 mH are E12 values, so rounding changes nothing and the whole deviation
    // comes from the coil's resistance.
    EXPECT_EQ(parts[0].chosen, c.l);  // a series value already
    EXPECT_NEAR(parts[0].coilResistance, c.rc, 1E-6);
    const network::LevelDeviation deviation = modelLevelDeviation(ideal, chosen, wire);
    ASSERT_TRUE(deviation.found);
    // For the first case wL at 20 Hz is 125.66 * 0.0012, about 0.15 ohm beside 8 ohms, and the
    // expected level is 10 log10(64.02 / 69.91), about -0.38 dB.
    const double r = c.r, wl = 6.28318 * 20 * double(c.l);
    const double expected =
        10 * std::log10((r * r + wl * wl) / ((r + c.rc) * (r + c.rc) + wl * wl));
    EXPECT_NEAR(deviation.db, expected, 1E-4);
    // The DC figure is an approximation, hence the wider tolerance. The third case is furthest
    // from it, by about 0.015 dB, because its coil is the largest and its load the smallest.
    EXPECT_NEAR(deviation.db, 20 * std::log10(r / (r + c.rc)), 0.02);
    EXPECT_FLOAT_EQ(deviation.frequencyHz, 20);
  }
}

// The deviation with the coils' resistance against a sum of the double reference with its own
// coils: the shipped samples (a shunt coil, a band-pass's two, the notch's) and one driver of
// every choice with random parts.
TEST(SnapModel, CoilResistanceDeviationAgreesWithTheDoubleReference) {
  // The wire texts cover a general figure, a figure with single coils overridden, one of them to 0
  // ohm, and a single coil with no general figure, where the other coils count as having no
  // resistance.
  std::vector<std::tuple<std::string, SpeakerModel, std::string>> cases = {
      {"TWOWAY", sample("TWOWAY.MOD"), "0.3"},
      {"THREEWAY", sample("THREEWAY.MOD"), "0.3,1:1=0.5,2:3=0"},
      {"FULLRNG", sample("FULLRNG.MOD"), "1.2"},
      {"TWOWAY one coil", sample("TWOWAY.MOD"), "1:2=0.8"}};
  std::mt19937 rng(1963);
  // Starts at 1, because choice 0 has no network and so no coil to add resistance to.
  for (int choice = 1; choice <= 13; ++choice) {
    SpeakerModel one;
    clearModel(one);
    one.driverCount = 1;
    one.drivers[1] = testing::randomDriver(choice, rng);
    // The word "choice" in the name is what the last check of this test looks for, so it has to
    // stay in step with it.
    cases.emplace_back("choice " + std::to_string(choice), one, "0.4");
  }
  const std::vector<float> grid = network::comparisonFrequencies();
  for (const auto& [name, ideal, text] : cases) {
    SCOPED_TRACE(name + " " + text);
    const network::CoilWire wire = wireOf(text);
    const SpeakerModel reference = referenceRounded(ideal, Series::kE12);
    double largest = 0, where = 0;
    for (float f : grid) {
      testing::Complex before = 0, after = 0;
      for (int slot = 1; slot <= ideal.driverCount; ++slot) {
        before += testing::referenceDriver(ideal.drivers[slot], f);
        // Coils are added on the rounded side alone; the ideal model is compared as one with
        // perfect coils. The slot is passed on because given resistances are looked up by driver
        // and k.
        after += referenceDriverWithCoils(reference.drivers[slot], slot, wire, f);
      }
      const double db = testing::levelDb(after) - testing::levelDb(before);
      if (std::fabs(db) > std::fabs(largest)) largest = db, where = f;
    }
    SpeakerModel chosen = ideal;
    snapModel(chosen, Series::kE12, wire);
    // The wire is needed here as well as in `snapModel`: that call lists the resistances, while
    // the model itself does not carry them, so without it the deviation would leave them out.
    const network::LevelDeviation deviation = modelLevelDeviation(ideal, chosen, wire);
    ASSERT_TRUE(deviation.found);
    EXPECT_NEAR(deviation.db, largest, 0.02);
    EXPECT_NEAR(std::log10(deviation.frequencyHz / where), 0, 1.01 / 80) << where;
    // The samples' coils were counted: without them the figure is another.
    if (name.find("choice") == std::string::npos) {
      // Limited to the samples, since nothing ensures that a random network has a coil whose
      // resistance moves the peak by 0.1 dB.
      EXPECT_GT(std::fabs(deviation.db - modelLevelDeviation(ideal, chosen).db), 0.1);
    }
  }
}

struct Snapped {
  int status;
  std::string out;
  std::string err;
};

// An empty `output` asks for the list alone, "-" sends the model text to standard output, and
// anything else is the path to write. The empty last member means no coil resistance.
Snapped snap(const fs::path& model, const std::string& output, Series series = Series::kE12) {
  std::ostringstream out, err;
  const int status = runSnap({model.string(), series, output, {}}, platform::hostFiles(), out, err);
  return {status, out.str(), err.str()};
}

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename());
  // Directory iteration has no specified order, so the names are sorted before a test compares
  // them.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(SnapCommand, ListsThePartsAndWritesOnlyWhenAsked) {
  const test_support::TempDir temp;
  const fs::path model = temp.path() / "THREEWAY.MOD";
  fs::copy_file(kSamples / "THREEWAY.MOD", model);
  // Kept to show at the end that writing a new model leaves the input file unchanged.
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
  // Writing adds one closing line and changes nothing in the list above it.
  EXPECT_EQ(written.out, listed.out + "Written to " + (temp.path() / "NEW.MOD").string() + ".\n");
  SpeakerModel loaded;
  clearModel(loaded);
  ASSERT_TRUE(readModelText(loaded, temp.read("NEW.MOD")));
  EXPECT_EQ(loaded.driverCount, chosen.driverCount);
  for (int slot = 1; slot <= chosen.driverCount; ++slot) {
    // Exact equality after a trip through text: the written digits must be enough to give back the
    // same floats.
    EXPECT_EQ(loaded.drivers[slot].components, chosen.drivers[slot].components) << slot;
    EXPECT_EQ(loaded.drivers[slot].description, chosen.drivers[slot].description) << slot;
    EXPECT_EQ(loaded.drivers[slot].sensitivityDb, chosen.drivers[slot].sensitivityDb) << slot;
  }
  EXPECT_EQ(loaded.description, chosen.description);
  EXPECT_EQ(temp.read("THREEWAY.MOD"), original);

  const Snapped toOutput = snap(model, "-");
  EXPECT_EQ(toOutput.status, 0);
  // With "-" the output is the model text alone, without the list, so it can be redirected
  // straight into a file.
  EXPECT_EQ(toOutput.out, temp.read("NEW.MOD"));

  const Snapped missing = snap(temp.path() / "NONE.MOD", (temp.path() / "X.MOD").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("NONE.MOD"), std::string::npos) << missing.err;
  // A model that cannot be read must not leave an output file behind, not even an empty one.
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
  // sqrt(1.2 * 1.3) is 1.249, and 1.27324 lies above it, so E24 rounds up where E12 rounds down to
  // 1.2.
  EXPECT_EQ(loaded.drivers[1].components[2], 1.3e-3f);  // 1.27324 mH in E24

  // A missing series and an unsupported one both count as command line errors, status 2, and the
  // message must name the option.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"snap", "TWOWAY.MOD"},
        std::vector<std::string>{"snap", "TWOWAY.MOD", "--series", "E96"}}) {
    const test_support::ProgramRun refused = run(wrong);
    EXPECT_EQ(refused.status, 2) << wrong.back();
    EXPECT_NE(refused.err.find("--series"), std::string::npos) << refused.err;
  }
}

// Each coil in the list with its resistance (the figure per mH times the chosen millihenries,
// or its own where given), the capacitors without; the deviation says that the coils are in it;
// a written model is the one without them.
TEST(SnapCommand, ListsEachCoilsResistance) {
  const test_support::TempDir temp;
  const fs::path model = temp.path() / "THREEWAY.MOD";
  fs::copy_file(kSamples / "THREEWAY.MOD", model);
  // Unlike `snap`, this passes coil resistances on to `runSnap` and keeps the series at E12.
  auto run = [&](const std::string& wire, const std::string& output) {
    std::ostringstream out, err;
    const int status = runSnap({model.string(), Series::kE12, output, wireOf(wire)},
                               platform::hostFiles(), out, err);
    return Snapped{status, out.str(), err.str()};
  };
  const Snapped listed = run("0.3,1:1=0.5", "");
  EXPECT_EQ(listed.status, 0) << listed.err;
  // The resistance follows the chosen coil, not the ideal one: k3 goes from 4.775 to 4.7 mH, and
  // 0.3 * 4.7 is 1.41 ohm, where the ideal value would give 1.43. Driver 1's k1 shows the 0.5 ohm
  // given for it instead of 0.45.
  for (const std::string& line :
       {std::string("Standard values: E12 (ideal -> chosen)\n"
                    "Coil resistance: 0.3 ohm per mH, or as given, in series with each chosen "
                    "coil\n(in the deviation only: a model file holds no coil resistance)\n"),
        "  k1 series L   1.59 mH" + std::string(9, ' ') + "-> 1.5 mH (-5.7 %), 0.5 ohm\n",
        "  k2 shunt C    66.3 µF" + std::string(9, ' ') + "-> 68 µF (+2.6 %)\n",
        "  k3 series L   4.775 mH" + std::string(8, ' ') + "-> 4.7 mH (-1.6 %), 1.41 ohm\n",
        "  k3 shunt L    4.5 mH" + std::string(10, ' ') + "-> 4.7 mH (+4.4 %), 1.41 ohm\n",
        std::string("\nWith E12 values and the coils' resistance, the largest deviation of the "
                    "summed level from the ideal model: ")})
    EXPECT_NE(listed.out.find(line), std::string::npos) << line << "\n" << listed.out;
  // With no figure per mH the heading drops that part, and a coil without its own entry is listed
  // with 0 ohm.
  const Snapped given = run("1:1=0.5", "");
  EXPECT_NE(given.out.find("Coil resistance: as given, in series"), std::string::npos) << given.out;
  EXPECT_NE(given.out.find("-> 4.7 mH (-1.6 %), 0 ohm\n"), std::string::npos) << given.out;

  EXPECT_EQ(run("0.3", "-").out, snap(model, "-").out);
  const Snapped written = run("0.3", (temp.path() / "NEW.MOD").string());
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(temp.read("NEW.MOD"), snap(model, "-").out);
}

TEST(SnapCommand, CoilResistanceOnTheCommandLine) {
  const test_support::TempDir temp;
  fs::copy_file(kSamples / "TWOWAY.MOD", temp.path() / "TWOWAY.MOD");
  // Repeats the option for each word, since its values add up over several uses.
  auto run = [&](const std::vector<std::string>& coils) {
    std::vector<std::string> args = {"snap", "TWOWAY.MOD", "--series", "E12", "-o", "S.MOD"};
    for (const std::string& coil : coils) {
      args.push_back("--coil-resistance");
      args.push_back(coil);
    }
    return test_support::runBuilt("zentra", args, {.directory = temp.path()});
  };
  const test_support::ProgramRun done = run({"0.3", "1:2=0.4"});
  EXPECT_EQ(done.status, 0) << done.err;
  // Both coils go from 1.27324 to 1.2 mH. Driver 1's k2 takes the 0.4 ohm given for it, and driver
  // 2's k1 the figure per mH, 0.3 * 1.2 = 0.36.
  EXPECT_NE(done.out.find("-> 1.2 mH (-5.8 %), 0.4 ohm\n"), std::string::npos) << done.out;
  EXPECT_NE(done.out.find("-> 1.2 mH (-5.8 %), 0.36 ohm\n"), std::string::npos) << done.out;
  // Has to happen before the refusals below, which check that S.MOD does not exist.
  fs::remove(temp.path() / "S.MOD");
  // Each option takes one word: the model's name after it is the model.
  const test_support::ProgramRun before = test_support::runBuilt(
      "zentra", {"snap", "--coil-resistance", "0.3", "TWOWAY.MOD", "--series", "E12"},
      {.directory = temp.path()});
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_NE(before.out.find("-> 1.2 mH (-5.8 %), 0.36 ohm\n"), std::string::npos) << before.out;

  // TWOWAY: driver 1 k1 shunt C, k2 series L; driver 2 k1 shunt L, k2 series C.
  struct Refusal {
    std::vector<std::string> coils;
    std::string message;
  };
  // The first cases are malformed words or contradictions within the option itself. The last three
  // are well formed but do not fit the model: a driver it lacks, a part that is a capacitor, and a
  // k its network does not have. They still end with status 2.
  const Refusal refusals[] = {
      {{"abc"}, "zentra: --coil-resistance: \"abc\" is not a resistance per mH"},
      {{"-0.3"}, "\"-0.3\" is not a resistance per mH"},
      {{"1:2=x"}, "\"1:2=x\": the resistance is a number of 0 or more, in ohms"},
      {{"1-2=0.3"}, "name the coil as driver:k"},
      {{"0.3", "0.4"}, "zentra snap: --coil-resistance: one resistance per mH, not two"},
      {{"1:2=0.3,1:2=0.4"}, "driver 1's k2 has a resistance already"},
      {{"3:1=0.3"}, "zentra snap: --coil-resistance: driver 3's k1: the model has 2 drivers"},
      {{"1:1=0.3"}, "driver 1's k1 is a capacitor, not a coil"},
      {{"2:5=0.3"}, "driver 2's network has no k5"},
  };
  for (const Refusal& r : refusals) {
    const test_support::ProgramRun refused = run(r.coils);
    EXPECT_EQ(refused.status, 2) << r.message;
    EXPECT_NE(refused.err.find(r.message), std::string::npos) << refused.err;
    // A refusal comes before any output, so neither a partial list nor a written model may appear.
    EXPECT_EQ(refused.out, "") << r.message;
    EXPECT_FALSE(fs::exists(temp.path() / "S.MOD")) << r.message;
  }
}

}  // namespace
}  // namespace modeler
