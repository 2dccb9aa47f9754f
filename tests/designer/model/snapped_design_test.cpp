/*
 * Checks the rounding of a design's parts to standard values by working the same figures out a
 * second way. One helper makes an ideal design from a few words, others round its parts with the
 * tests' own search and sum the drivers' outputs in double precision, and two tests compare the
 * largest level deviation over a frequency grid with the code's. Other tests look at single parts
 * and the parts list's text, or run the built program and compare its exports. A design is rounded
 * first, and coil resistance is added to the rounded one afterwards.
 */
#include "designer/model/snapped_design.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "designer/cli/design_command.h"
#include "designer/model/export_design.h"
#include "designer/model/parts_list.h"
#include "designer/plot/design_response.h"
#include "modeler/model/model_file.h"
#include "tests/designer/ladder.h"
#include "tests/network/series_reference.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

using network::Series;
using network::testing::nearestPublished;

const std::filesystem::path kShare = std::filesystem::path(ZENTRA_SOURCE_DIR) / "share";

// The words stand in a fixed order: ways, order, impedances, then one frequency for two ways; for
// three ways the lower and the higher, then optionally "absorb" and a family. So two ways need
// four words, three ways at least five, and a family counts only as the seventh.
DesignModel designed(std::vector<std::string> words) {
  DesignRequest request;
  request.ways = words[0];
  request.order = words[1];
  request.impedances = words[2];
  if (words[0] == "2") {
    request.frequency = words[3];
  } else {
    request.lower = words[3];
    request.higher = words[4];
    request.absorb = words.size() > 5 && words[5] == "absorb";
    if (words.size() > 6) request.family = words[6];
  }
  request.tableDirectories = {kShare};
  // A refused request is recorded as a failure and gives a blank design. The calling test runs on,
  // so its later checks may fail because of this one.
  auto design = runDesignRequest(request, platform::hostFiles());
  EXPECT_TRUE(design) << design.error();
  return design ? design.value() : DesignModel{};
}

// A design's components, each rounded by the tests' own search, and its mid's Ra with it.
struct ReferenceParts {
  // Indexed by driver slot, 1 to 3, so element 0 goes unused. ra stays 0 for a design without an
  // absorbed mid.
  network::Components components[4]{};
  double ra = 0;
};

ReferenceParts referenceParts(const DesignModel& ideal, Series series) {
  ReferenceParts parts;
  for (int slot = 1; slot <= ideal.driverCount; ++slot) {
    const DesignDriver& driver = ideal.drivers[slot];
    parts.components[slot] = driver.components;
    // Starts at 1 because component 0 is the load that the section works into, not a part to buy.
    // It keeps its ideal value unless the mid is absorbed.
    for (int k = 1; k < driver.componentCount(); ++k)
      parts.components[slot][k] =
          static_cast<float>(nearestPublished(driver.components[k], series));
  }
  if (ideal.attenuationResistance != 0) {
    parts.ra = nearestPublished(ideal.attenuationResistance, series);
    // An absorbed mid loads its section with Ra and Rm in series, so the load is rebuilt from the
    // rounded Ra and not rounded itself: 1.8 + 8 gives 9.8 ohm.
    parts.components[3][0] = static_cast<float>(parts.ra + ideal.midImpedance);
  }
  return parts;
}

// The sum of the drivers in double: each ladder into its load, the mid of an absorbed design
// taking Rm / (Ra + Rm) of its section's output, an inverted driver negated.
std::complex<double> referenceSum(const DesignModel& design, const network::Components* k,
                                  double f) {
  std::complex<double> sum = 0;
  for (int slot = 1; slot <= design.driverCount; ++slot) {
    const DesignDriver& driver = design.drivers[slot];
    // The second argument is s = jw, purely imaginary, with 6.28318 for 2 pi as in the formulas
    // quoted in the tests below.
    std::complex<double> h = ladder::transferAt(driver.crossoverChoice, k[slot], {0, 6.28318 * f});
    // k[3][0] already holds Ra + Rm, so this is the divider for the parts passed in. With Ra 1.8
    // and Rm 8 it is 8 / 9.8 = 0.816.
    if (slot == 3 && design.attenuationResistance != 0) h *= design.midImpedance / k[3][0];
    sum += driver.polarity == "Y" ? -h : h;
  }
  return sum;
}

network::Components idealComponents(const DesignModel& design, int slot) {
  return design.drivers[slot].components;
}

TEST(SnappedDesign, ChosenPartsAndTheirDeviationAgreeWithAnIndependentEvaluation) {
  struct Case {
    std::vector<std::string> design;
    Series series;
  };
  const Case cases[] = {
      {{"2", "1", "8,8", "1000"}, Series::kE12},
      {{"2", "3", "8,8", "2500"}, Series::kE24},
      {{"2", "4", "4,8", "800"}, Series::kE6},
      {{"3", "1", "8,8,8", "300", "3000", "absorb"}, Series::kE6},
      {{"3", "2", "8,6,8", "300", "3000", "absorb", "cpc"}, Series::kE12},
      {{"3", "4", "8,8,8", "400", "4000"}, Series::kE24},
  };
  const std::vector<float> grid = network::comparisonFrequencies();
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& word : c.design) name += word + " ";
    SCOPED_TRACE(name + std::string(network::seriesName(c.series)));
    const DesignModel ideal = designed(c.design);
    const SnappedDesign snapped = snapDesign(ideal, c.series);
    const ReferenceParts reference = referenceParts(ideal, c.series);

    // The floats must be equal exactly, as both sides should land on the same series value.
    // Component 0 is compared too, which checks the rebuilt load of an absorbed mid.
    for (int slot = 1; slot <= ideal.driverCount; ++slot)
      for (int k = 0; k < ideal.drivers[slot].componentCount(); ++k)
        EXPECT_EQ(snapped.chosen.drivers[slot].components[k], reference.components[slot][k])
            << "slot " << slot << " k" << k;
    EXPECT_EQ(snapped.chosen.attenuationResistance, static_cast<float>(reference.ra));

    network::Components idealK[4];
    for (int slot = 1; slot <= ideal.driverCount; ++slot)
      idealK[slot] = idealComponents(ideal, slot);
    double largest = 0, where = 0;
    for (float f : grid) {
      // Both sums take polarities and Rm from the ideal design, and only the parts differ. The
      // ratio is rounded over ideal, so a negative figure means that rounding lowers the level.
      const double db = 20 * std::log10(std::abs(referenceSum(ideal, reference.components, f)) /
                                        std::abs(referenceSum(ideal, idealK, f)));
      // Compares sizes but keeps the sign, so -0.5 dB replaces 0.3 dB. Of two equal sizes the one
      // met first in the grid stays.
      if (std::fabs(db) > std::fabs(largest)) largest = db, where = f;
    }
    const network::LevelDeviation deviation = designLevelDeviation(ideal, snapped.chosen);
    ASSERT_TRUE(deviation.found);
    EXPECT_NEAR(deviation.db, largest, 0.01);
    // The same grid point, or its neighbour where two points come within the rounding.
    EXPECT_NEAR(std::log10(deviation.frequencyHz / where), 0, 1.01 / 80) << where;
  }
}

// A part that no series value stands for (a zero, as a hand-made table row may give) is kept,
// and the rest of the design is rounded as ever.
TEST(SnappedDesign, KeepsAValueWithoutAPart) {
  DesignModel ideal = designed({"2", "2", "8,8", "2000"});
  // Nearness is judged by ratio, which a zero does not allow. It is set after the design is made
  // and before the rounding, so snapDesign has to deal with it.
  ideal.drivers[1].components[1] = 0;
  const SnappedDesign snapped = snapDesign(ideal, Series::kE12);
  const SnappedPart* kept = snappedPartOf(snapped, 1, 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(kept->snapped);
  EXPECT_EQ(kept->chosen, 0.0f);
  EXPECT_EQ(snapped.chosen.drivers[1].components[1], 0.0f);
  // The next part of the same driver shows that a kept value does not stop the rounding.
  const SnappedPart* rounded = snappedPartOf(snapped, 1, 2);
  ASSERT_NE(rounded, nullptr);
  EXPECT_TRUE(rounded->snapped);
  EXPECT_NE(partsListText(ideal, 0, &snapped).find("(kept: no standard value)"), std::string::npos);
}

// Written from the two-way formulas: L1 = 8 / (6.28318 * 1000) = 1.2732 mH, nearest by ratio in
// E12 1.2 mH (-5.75 %); C1 = 1 / (6.28318 * 1000 * 8) = 19.894 uF, below sqrt(18 * 22) = 19.900,
// so 18 uF (-9.52 %).
TEST(SnappedDesign, PartsListShowsIdealAndChosenSideBySide) {
  const DesignModel ideal = designed({"2", "1", "8,8", "1000"});
  SnappedDesign snapped = snapDesign(ideal, Series::kE12);
  // Overwrites the computed deviation with fixed figures, so the last line below tests the format
  // alone: -0.4567 is printed as -0.46 and 1234.4 as 1234.
  snapped.deviation = network::LevelDeviation{-0.4567, 1234.4, true};
  EXPECT_EQ(
      partsListText(ideal, 0, &snapped),
      "VANTOREX design: 2 ways, order 1, APC\n"
      "Crossover frequency: 1000 Hz\n"
      "Connect drivers IN phase.\n"
      "Standard values: E12 (ideal -> chosen)\n"
      "\n"
      "Low-pass, driver 1 (polarity N): 1st Order LOWPASS\n"
      "  L1 = 1.27 mH        -> 1.2 mH (-5.8 %)\n"
      "  Rw = 8.00 ohm\n"
      "\n"
      "High-pass, driver 2 (polarity N): 1st Order HIGHPASS\n"
      "  C1 = 19.89 µF       -> 18 µF (-9.5 %)\n"
      "  Rt = 8.00 ohm\n"
      "\n"
      "With E12 values, the largest deviation of the summed level from the ideal design: -0.46 dB "
      "at 1234 Hz (20 Hz to 20 kHz).\n");
  // Without a series the list is the one it always was.
  EXPECT_EQ(partsListText(ideal, 0, nullptr), partsListText(ideal));
  EXPECT_EQ(partsListText(ideal).find("->"), std::string::npos);
}

TEST(SnappedDesign, AbsorbedMidTakesTheRoundedRa) {
  // Ra = (G - 1) Rm = 1.778 ohm for 300 / 3000 Hz, order 1, 8 ohms; E12 gives 1.8.
  const DesignModel ideal = designed({"3", "1", "8,8,8", "300", "3000", "absorb"});
  const SnappedDesign snapped = snapDesign(ideal, Series::kE12);
  EXPECT_EQ(snapped.chosen.attenuationResistance, 1.8f);
  EXPECT_FLOAT_EQ(snapped.chosen.drivers[3].components[0], 9.8f);
  // The larger load lowers the mid by 20 log10(9.8 / 8) = 1.76 dB, from 90 to about 88.24 dB, so
  // the sensitivity must follow the rounded Ra and not the ideal one.
  EXPECT_NEAR(snapped.chosen.drivers[3].sensitivityDb, 90 - 20 * std::log10(9.8 / 8), 1e-4);
  const std::string list = partsListText(ideal, 0, &snapped);
  EXPECT_NE(list.find("  Ra = 1.78 ohm       -> 1.8 ohm ("), std::string::npos) << list;
  // Rm belongs to the driver and is not rounded: its line ends right after the value, with no
  // arrow and no chosen one.
  EXPECT_NE(list.find("  Rm = 8.00 ohm\n"), std::string::npos) << list;
}

// The command: the parts list with both values and the deviation, and an export that the
// modeler reads back with the chosen values; without --series the export is the ideal one.
TEST(SnappedDesign, DesignCommandWithSeries) {
  const test_support::TempDir temp;
  const std::vector<std::string> words = {"design",      "--ways", "2",           "--order", "3",
                                          "--frequency", "2500",   "--impedance", "8,8"};
  // Runs the program in temp with the common options and the extra ones, so relative names such as
  // S.MOD land where temp.read finds them.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = words;
    all.insert(all.end(), extra.begin(), extra.end());
    return test_support::runBuilt("vantorex", all, {.directory = temp.path()});
  };
  const test_support::ProgramRun run = with({"--series", "e24", "--parts", "--export", "S.MOD"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Standard values: E24 (ideal -> chosen)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("With E24 values, the largest deviation of the summed level from the "
                         "ideal design: "),
            std::string::npos)
      << run.out;

  // The same design is made and rounded in this process, to hold the program's export against.
  const DesignModel ideal = designed({"2", "3", "8,8", "2500"});
  const SnappedDesign snapped = snapDesign(ideal, Series::kE24);
  modeler::SpeakerModel model;
  modeler::clearModel(model);
  ASSERT_TRUE(modeler::readModelText(model, temp.read("S.MOD")));
  // Exact equality means that the exported text must carry enough digits to give back the same
  // floats.
  for (int slot = 1; slot <= 2; ++slot)
    for (int k = 0; k < ideal.drivers[slot].componentCount(); ++k)
      EXPECT_EQ(model.drivers[slot].components[k], snapped.chosen.drivers[slot].components[k])
          << slot << " k" << k;

  ASSERT_EQ(with({"--export", "I.MOD"}).status, 0);
  EXPECT_EQ(temp.read("I.MOD"), exportText(ideal));

  // E48 is not accepted as a series. Status 2 marks a usage mistake, and the message must name the
  // option.
  const test_support::ProgramRun wrong = with({"--series", "E48"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("--series"), std::string::npos) << wrong.err;
}

// The sum as referenceSum, each coil k of the parts `k` with `ohmPerMh` times its millihenries
// in series, from the tests' own ladder facts.
std::complex<double> referenceSumWithCoils(const DesignModel& design, const network::Components* k,
                                           double ohmPerMh, double f) {
  std::complex<double> sum = 0;
  for (int slot = 1; slot <= design.driverCount; ++slot) {
    const DesignDriver& driver = design.drivers[slot];
    std::array<double, network::kComponentSlots> coil{};
    // The parts are in henries, so 1E3 turns them into millihenries: 0.0012 H at 0.3 ohm per mH
    // gives 0.36 ohm. Slots that hold no coil keep the 0 they were initialised with.
    for (int i = 1; i < network::kComponentSlots; ++i)
      if (ladder::isInductor(driver.crossoverChoice, i))
        coil[i] = ohmPerMh * double(k[slot][i]) * 1E3;
    std::complex<double> h =
        network::testing::coilLadderResponse(driver.crossoverChoice, k[slot], coil, 6.28318 * f)
            .transfer;
    if (slot == 3 && design.attenuationResistance != 0) h *= design.midImpedance / k[3][0];
    sum += driver.polarity == "Y" ? -h : h;
  }
  return sum;
}

// The last case has no resistance and must give the plain rounded design's deviation. The others
// must differ from that by more than 0.05 dB, so a calculation that ignored the coils would fail.
TEST(SnappedDesign, CoilResistanceInTheDeviationAgreesWithAnIndependentEvaluation) {
  struct Case {
    std::vector<std::string> design;
    Series series;
    double ohmPerMh;
  };
  const Case cases[] = {
      {{"2", "1", "8,8", "1000"}, Series::kE12, 0.3},
      {{"2", "2", "8,8", "2000"}, Series::kE24, 0.5},
      {{"2", "4", "4,8", "800"}, Series::kE6, 0.2},
      {{"3", "1", "8,8,8", "300", "3000", "absorb"}, Series::kE12, 0.3},
      {{"3", "3", "8,6,8", "300", "3000", "absorb", "cpc"}, Series::kE12, 0.4},
      {{"3", "4", "8,8,8", "400", "4000"}, Series::kE24, 0.25},
      {{"2", "3", "8,8", "2500"}, Series::kE12, 0},
  };
  const std::vector<float> grid = network::comparisonFrequencies();
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& word : c.design) name += word + " ";
    SCOPED_TRACE(name + std::string(network::seriesName(c.series)) + " " +
                 std::to_string(c.ohmPerMh));
    const DesignModel ideal = designed(c.design);
    SnappedDesign snapped = snapDesign(ideal, c.series);
    // Comes after snapDesign, since the resistance is worked out from the chosen values, not the
    // ideal ones.
    addCoilResistance(snapped, c.ohmPerMh);
    const ReferenceParts reference = referenceParts(ideal, c.series);
    for (const SnappedPart& part : snapped.parts)
      EXPECT_NEAR(part.coilResistance, part.kind == 'L' ? c.ohmPerMh * part.chosen * 1E3 : 0, 1E-12)
          << "slot " << part.slot << " k" << part.k;

    network::Components idealK[4];
    for (int slot = 1; slot <= ideal.driverCount; ++slot)
      idealK[slot] = idealComponents(ideal, slot);
    double largest = 0, where = 0;
    for (float f : grid) {
      // The design divided by has its ideal parts and no wire, so the figure takes in rounding and
      // coil resistance together.
      const double db =
          20 *
          std::log10(std::abs(referenceSumWithCoils(ideal, reference.components, c.ohmPerMh, f)) /
                     std::abs(referenceSum(ideal, idealK, f)));
      if (std::fabs(db) > std::fabs(largest)) largest = db, where = f;
    }
    const network::LevelDeviation deviation = coilLevelDeviation(ideal, snapped);
    ASSERT_TRUE(deviation.found);
    EXPECT_NEAR(deviation.db, largest, 1E-4);
    // The bound is a ratio of about 1.03, since 10 to the power 1.01 / 80 is 1.0295. For a peak at
    // 1000 Hz it allows about 971 to 1030 Hz.
    EXPECT_NEAR(std::log10(deviation.frequencyHz / where), 0, 1.01 / 80) << where;
    // With ideal coils it is the rounded design's own deviation.
    if (c.ohmPerMh == 0)
      EXPECT_NEAR(deviation.db, designLevelDeviation(ideal, snapped.chosen).db, 0.01);
    else
      EXPECT_GT(std::fabs(deviation.db - designLevelDeviation(ideal, snapped.chosen).db), 0.05);
  }
}

// L1 = 1.2732 mH rounds to 1.2 mH, whose wire at 0.3 ohm per mH is 0.36 ohm; the capacitor has
// none.
TEST(SnappedDesign, PartsListShowsEachCoilsResistance) {
  const DesignModel ideal = designed({"2", "1", "8,8", "1000"});
  SnappedDesign snapped = snapDesign(ideal, Series::kE12);
  addCoilResistance(snapped, 0.3);
  snapped.deviation = network::LevelDeviation{-0.4567, 1234.4, true};
  EXPECT_EQ(partsListText(ideal, 0, &snapped),
            "VANTOREX design: 2 ways, order 1, APC\n"
            "Crossover frequency: 1000 Hz\n"
            "Connect drivers IN phase.\n"
            "Standard values: E12 (ideal -> chosen)\n"
            "Coil resistance: 0.3 ohm per mH, in series with each chosen coil\n"
            "(in the deviation only: the export, the plot and the schematic hold no coil "
            "resistance)\n"
            "\n"
            "Low-pass, driver 1 (polarity N): 1st Order LOWPASS\n"
            "  L1 = 1.27 mH        -> 1.2 mH (-5.8 %), 0.36 ohm\n"
            "  Rw = 8.00 ohm\n"
            "\n"
            "High-pass, driver 2 (polarity N): 1st Order HIGHPASS\n"
            "  C1 = 19.89 µF       -> 18 µF (-9.5 %)\n"
            "  Rt = 8.00 ohm\n"
            "\n"
            "With E12 values and the coils' resistance, the largest deviation of the summed level "
            "from the ideal design: -0.46 dB at 1234 Hz (20 Hz to 20 kHz).\n");
}

// The command: the coils in the list and the deviation, the export the rounded design's as
// without them; refused figures and the option without --series are usage mistakes.
TEST(SnappedDesign, DesignCommandWithCoilResistance) {
  const test_support::TempDir temp;
  const std::vector<std::string> words = {"design",      "--ways", "2",           "--order", "2",
                                          "--frequency", "2000",   "--impedance", "8,8"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = words;
    all.insert(all.end(), extra.begin(), extra.end());
    return test_support::runBuilt("vantorex", all, {.directory = temp.path()});
  };
  const test_support::ProgramRun run =
      with({"--series", "E12", "--coil-resistance", "0.5", "--parts", "--export", "C.MOD"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Order 2 APC: the low-pass's series L2 and the high-pass's shunt L1 are 2 * 8 / (6.28318 *
  // 2000) = 1.2732 mH, which E12 rounds to 1.2 mH (below sqrt(1.2 * 1.5)): 0.6 ohm of wire.
  for (const char* line : {"  L2 = 1.27 mH        -> 1.2 mH (-5.8 %), 0.6 ohm\n",
                           "  L1 = 1.27 mH        -> 1.2 mH (-5.8 %), 0.6 ohm\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  EXPECT_NE(run.out.find("With E12 values and the coils' resistance, the largest deviation"),
            std::string::npos)
      << run.out;
  // The same command without the resistance. The two exports must be equal to the byte, which
  // shows that the wire stays out of the written model.
  ASSERT_EQ(with({"--series", "E12", "--export", "S.MOD"}).status, 0);
  EXPECT_EQ(temp.read("C.MOD"), temp.read("S.MOD"));

  struct Refusal {
    std::vector<std::string> extra;
    std::string message;
  };
  // The first case leaves out --series. The others give it, so that they get past that requirement
  // and reach the check on the figure itself.
  const Refusal refusals[] = {
      {{"--coil-resistance", "0.3"}, "--coil-resistance requires --series"},
      {{"--series", "E12", "--coil-resistance", "abc"},
       "vantorex: --coil-resistance: \"abc\" is not a resistance per mH"},
      {{"--series", "E12", "--coil-resistance", "-0.3"}, "\"-0.3\" is not a resistance per mH"},
      {{"--series", "E12", "--coil-resistance", "1:1=0.3"},
       "give one resistance per mH for every coil"},
      {{"--series", "E12", "--coil-resistance", "0.3,0.4"}, "one resistance per mH, not two"},
  };
  for (const Refusal& r : refusals) {
    const test_support::ProgramRun refused = with(r.extra);
    EXPECT_EQ(refused.status, 2) << r.message;
    EXPECT_NE(refused.err.find(r.message), std::string::npos) << refused.err;
    // Nothing may reach stdout, so the refusal has to come before a parts list is printed.
    EXPECT_EQ(refused.out, "") << r.message;
  }
}

}  // namespace
}  // namespace designer
