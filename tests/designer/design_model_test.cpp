/*
 * Fills a model with values that differ from the defaults, solves it so that the driver slots hold
 * results, and then starts a new design over it. What follows sorts the fields into those that are
 * reset and those that survive as suggestions for the next entry.
 */
#include "designer/design_model.h"

#include <gtest/gtest.h>

#include "designer/two_way.h"

namespace designer {
namespace {

TEST(DesignModel, NewDesignClearsTheSlotsButKeepsTheEntries) {
  DesignModel design;
  design.driverCount = 2;
  design.order = 2;
  design.crossoverFrequencyHz = 1200;
  design.lpImpedance = 8;
  design.hpImpedance = 6;
  design.lowerFrequencyHz = 250;
  design.higherFrequencyHz = 2500;
  design.midImpedance = 12.5f;
  design.family = TopologyFamily::kCpc;
  design.absorbGain = 1;
  design.attenuationResistance = 1.5f;
  design.bandpassGainDb = 2;
  design.drivers[1].description = "Woofer";
  design.drivers[1].polarity = "Y";
  design.drivers[1].sensitivityDb = 90;
  designTwoWay(design);
  // Proves that the slot was really filled; otherwise the zero expected after the reset would show
  // nothing.
  ASSERT_EQ(design.drivers[2].crossoverChoice, 6);

  startNewDesign(design);
  // The model counts as existing from here on, although it has no drivers yet.
  EXPECT_EQ(design.modelExists, 1);
  EXPECT_EQ(design.driverCount, 0);
  EXPECT_EQ(design.family, TopologyFamily::kApc);
  EXPECT_EQ(design.absorbGain, 0);
  EXPECT_EQ(design.attenuationResistance, 0);
  EXPECT_EQ(design.bandpassGainDb, 0);
  // Goes over every slot, including those the two-way design did not use.
  for (const DesignDriver& driver : design.drivers) {
    EXPECT_EQ(driver.description, "");
    EXPECT_EQ(driver.polarity, "");
    EXPECT_EQ(driver.sensitivityDb, 0);
    EXPECT_EQ(driver.crossoverChoice, 0);
    EXPECT_EQ(driver.components, network::Components{});
    EXPECT_EQ(driver.network.denominatorDegree, 0);
  }
  // The starting values of the next entry.
  EXPECT_EQ(design.order, 2);
  EXPECT_EQ(design.crossoverFrequencyHz, 1200);
  EXPECT_EQ(design.hpImpedance, 6);
  EXPECT_EQ(design.higherFrequencyHz, 2500);
  EXPECT_EQ(design.midImpedance, 12.5f);
}

}  // namespace
}  // namespace designer
