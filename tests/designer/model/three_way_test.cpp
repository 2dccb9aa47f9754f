/*
 * Runs designThreeWay on three-driver designs and judges the outcome both by known figures and by
 * solving the ladders it filled in. A helper prepares the input without running the designer, so a
 * test can still change the design or the options first. After a run slot 1 holds the low-pass,
 * slot 2 the high-pass and slot 3 the band-pass, and the sweeps turn these back into complex
 * transfers and add them. Other tests cover refusals: frequencies to be entered again come back as
 * a successful outcome with a message, an unusable alignment table as an error. APC orders three
 * and four read such tables, here from a temporary directory or from the shipped share directory.
 */
#include "designer/model/three_way.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "tests/designer/ladder.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

using test_support::TempDir;

// Marks a figure that a case leaves out. NaN compares unequal even to itself, so the loops must
// test it with std::isnan and not with ==.
constexpr double kUnchecked = std::numeric_limits<double>::quiet_NaN();

// Fills in the input only; the caller runs designThreeWay. Both validity flags go in as 1, so that
// a test can see the designer clear the one that does not apply. The impedances are all 8 ohms,
// which the expected figures below rely on.
DesignModel threeWay(int order, TopologyFamily family, bool absorb, float fL = 300, float fH = 3000,
                     char midPolarity = 'N') {
  DesignModel design;
  startNewDesign(design);
  design.driverCount = 3;
  design.family = family;
  design.order = static_cast<int16_t>(order);
  design.lowerFrequencyHz = fL;
  design.higherFrequencyHz = fH;
  design.lowImpedance = design.midImpedance = design.highImpedance = 8;
  design.absorbGain = absorb ? 1 : 0;
  design.validForApc = design.validForCpc = 1;
  // Driver slots count from 1. Only slot 3, the mid driver, takes the polarity under test; the
  // other two stay 'N'.
  for (int i = 1; i <= 3; ++i) {
    design.drivers[i].polarity = i == 3 ? std::string(1, midPolarity) : "N";
    design.drivers[i].sensitivityDb = kFixedSensitivityDb;
  }
  return design;
}

// Solves one slot's ladder at hz. The result keeps its phase, which the plain and inverted sums
// need; component 0 is the load, so an absorbed band-pass is solved into RM + Ra.
ladder::Complex section(const DesignModel& design, int slot, double hz) {
  const DesignDriver& driver = design.drivers[slot];
  return ladder::transfer(driver.crossoverChoice, driver.components, hz);
}

// The mid driver's share of the band-pass output: 1 / G (through Ra when it is absorbed).
double midShare(const DesignModel& design) {
  // Decibels of amplitude, hence the 20: a gain of 1.743 dB is G = 1.2222 and the share 0.818, the
  // same as the divider 8 / 9.778 that Ra forms with the driver.
  return 1 / std::pow(10.0, design.bandpassGainDb / 20);
}

// How the three outputs are combined: in phase, with the band-pass subtracted, or as squared
// magnitudes without regard to phase.
enum class Target { kSum, kMidInverted, kPowerSum };

// Largest deviation in dB of the three sections' sum from 1 between `low` and `high`.
double worstDeviationDb(const DesignModel& design, Target target, double low, double high) {
  double worst = 0;
  const double share = midShare(design);
  ladder::forEachFrequency(low, high, 500, [&](double hz) {
    const ladder::Complex lp = section(design, 1, hz), hp = section(design, 2, hz);
    // The band-pass ladder has gain G over the other two sections, so it must be scaled down
    // before it is added; unscaled, the sum would rise above 1 in the middle band.
    const ladder::Complex bp = section(design, 3, hz) * share;
    double level = 0;
    switch (target) {
      case Target::kSum:
        level = ladder::db(std::abs(lp + hp + bp));
        break;
      case Target::kMidInverted:
        level = ladder::db(std::abs(lp + hp - bp));
        break;
      case Target::kPowerSum:
        // std::norm is the squared magnitude, so the factor is 10 and not 20. Two sections at
        // 1/sqrt 2 and a third near zero give 0.5 + 0.5 = 1, which is 0 dB.
        level = 10 * std::log10(std::norm(lp) + std::norm(hp) + std::norm(bp));
        break;
    }
    // The absolute value makes a dip count as much as a peak.
    worst = std::max(worst, std::fabs(level));
  });
  return worst;
}

// Ratio of band-pass to low-pass times high-pass: constant when the band-pass denominator is the
// product of the other two.
double denominatorProductSpread(const DesignModel& design) {
  // The powers of s in the numerators cancel in this ratio, which leaves the denominators and a
  // constant gain. That constant does not matter, so the extremes are divided by each other: 0
  // means a perfect match, 0.002 a variation of 0.2 percent over the sweep. The infinite start
  // value lets the first ratio replace it.
  double lowest = INFINITY, highest = 0;
  ladder::forEachFrequency(10, 100000, 60, [&](double hz) {
    const double ratio =
        std::abs(section(design, 3, hz) / (section(design, 1, hz) * section(design, 2, hz)));
    lowest = std::min(lowest, ratio);
    highest = std::max(highest, ratio);
  });
  return highest / lowest - 1;
}

// Follows the gain into the values derived from it. For order 1 APC, r = 3000 / 300 = 10 gives G =
// 11/9 = 1.2222, or 1.743 dB; Ra is then 0.2222 x 8 = 1.778 and the band-pass load 8 + 1.778 =
// 9.778.
TEST(ThreeWay, GainAbsorptionFigures) {
  struct Case {
    int order;
    TopologyFamily family;
    double gainDb, ra, bandpassLoad;
  };
  // fL 300, fH 3000, RM 8: each figure checked against three_way_gains.py beside this file (the
  // band-pass formulas worked in double); order 1 APC is G = (r + 1) / (r - 1) = 11/9.
  const Case cases[] = {
      {1, TopologyFamily::kApc, 1.743, 1.778, 9.778},
      {1, TopologyFamily::kCpc, 0.872, 0.844, kUnchecked},
      {2, TopologyFamily::kCpc, 0.906, 0.880, kUnchecked},
      {3, TopologyFamily::kCpc, kUnchecked, kUnchecked, 9.215},
      {4, TopologyFamily::kCpc, 1.596, kUnchecked, kUnchecked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order) + " " + std::string(familyName(c.family)));
    DesignModel design = threeWay(c.order, c.family, true);
    auto outcome = designThreeWay(design, platform::hostFiles());
    EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? "" : outcome.error());
    // The outcome's value may be read only on success. Going on to the next case, where an ASSERT
    // would end the whole test, lets one run report every failing case.
    if (!outcome.ok()) continue;
    EXPECT_EQ(outcome.value().next, ThreeWayNext::kDesigned);
    if (outcome.value().next != ThreeWayNext::kDesigned) continue;
    if (!std::isnan(c.gainDb)) {
      EXPECT_NEAR(design.bandpassGainDb, c.gainDb, 0.0005);
    }
    if (!std::isnan(c.ra)) {
      EXPECT_NEAR(design.attenuationResistance, c.ra, 0.0005);
    }
    if (!std::isnan(c.bandpassLoad)) {
      EXPECT_NEAR(design.drivers[3].components[0], c.bandpassLoad, 0.0005);
    }
    // Ra = (G - 1) RM, R' = RM + Ra, the mid sensitivity lowered by the gain.
    const double g = std::pow(10.0, design.bandpassGainDb / 20);
    // Holds for every case, including those whose table entry is unchecked, because it works from
    // the gain the designer stored.
    EXPECT_NEAR(design.attenuationResistance, (g - 1) * 8, 1e-5);
    EXPECT_FLOAT_EQ(design.drivers[3].components[0], 8 + design.attenuationResistance);
    // The attenuation is charged to the mid driver alone: at 1.743 dB its 90 dB become 88.257,
    // while the low driver in slot 1 keeps 90.
    EXPECT_FLOAT_EQ(design.drivers[3].sensitivityDb, 90 - design.bandpassGainDb);
    EXPECT_EQ(design.drivers[1].sensitivityDb, 90);
    // Both flags were 1 on entry, so this shows that the designer clears the flag of the other
    // family.
    EXPECT_EQ(design.validForApc, c.family == TopologyFamily::kApc ? 1 : 0);
    EXPECT_EQ(design.validForCpc, c.family == TopologyFamily::kCpc ? 1 : 0);
  }
  // The table above holds three decimals; this run compares G itself with the exact fraction to
  // 1e-5.
  DesignModel apc = threeWay(1, TopologyFamily::kApc, true);
  ASSERT_TRUE(designThreeWay(apc, platform::hostFiles()).ok());
  EXPECT_NEAR(std::pow(10.0, apc.bandpassGainDb / 20), 11.0 / 9.0, 1e-5);
}

// Designs each order twice, with and without absorption. The gain must come out the same and above
// 0 dB both times, since it belongs to the alignment; only with absorption may it change the load,
// Ra and the mid sensitivity.
TEST(ThreeWay, WithoutAbsorptionTheMidDriverIsTheLoad) {
  for (int order = 1; order <= 4; ++order) {
    DesignModel absorbed = threeWay(order, TopologyFamily::kCpc, true);
    DesignModel plain = threeWay(order, TopologyFamily::kCpc, false);
    // The && skips the second design when the first fails, and the comparisons below need both.
    const bool designed = designThreeWay(absorbed, platform::hostFiles()).ok() &&
                          designThreeWay(plain, platform::hostFiles()).ok();
    EXPECT_TRUE(designed) << order;
    if (!designed) continue;
    EXPECT_EQ(plain.attenuationResistance, 0) << order;
    EXPECT_EQ(plain.drivers[3].components[0], 8) << order;
    EXPECT_EQ(plain.drivers[3].sensitivityDb, 90) << order;
    EXPECT_EQ(plain.bandpassGainDb, absorbed.bandpassGainDb) << order;
    EXPECT_GT(plain.bandpassGainDb, 0) << order;
  }
}

// Each alignment has its own way of adding up to 1: in phase for order 1 APC, with the mid
// inverted for order 2 APC, and in power for the CPC cases. The absorb flag varies between cases
// because the sum must come out flat either way.
TEST(ThreeWay, SectionsAddUpToTheirTargets) {
  struct Case {
    int order;
    TopologyFamily family;
    bool absorb;
    Target target;
    // Upper end of the sum sweep, which starts at 10 Hz. Order 1 APC is held to its tolerance up
    // to 20 kHz only, the others up to 100 kHz.
    double highHz;
    double toleranceDb;
    double spread;  // of band-pass / (low-pass x high-pass); order 1 has its own 6.28
  };
  const Case cases[] = {
      {1, TopologyFamily::kApc, true, Target::kSum, 20000, 0.003, 0.002},
      {1, TopologyFamily::kCpc, true, Target::kPowerSum, 100000, 0.002, 0.002},
      {2, TopologyFamily::kApc, false, Target::kMidInverted, 100000, 1e-4, 1e-5},
      {2, TopologyFamily::kCpc, true, Target::kPowerSum, 100000, 0.002, 1e-5},
      {3, TopologyFamily::kCpc, false, Target::kPowerSum, 100000, 1e-4, 1e-5},
      {4, TopologyFamily::kCpc, true, Target::kPowerSum, 100000, 0.002, 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order) + " " + std::string(familyName(c.family)));
    DesignModel design = threeWay(c.order, c.family, c.absorb);
    const bool designed = designThreeWay(design, platform::hostFiles()).ok();
    EXPECT_TRUE(designed);
    if (!designed) continue;
    EXPECT_LT(worstDeviationDb(design, c.target, 10, c.highHz), c.toleranceDb);
    // This sweep has its own fixed range, 10 Hz to 100 kHz, whatever highHz says.
    EXPECT_LT(denominatorProductSpread(design), c.spread);
    // A ladder with a zero or negative part could still pass the sums but could not be built, so
    // each component is checked as well, the load at index 0 included.
    for (int slot = 1; slot <= 3; ++slot)
      for (int k = 0; k < design.drivers[slot].componentCount(); ++k)
        EXPECT_GT(design.drivers[slot].components[k], 0) << slot << "." << k;
  }
}

TEST(ThreeWay, SectionsPerOrder) {
  // Low-pass, high-pass and band-pass of each order: the ladders' choices and their component
  // counts with k0 (one more than the order; the band-pass 2n + 1).
  const int choices[5][3] = {{}, {2, 3, 4}, {5, 6, 7}, {8, 9, 10}, {11, 12, 13}};
  // Row 0 is empty so that the order can index the rows directly; columns follow the slots, hence
  // slot - 1 below. Order n has choices 3n - 1, 3n and 3n + 1: order 3 gives 8, 9 and 10, with 4,
  // 4 and 7 components.
  const int counts[5][3] = {{}, {2, 2, 3}, {3, 3, 5}, {4, 4, 7}, {5, 5, 9}};
  for (int order = 1; order <= 4; ++order) {
    DesignModel design = threeWay(order, TopologyFamily::kCpc, false);
    const bool designed = designThreeWay(design, platform::hostFiles()).ok();
    EXPECT_TRUE(designed) << order;
    if (!designed) continue;
    for (int slot = 1; slot <= 3; ++slot) {
      EXPECT_EQ(design.drivers[slot].crossoverChoice, choices[order][slot - 1]) << order;
      EXPECT_EQ(design.drivers[slot].componentCount(), counts[order][slot - 1]) << order;
    }
  }
  DesignModel order2 = threeWay(2, TopologyFamily::kCpc, false);
  ASSERT_TRUE(designThreeWay(order2, platform::hostFiles()).ok());
  // KA = (1/q + q) a, B0 = a^2 + r + 1/r, g, w0 = P f0.
  const double q = std::sqrt(10.0);
  // With r = 10 and q = sqrt 10 = 3.1623 the four terms are 3.4785 x 1.414 = 4.9186, 1.9994 + 10.1
  // = 12.0994, sqrt(r^2 - 1/r^2) = 9.9995 and 6.28318 x 948.683 = 5960.75. The last uses the
  // designer's short 2 pi, so the true constant does not belong here.
  EXPECT_NEAR(order2.order2BandpassTerms[0], (1 / q + q) * 1.414, 1e-5);
  EXPECT_NEAR(order2.order2BandpassTerms[1], 1.414 * 1.414 + 10.1, 1e-5);
  EXPECT_NEAR(order2.order2BandpassTerms[2], std::sqrt(100 - 0.01), 1e-4);
  EXPECT_NEAR(order2.order2BandpassTerms[3], 6.28318 * std::sqrt(300.0 * 3000), 1e-2);
}

// Probes both sides of each limit. Order 2 needs a ratio strictly above 2: 600 / 300 is refused,
// 600.1 passes. Orders 3 and 4 include their ends: 900 (3) and 9300 (31) pass, 890 (2.97) and 9400
// (31.3) do not. Order 1 only needs fH above fL and parts that can be built.
TEST(ThreeWay, FrequenciesItCannotTakeAreAskedAgain) {
  struct Case {
    int order;
    TopologyFamily family;
    float fL, fH;
    // Tells the designer that the frequencies were already entered a second time, which turns off
    // the 3 to 31 check.
    bool ratioReentered;
    ThreeWayNext next;
    const char* message;
  };
  const char* order2 = "Higher frequency must be greater than 2 times Lower frequency.";
  const char* order34 = "Higher frequency must be 3 to 31 times Lower frequency.";
  const char* above = "Higher frequency must be above Lower frequency.";
  const char* noParts = "These frequencies give no design that can be built.";
  const Case cases[] = {
      {2, TopologyFamily::kApc, 300, 600, false, ThreeWayNext::kEnterFrequenciesAndImpedances,
       order2},
      {2, TopologyFamily::kCpc, 300, 450, false, ThreeWayNext::kEnterFrequenciesAndImpedances,
       order2},
      {2, TopologyFamily::kApc, 300, 600.1f, false, ThreeWayNext::kDesigned, ""},
      {3, TopologyFamily::kCpc, 300, 890, false, ThreeWayNext::kEnterFrequenciesOnce, order34},
      {4, TopologyFamily::kCpc, 300, 9400, false, ThreeWayNext::kEnterFrequenciesOnce, order34},
      {4, TopologyFamily::kCpc, 300, 9300, false, ThreeWayNext::kDesigned, ""},
      {3, TopologyFamily::kCpc, 300, 900, false, ThreeWayNext::kDesigned, ""},
      // After the one re-entry the ratio is not checked again, but a ratio of 1 or below has no
      // real design.
      {3, TopologyFamily::kCpc, 300, 600, true, ThreeWayNext::kDesigned, ""},
      {4, TopologyFamily::kCpc, 300, 300, true, ThreeWayNext::kEnterFrequencies, above},
      {3, TopologyFamily::kCpc, 300, 200, true, ThreeWayNext::kEnterFrequencies, above},
      {1, TopologyFamily::kApc, 300, 300, false, ThreeWayNext::kEnterFrequencies, above},
      {1, TopologyFamily::kCpc, 300, 250, false, ThreeWayNext::kEnterFrequencies, above},
      {1, TopologyFamily::kApc, 300, 330, false, ThreeWayNext::kDesigned, ""},
      // Above, but so near that G is some 115 dB and Ra megohms: no crossover.
      {1, TopologyFamily::kApc, 300, 300.001f, false, ThreeWayNext::kEnterFrequencies, noParts},
      {1, TopologyFamily::kApc, 300, 300.01f, false, ThreeWayNext::kDesigned, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order) + " " + std::to_string(c.fH));
    DesignModel design = threeWay(c.order, c.family, true, c.fL, c.fH);
    ThreeWayOptions options;
    options.ratioReentered = c.ratioReentered;
    auto outcome = designThreeWay(design, platform::hostFiles(), options);
    EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? "" : outcome.error());
    if (!outcome.ok()) continue;
    // A refused frequency is not an error: the outcome is ok, next names what to ask for, and
    // message gives the reason. A finished design has an empty message.
    EXPECT_EQ(outcome.value().next, c.next);
    EXPECT_EQ(outcome.value().message, c.message);
    if (c.next != ThreeWayNext::kDesigned) {
      // A refusal must come before anything is written, so these fields still hold what the new
      // design started with.
      EXPECT_EQ(design.drivers[1].crossoverChoice, 0);  // nothing computed
      EXPECT_EQ(design.drivers[3].sensitivityDb, 90);
      EXPECT_EQ(design.attenuationResistance, 0);
    } else {
      // Matters most for the ratio nearest to 1 that still passes: at 300.01 Hz, G = (r + 1) / (r
      // - 1) is about 60000, or 96 dB, which is large but finite.
      EXPECT_TRUE(std::isfinite(design.bandpassGainDb));
    }
  }
}

// The lookup takes the first row whose ratio is at least the entered one and then moves the higher
// frequency up to that row. For order 3 the mid polarity selects the file, TSGPP.DTA for 'N' and
// TSGPN.DTA for 'Y'; order 4 reads FSGP.DTA for both.
TEST(ThreeWay, ApcOrdersThreeAndFourTakeTheirTableRow) {
  TempDir dir;
  // Rows near the two-way alignments; only which row is taken matters here.
  dir.write("TSGPP.DTA", " 10 2 2 30\r\n 10.5 2 2 31\r\n");
  // The second ratio is 11 here and 10.5 in the other two files, so the adjusted frequency, 2200
  // or 2100, shows which file was read.
  dir.write("TSGPN.DTA", " 10 2 2 30\r\n 11 2 2 31\r\n");
  dir.write("FSGP.DTA", " 10 2.828 4 2.828 900\r\n 10.5 2.828 4 2.828 990\r\n");
  struct Case {
    int order;
    char midPolarity;
    float higherHz;
  };
  // 2040 / 200 = 10.2: the row 10.5 (200 x 10.5 = 2100) of TSGPP.DTA and FSGP.DTA, 11 of TSGPN.DTA.
  const Case cases[] = {{3, 'N', 2100}, {3, 'Y', 2200}, {4, 'N', 2100}, {4, 'Y', 2100}};
  for (const Case& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order) + " mid " + c.midPolarity);
    DesignModel design = threeWay(c.order, TopologyFamily::kApc, false, 200, 2040, c.midPolarity);
    auto outcome = designThreeWay(design, platform::hostFiles(), {false, dir.path()});
    EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? "" : outcome.error());
    if (!outcome.ok()) continue;
    EXPECT_EQ(outcome.value().next, ThreeWayNext::kDesigned);
    EXPECT_FLOAT_EQ(design.higherFrequencyHz, c.higherHz);
    EXPECT_EQ(design.validForApc, 1);
    EXPECT_EQ(design.validForCpc, 0);
    // The high-pass section sits at the adjusted frequency.
    const float wH = 6.28318f * c.higherHz;
    // Order 3 starts with a capacitor, coefficient / (R w), and order 4 with an inductor,
    // coefficient x R / w. At 2100 Hz wH is 13194.7, giving 18.95 uF and 1.715 mH. Had the entered
    // 2040 Hz been kept, both would come out about 3 percent larger.
    const float expectedK1 = c.order == 3 ? 2 / (8 * wH) : 2.828f * 8 / wH;
    EXPECT_FLOAT_EQ(design.drivers[2].components[1], expectedK1);
  }
}

TEST(ThreeWay, AnUnreadableTableLeavesTheDesignAsItWas) {
  TempDir dir;
  // Gives each order a different failure: order 3 finds no TSGPP.DTA at all, while order 4 opens
  // this file but its only row, ratio 3, lies below the 10.2 asked for.
  dir.write("FSGP.DTA", " 3 1 2 3 4\r\n");
  for (int order : {3, 4}) {
    DesignModel design = threeWay(order, TopologyFamily::kApc, true, 200, 2040);
    // Stands for a crossover designed earlier, which a failed run must not reset.
    design.drivers[1].crossoverChoice = 11;
    const std::string before = design.drivers[1].description;
    auto outcome = designThreeWay(design, platform::hostFiles(), {false, dir.path()});
    EXPECT_FALSE(outcome.ok()) << order;
    if (outcome.ok()) continue;
    EXPECT_EQ(outcome.error(), order == 3 ? (dir.path() / "TSGPP.DTA").string() +
                                                ": cannot open (No such file or directory)"
                                          : "FSGP.DTA: the file ends in row 2, before a row with a "
                                            "ratio of at least 10.2");
    // Still the entered value, not one moved to a table ratio.
    EXPECT_EQ(design.higherFrequencyHz, 2040);
    EXPECT_EQ(design.drivers[1].crossoverChoice, 11);
    EXPECT_EQ(design.attenuationResistance, 0);
  }
}

// Rows of finite coefficients above zero that still give no crossover: a refusal naming the table,
// the row and the first part that is no part, and the design as it was.
TEST(ThreeWay, TableRowsThatGiveNoPartsAreRefusedNamingTheRow) {
  struct Case {
    const char* file;
    std::string rows;
    int order;
    char midPolarity;
    bool absorb;
    std::string message;
  };
  // Usable rows with ratio 9, below the 10 asked for. The lookup passes over them, so the message
  // must say row 2, counted from the top of the file.
  const std::string good3 = " 9 2 2 30\r\n", good4 = " 9 2.7 3.9 2.8 690\r\n";
  const Case cases[] = {
      // h = b - c / a = 0: a division by zero.
      {"FSGP.DTA", " 10 1 1 1 1\r\n", 4, 'N', false,
       "FSGP.DTA: row 1 gives no design that can be built: L12 would be infinity H"},
      {"FSGP.DTA", " 9.5 1 1 1 1\r\n 10 1 1 1 1\r\n", 4, 'N', true,
       "FSGP.DTA: row 2 gives no design that can be built: L12 would be infinity H"},
      {"TSGPP.DTA", good3 + " 10 3E38 2 30\r\n", 3, 'N', false,
       "TSGPP.DTA: row 2 gives no design that can be built: L11 would be 0 H"},
      // G far below 1: Ra would be negative.
      {"TSGPN.DTA", " 10 2 2 3E38\r\n", 3, 'Y', true,
       "TSGPN.DTA: row 1 gives no design that can be built: Ra would be -8 ohms"},
      {"TSGPN.DTA", " 10 2 2 3E38\r\n", 3, 'Y', false,
       "TSGPN.DTA: row 1 gives no design that can be built: the band-pass gain would be "
       "-738.3148 db"},
      {"FSGP.DTA", good4 + " 10 2.828 4 2.828 1E-30\r\n", 4, 'N', false,
       "FSGP.DTA: row 2 gives no design that can be built: the band-pass gain would be "
       "642.3539 db"},
      {"FSGP.DTA", " 10 3E38 3E38 3E38 3E38\r\n", 4, 'N', false,
       "FSGP.DTA: row 1 gives no design that can be built: C11 would be 0 F"},
  };
  // Each case has a directory with just its own table. The ratio 2000 / 200 is exactly 10, and a
  // row of ratio 10 is taken, as "at least" includes equality.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.rows);
    TempDir dir;
    dir.write(c.file, c.rows);
    DesignModel design =
        threeWay(c.order, TopologyFamily::kApc, c.absorb, 200, 2000, c.midPolarity);
    const DesignModel before = design;
    auto outcome = designThreeWay(design, platform::hostFiles(), {false, dir.path()});
    EXPECT_FALSE(outcome.ok() && outcome.value().next == ThreeWayNext::kDesigned);
    if (outcome.ok()) continue;
    // Absorption decides which fault is named for the same row: a gain of -738 dB makes G
    // practically 0, so Ra = (0 - 1) x 8 = -8 ohms is reported when absorbing, and the gain itself
    // when not.
    EXPECT_EQ(outcome.error(), c.message);
    EXPECT_EQ(design.higherFrequencyHz, before.higherFrequencyHz);
    EXPECT_EQ(design.drivers[3].crossoverChoice, 0);
    EXPECT_EQ(design.attenuationResistance, 0);
  }
}

// The shipped alignment tables: every row gives a design whose sum is 1 within 0.01 dB.
std::vector<std::vector<double>> readRows(const std::filesystem::path& path, int perRow) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  // Lets values separated by commas and by spaces read alike. The carriage returns kept by the
  // binary mode are whitespace to >> and need no such step.
  for (char& ch : all)
    if (ch == ',') ch = ' ';
  std::istringstream items(all);
  std::vector<std::vector<double>> rows;
  std::vector<double> row;
  double value;
  // Line breaks do not matter: values are grouped by count alone, so perRow must fit the file.
  // Reading ends at the first item that is not a number, and an incomplete last group is dropped.
  while (items >> value) {
    row.push_back(value);
    // A moved-from vector is valid but its contents are unspecified, so clear() is needed before
    // it collects the next row.
    if (static_cast<int>(row.size()) == perRow) rows.push_back(std::move(row)), row.clear();
  }
  return rows;
}

TEST(ThreeWay, EveryShippedTableRowGivesAFlatSum) {
  const std::filesystem::path share = std::filesystem::path(ZENTRA_SOURCE_DIR) / "share";
  struct Case {
    const char* file;
    int order;
    char midPolarity;
    Target target;
    int perRow;
  };
  const Case cases[] = {{"TSGPP.DTA", 3, 'N', Target::kSum, 4},
                        {"TSGPN.DTA", 3, 'Y', Target::kMidInverted, 4},
                        {"FSGP.DTA", 4, 'N', Target::kSum, 5}};
  // One absent table skips the whole test, before any row is tried.
  for (const Case& c : cases)
    if (!std::filesystem::exists(share / c.file)) GTEST_SKIP() << c.file << " is not shipped yet";
  for (const Case& c : cases) {
    const auto rows = readRows(share / c.file, c.perRow);
    EXPECT_EQ(rows.size(), 59u) << c.file;
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(c.file) + " ratio " + std::to_string(row[0]));
      const float fL = 300;
      // Just below the row's ratio, so the lookup lands on this row; outside 3..31 that ratio
      // passes only as a re-entered one.
      const float entered = static_cast<float>(row[0] - 0.01);
      DesignModel design =
          threeWay(c.order, TopologyFamily::kApc, true, fL, fL * entered, c.midPolarity);
      auto outcome =
          designThreeWay(design, platform::hostFiles(), {entered < 3 || entered > 31, share});
      EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? "" : outcome.error());
      if (!outcome.ok()) continue;
      EXPECT_EQ(outcome.value().next, ThreeWayNext::kDesigned);
      if (outcome.value().next != ThreeWayNext::kDesigned) continue;
      EXPECT_FLOAT_EQ(design.higherFrequencyHz, fL * static_cast<float>(row[0]));
      // Polarity and target belong together: the rows for an inverted mid are flat only when the
      // band-pass is subtracted.
      EXPECT_LT(worstDeviationDb(design, c.target, 10, 100000), 0.01);
      for (int slot = 1; slot <= 3; ++slot)
        for (int k = 0; k < design.drivers[slot].componentCount(); ++k)
          EXPECT_GT(design.drivers[slot].components[k], 0) << slot << "." << k;
    }
  }
}

}  // namespace
}  // namespace designer
