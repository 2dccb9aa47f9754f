/*
 * Covers three operations on SpeakerModel: clearing it, deciding whether it can be plotted, and
 * deriving its reference level from the driver slots. Drivers are numbered from 1, so slot 0 of
 * the array stays outside the plotting and level rules. The table tests clear a new model before
 * filling in a row's values, because slots the row leaves out must hold the cleared values its
 * expected result relies on.
 */
#include "modeler/model/speaker_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace modeler {
namespace {

TEST(ClearModel, EmptiesEverySlotAndTheBookkeeping) {
  SpeakerModel model;
  model.driverCount = 3;
  model.description = "old";
  model.filePath = "XFILES\\OLD.MOD";
  model.modified = true;
  model.editedSinceClear = true;
  model.referenceLevel = 91;
  // Every slot is dirtied, slot 0 and those past driverCount included, so a clear that stopped at
  // the count of 3 would fail below.
  for (auto& d : model.drivers) {
    d.description = "x";
    d.polarity = "Y";
    d.sensitivityDb = 90;
    d.crossoverChoice = 5;
    d.components.fill(3);
    d.polynomial.gain = 7;
  }
  clearModel(model);
  EXPECT_EQ(model.driverCount, 0);
  EXPECT_EQ(model.description, "");
  EXPECT_EQ(model.filePath, "");
  EXPECT_FALSE(model.modified);
  EXPECT_FALSE(model.editedSinceClear);
  EXPECT_EQ(model.referenceLevel, 0);
  for (std::size_t i = 0; i < model.drivers.size(); ++i) {
    const DriverParams& d = model.drivers[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(d.description, "");
    EXPECT_EQ(d.polarity, "");
    EXPECT_EQ(d.sensitivityDb, 0);
    EXPECT_EQ(d.crossoverChoice, 0);
    for (float k : d.components) EXPECT_EQ(k, 0);
    // A cleared slot has no network: the identity, not a polynomial that divides by zero.
    EXPECT_EQ(d.polynomial.gain, 1);
    EXPECT_EQ(d.polynomial.denominatorDegree, 0);
    EXPECT_EQ(d.polynomial.denominatorCoeffs[0], 1);
  }
}

// The polarity check covers slots 1 to driverCount and accepts just "Y" or "N". With a count of 0
// there is nothing to check, so a file path alone is enough.
TEST(IsPlottable, NeedsAFileOrAnEditAndEveryPolarity) {
  struct Case {
    const char* name;
    const char* filePath;
    bool edited;
    int driverCount;
    std::vector<const char*> polarities;  // slots 1..
    bool plottable;
  } cases[] = {
      {"fresh model", "", false, 0, {}, false},
      {"loaded, no drivers", "XFILES\\A.MOD", false, 0, {}, true},
      {"loaded, both set", "XFILES\\A.MOD", false, 2, {"Y", "N"}, true},
      {"edited, both set", "", true, 2, {"N", "N"}, true},
      {"neither loaded nor edited", "", false, 2, {"Y", "N"}, false},
      {"second polarity never entered", "", true, 2, {"Y", ""}, false},
      {"lower case is not a polarity", "XFILES\\A.MOD", false, 1, {"y"}, false},
      {"unused slot does not count", "", true, 1, {"N", ""}, true},
  };
  for (const auto& c : cases) {
    SpeakerModel model;
    clearModel(model);
    model.filePath = c.filePath;
    model.editedSinceClear = c.edited;
    model.driverCount = static_cast<int16_t>(c.driverCount);
    // The list counts from 0 and the drivers from 1, so its first polarity goes to slot 1.
    for (std::size_t i = 0; i < c.polarities.size(); ++i)
      model.drivers[i + 1].polarity = c.polarities[i];
    EXPECT_EQ(isPlottable(model), c.plottable) << c.name;
  }
}

TEST(RecomputeReferenceLevel, TakesAllNineSlots) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, float>> sensitivities;  // slot, dB; other slots 0
    std::vector<std::pair<int, float>> steps;
    double level;  // worked by hand: the largest sensitivity plus half the largest step
  } cases[] = {
      {"empty model", {}, {}, 0},
      {"loudest and step in different slots", {{1, 88}, {2, 91}}, {{1, 3}}, 92.5},
      {"slot 9 beyond the driver count still counts", {{1, 85}, {9, 95}}, {{9, 5}}, 97.5},
      {"negative levels against empty slots", {{1, -3}}, {}, 0},
      {"all negative steps: the largest is the empty slots' 0", {{2, 90}}, {{1, -4}}, 90},
  };
  for (const auto& c : cases) {
    SpeakerModel model;
    clearModel(model);
    // The count stays at 1 although rows fill slots 2 and 9, which shows that it does not limit
    // the search. Sensitivity and step maxima are taken separately: 88 and 91 dB with a 3 dB step
    // in slot 1 give 91 + 3 / 2 = 92.5.
    model.driverCount = 1;
    for (auto [slot, db] : c.sensitivities) model.drivers[slot].sensitivityDb = db;
    for (auto [slot, db] : c.steps) model.drivers[slot].stepHeightDb = db;
    recomputeReferenceLevel(model);
    EXPECT_DOUBLE_EQ(model.referenceLevel, c.level) << c.name;
  }

  // Slot 0 is never used, whatever it holds.
  SpeakerModel model;
  clearModel(model);
  model.drivers[0].sensitivityDb = 120;
  model.drivers[3].sensitivityDb = 80;
  // Reading slot 0 would give 120 here; slot 3 gives 80, and with all steps at 0 nothing is added.
  recomputeReferenceLevel(model);
  EXPECT_EQ(model.referenceLevel, 80);
}

}  // namespace
}  // namespace modeler
