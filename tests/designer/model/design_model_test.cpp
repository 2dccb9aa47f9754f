/*
 * Checks how a design is reset and how an entry outside its range is refused. The first test fills
 * a two-way design, runs designTwoWay so the driver slots hold a computed network, then calls
 * startNewDesign and compares what is cleared with what stays as starting values. The second calls
 * checkEntry with and without the typed text and compares whole messages.
 */
#include "designer/model/design_model.h"

#include <gtest/gtest.h>

#include <limits>

#include "designer/model/two_way.h"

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
  // Stops the test unless slot 2 really holds a network; on a slot never filled, the checks for
  // zero below would prove nothing.
  ASSERT_EQ(design.drivers[2].crossoverChoice, 6);  // the second-order high-pass

  startNewDesign(design);
  EXPECT_EQ(design.modelExists, 1);
  EXPECT_EQ(design.driverCount, 0);
  EXPECT_EQ(design.family, TopologyFamily::kApc);
  EXPECT_EQ(design.absorbGain, 0);
  EXPECT_EQ(design.attenuationResistance, 0);
  EXPECT_EQ(design.bandpassGainDb, 0);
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

// Without the typed text a refusal shows the value itself, never a rounded neighbour of it.
TEST(DesignModel, RefusedEntryShowsTheValueItWas) {
  struct Case {
    // Held in double because a float would spoil the cases: 19.999999999 would round to 20, which
    // is inside the range, and 1e40 would not fit.
    double value;
    const char* message;
  };
  const Case cases[] = {
      {19, "frequency 19 is outside 20 to 20000 Hz"},
      {0.5, "frequency .5 is outside 20 to 20000 Hz"},
      {-3, "frequency -3 is outside 20 to 20000 Hz"},
      {20000.001, "frequency 20000.001 is outside 20 to 20000 Hz"},
      {19.999999999, "frequency 19.999999999 is outside 20 to 20000 Hz"},
      {1e40, "frequency 1e+40 is outside 20 to 20000 Hz"},
      {std::numeric_limits<double>::infinity(), "frequency inf is outside 20 to 20000 Hz"},
      {std::numeric_limits<double>::quiet_NaN(), "frequency nan is outside 20 to 20000 Hz"},
  };
  for (const Case& c : cases) {
    auto status = checkEntry(kFrequencyRange, c.value);
    if (status)
      ADD_FAILURE() << c.value << ": accepted";
    else
      EXPECT_EQ(status.error(), c.message) << c.value;
  }
  // The upper limit itself is accepted.
  EXPECT_TRUE(checkEntry(kFrequencyRange, 20000));
  // With the typed text given, the message quotes it as it was entered, so 5 appears as "5.0".
  EXPECT_EQ(checkEntry(kOrderRange, 5, "5.0").error(), "order \"5.0\" is outside 1 to 4");
}

}  // namespace
}  // namespace designer
