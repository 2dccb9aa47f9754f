/*
 * Checks designTwoWay by solving the low-pass in slot 1 and the high-pass in slot 2 and comparing
 * their levels, sums and denominators with what each alignment promises. A helper builds the
 * design and runs the designer in one step, so the tests work on finished designs. The remaining
 * tests compare designs with each other, across frequency and impedance and across the two
 * families.
 */
#include "designer/model/two_way.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/designer/ladder.h"

namespace designer {
namespace {

// Returns the design already computed. The frequency is stored as int16_t, so hz must not exceed
// 32767; rl loads the low-pass and rh the high-pass.
DesignModel twoWay(int order, TopologyFamily family, int hz = 1000, float rl = 8, float rh = 8) {
  DesignModel design;
  startNewDesign(design);
  design.driverCount = 2;
  design.family = family;
  design.order = static_cast<int16_t>(order);
  design.crossoverFrequencyHz = static_cast<int16_t>(hz);
  design.lpImpedance = rl;
  design.hpImpedance = rh;
  // Both start at 1, so a 0 afterwards was written by the designer.
  design.validForApc = design.validForCpc = 1;
  designTwoWay(design);
  return design;
}

ladder::Complex section(const DesignModel& design, int slot, double hz) {
  const DesignDriver& driver = design.drivers[slot];
  return ladder::transfer(driver.crossoverChoice, driver.components, hz);
}

TEST(TwoWay, FirstOrderAtOneKilohertz) {
  const DesignModel design = twoWay(1, TopologyFamily::kApc);
  EXPECT_EQ(design.drivers[1].crossoverChoice, 2);
  EXPECT_EQ(design.drivers[2].crossoverChoice, 3);
  // L = R / (2 pi f) = 8 / 6283.18 H, C = 1 / (2 pi f R) F, both at -3.01 dB = 20 log10(1/sqrt 2).
  EXPECT_NEAR(design.drivers[1].components[1] * 1000, 1.27324, 0.000005);  // mH
  EXPECT_NEAR(design.drivers[2].components[1] * 1e6, 19.894, 0.0005);      // uF
  EXPECT_EQ(design.drivers[1].components[0], 8);
  EXPECT_EQ(design.drivers[2].components[0], 8);
  EXPECT_NEAR(ladder::db(std::abs(section(design, 1, 1000))), -3.01, 0.005);
  EXPECT_NEAR(ladder::db(std::abs(section(design, 2, 1000))), -3.01, 0.005);
  // Compares the complex sum with 1, so phase counts as well as level: 1 / (1 + x) + x / (1 + x) =
  // 1 at every frequency.
  ladder::forEachFrequency(10, 100000, 200, [&](double hz) {
    EXPECT_NEAR(std::abs(section(design, 1, hz) + section(design, 2, hz) - 1.0), 0, 1e-6) << hz;
  });
}

// kDifference is the sum with one driver inverted. Order 2 APC needs it: (1 - x^2) / (1 + x)^2 =
// (1 - x) / (1 + x) has magnitude 1 for imaginary x, whereas the plain sum cancels at the
// crossover.
enum class Target { kSum, kDifference, kPowerSum };

struct SumCase {
  int order;
  TopologyFamily family;
  Target target;
  double toleranceDb;
  double levelAtCrossoverDb;  // NaN: not checked
  int16_t validForApc, validForCpc;
};

constexpr double kUnchecked = std::numeric_limits<double>::quiet_NaN();

TEST(TwoWay, SectionsAddUpToTheirAlignment) {
  // Levels at the crossover: -3.01 dB = 20 log10(1/sqrt 2), -6.02 dB = 20 log10(1/2).
  const SumCase cases[] = {
      {1, TopologyFamily::kApc, Target::kSum, 1e-5, -3.01, 1, 1},
      {1, TopologyFamily::kCpc, Target::kSum, 1e-5, -3.01, 1, 1},
      {2, TopologyFamily::kApc, Target::kDifference, 1e-4, -6.02, 1, 0},
      {2, TopologyFamily::kCpc, Target::kPowerSum, 0.002, -3.01, 0, 1},
      {3, TopologyFamily::kApc, Target::kSum, 1e-4, -3.01, 1, 1},
      {3, TopologyFamily::kCpc, Target::kPowerSum, 1e-4, -3.01, 1, 1},
      {4, TopologyFamily::kApc, Target::kSum, 0.002, -6.02, 1, 0},
      {4, TopologyFamily::kCpc, Target::kPowerSum, 0.002, -3.01, 0, 1},
  };
  for (const SumCase& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order) + " " + std::string(familyName(c.family)));
    // The loads differ, 6 and 4 ohms, so a section computed with the other one's impedance would
    // miss its level.
    const DesignModel design = twoWay(c.order, c.family, 2500, 6, 4);
    EXPECT_EQ(design.validForApc, c.validForApc);
    EXPECT_EQ(design.validForCpc, c.validForCpc);
    // One reactive part for each order, plus the load at index 0.
    EXPECT_EQ(design.drivers[1].componentCount(), c.order + 1);
    EXPECT_EQ(design.drivers[2].componentCount(), c.order + 1);
    if (!std::isnan(c.levelAtCrossoverDb)) {
      EXPECT_NEAR(ladder::db(std::abs(section(design, 1, 2500))), c.levelAtCrossoverDb, 0.01);
      EXPECT_NEAR(ladder::db(std::abs(section(design, 2, 2500))), c.levelAtCrossoverDb, 0.01);
    }
    double worst = 0;
    ladder::forEachFrequency(10, 100000, 400, [&](double hz) {
      const ladder::Complex lp = section(design, 1, hz), hp = section(design, 2, hz);
      double level = 0;
      switch (c.target) {
        case Target::kSum:
          level = ladder::db(std::abs(lp + hp));
          break;
        case Target::kDifference:
          level = ladder::db(std::abs(lp - hp));
          break;
        case Target::kPowerSum:
          level = 10 * std::log10(std::norm(lp) + std::norm(hp));
          break;
      }
      // Keeps the largest deviation in either direction, so one assertion per case covers the
      // sweep.
      worst = std::max(worst, std::fabs(level));
    });
    EXPECT_LT(worst, c.toleranceDb);
  }
}

// 1 / low-pass, normalised with w, is the alignment's polynomial in x = s / w: for APC
// (x^2 + sqrt2 x + 1)^2, for CPC the fourth-order Butterworth polynomial, both at 4 digits.
TEST(TwoWay, FourthOrderDenominators) {
  struct Case {
    TopologyFamily family;
    double coefficients[5];
  };
  const Case cases[] = {{TopologyFamily::kApc, {1, 2.828, 4, 2.828, 1}},
                        {TopologyFamily::kCpc, {1, 2.613, 3.414, 2.613, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(familyName(c.family));
    const DesignModel design = twoWay(4, c.family, 800, 8, 8);
    const double w = 2 * M_PI * 800;
    // Points on both sides of the crossover, which lies at t = 1, where low and high powers of x
    // weigh differently.
    for (double t : {0.1, 0.5, 1.0, 1.7, 4.0}) {
      const ladder::Complex x(0, t);
      ladder::Complex expected = 0;
      // Horner's scheme from the highest power down; coefficients[i] belongs to x^i.
      for (int i = 4; i >= 0; --i) expected = expected * x + c.coefficients[i];
      // The designer's 2 pi (6.28318) stands a little below the true one; the ladder is solved at
      // the true frequency, so compare at the designer's own angular frequency.
      const ladder::Complex s = x * (w * 6.28318 / (2 * M_PI));
      // Choice 11 is the order 4 low-pass. Its numerator is 1, so the reciprocal is the
      // denominator itself.
      const ladder::Complex actual = 1.0 / ladder::transferAt(11, design.drivers[1].components, s);
      EXPECT_LT(std::abs(actual - expected) / std::abs(expected), 2e-5) << t;
    }
  }
}

// Inductances go with R / w and capacitances with 1 / (R w). Here (1/2) / 2 = 1/4, so order 1
// falls from 1.273 to 0.318 mH, while 1 / (1/2 x 2) = 1 leaves capacitors as they were.
TEST(TwoWay, ComponentsScaleWithFrequencyAndImpedance) {
  for (int order = 1; order <= 4; ++order) {
    const DesignModel base = twoWay(order, TopologyFamily::kCpc, 1000, 8, 8);
    // Twice the frequency and half the impedance: inductances / 4, capacitances unchanged.
    const DesignModel scaled = twoWay(order, TopologyFamily::kCpc, 2000, 4, 4);
    for (int slot = 1; slot <= 2; ++slot) {
      const DesignDriver& a = base.drivers[slot];
      const DesignDriver& b = scaled.drivers[slot];
      EXPECT_EQ(a.crossoverChoice, b.crossoverChoice) << "order " << order << " slot " << slot;
      if (a.crossoverChoice != b.crossoverChoice) continue;
      // Starts at 1 because component 0 is the load, which halves and follows neither rule.
      for (int k = 1; k < a.componentCount(); ++k) {
        const bool inductor = ladder::isInductor(a.crossoverChoice, k);
        EXPECT_NEAR(b.components[k] / a.components[k], inductor ? 0.25 : 1.0, 1e-6)
            << "order " << order << " slot " << slot << " k" << k;
      }
    }
  }
}

// Exact equality of the whole component lists, load included: for these orders one alignment meets
// both the sum and the power sum, which is why both flags stay set in the table above.
TEST(TwoWay, OrdersOneAndThreeAreTheSameInBothFamilies) {
  for (int order : {1, 3}) {
    const DesignModel apc = twoWay(order, TopologyFamily::kApc);
    const DesignModel cpc = twoWay(order, TopologyFamily::kCpc);
    for (int slot = 1; slot <= 2; ++slot)
      EXPECT_EQ(apc.drivers[slot].components, cpc.drivers[slot].components) << order;
  }
}

}  // namespace
}  // namespace designer
