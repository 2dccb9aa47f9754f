/*
 * Checks the part optimizer against designs whose best answer is known beforehand. Most tests run
 * the vantorex program, load its exported design as a model, move the parts off by 20 % and let
 * optimizeParts bring the summed level back to the design's own. Around that path they check the
 * bounds, the choice of parts, series values, stopping and repeatability. One test fits flat on
 * drivers with a real impedance instead, and the last ones check movableParts, fitError and
 * seriesStep without a search. The built program and the share tables must be present.
 */
#include "modeler/engine/part_optimizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "modeler/engine/response_engine.h"
#include "modeler/model/model_file.h"
#include "network/driver_impedance.h"
#include "tests/support/program_runner.h"

namespace modeler {
namespace {

// The designs of the acceptance table: vantorex's own command lines.
struct DesignCase {
  const char* name;
  // Only what differs between designs; designedModel puts the design command in front and adds
  // impedance, tables and export. "--ways" and its value must come first, because designedModel
  // reads the number of ways from index 1.
  std::vector<std::string> arguments;
};

// Some tests pick a design by its position (4 is 2-way order 4, 6 is 3-way order 1, 8 is 3-way
// order 3), so a new case belongs at the end.
const std::vector<DesignCase>& designCases() {
  static const std::vector<DesignCase> cases = {
      {"2-way order 1", {"--ways", "2", "--order", "1", "--frequency", "2500"}},
      {"2-way order 2", {"--ways", "2", "--order", "2", "--frequency", "2500", "--polarity", "NY"}},
      {"2-way order 2 cpc",
       {"--ways", "2", "--order", "2", "--frequency", "2500", "--polarity", "NY", "--family",
        "cpc"}},
      {"2-way order 3", {"--ways", "2", "--order", "3", "--frequency", "2500"}},
      {"2-way order 4", {"--ways", "2", "--order", "4", "--frequency", "3000"}},
      {"2-way order 4 cpc",
       {"--ways", "2", "--order", "4", "--frequency", "3000", "--family", "cpc"}},
      {"3-way order 1", {"--ways", "3", "--order", "1", "--lower", "400", "--higher", "4000"}},
      {"3-way order 2",
       {"--ways", "3", "--order", "2", "--lower", "400", "--higher", "4000", "--polarity", "NYN"}},
      {"3-way order 3", {"--ways", "3", "--order", "3", "--lower", "400", "--higher", "4000"}},
      {"3-way order 4", {"--ways", "3", "--order", "4", "--lower", "400", "--higher", "4000"}},
      {"3-way order 4 cpc",
       {"--ways", "3", "--order", "4", "--lower", "400", "--higher", "4000", "--family", "cpc"}},
  };
  return cases;
}

// The design as vantorex exports it, loaded as a model.
SpeakerModel designedModel(const DesignCase& design) {
  std::vector<std::string> arguments = {"design"};
  arguments.insert(arguments.end(), design.arguments.begin(), design.arguments.end());
  // Decides how many impedances are passed: "8,8,8" for three ways, "8,8" for two.
  const bool threeWay = design.arguments[1] == "3";
  for (const char* more : {"--impedance", threeWay ? "8,8,8" : "8,8", "--tables",
                           ZENTRA_SOURCE_DIR "/share", "--export", "-"})
    arguments.push_back(more);
  // With "--export -" the model text arrives on standard output, so run.out is parsed directly and
  // no temporary file is needed.
  const test_support::ProgramRun run = test_support::runBuilt("vantorex", arguments);
  // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. After a
  // failed run the function still goes on and returns whatever model could be read.
  EXPECT_EQ(run.status, 0) << design.name << ": " << run.err;
  SpeakerModel model;
  clearModel(model);
  EXPECT_TRUE(readModelText(model, run.out)) << design.name;
  return model;
}

// Every part moved 20 % off, up and down in turn.
SpeakerModel movedOff(const SpeakerModel& design) {
  SpeakerModel moved = design;
  // The turn counts through all drivers without starting again at each slot, so neighbouring parts
  // go opposite ways even across drivers: the first part is multiplied by 1.2, the second by 0.8,
  // the third by 1.2.
  int turn = 0;
  for (const PartRef& part : movableParts(design)) {
    moved.drivers[part.slot].components[part.k] *= (turn++ % 2 == 0) ? 1.2f : 0.8f;
  }
  // The networks are prepared again once the components have their new values, before the model is
  // evaluated.
  for (int slot = 1; slot <= moved.driverCount; ++slot) prepareNetwork(moved.drivers[slot]);
  return moved;
}

// Spaced evenly in log frequency with both ends included. The step count is rounded up, so the
// spacing is perOctave or slightly finer: 200 to 15000 Hz at 24 per octave is 149.5 steps, rounded
// to 150, which gives 151 points.
std::vector<double> logFrequencies(double low, double high, int perOctave) {
  std::vector<double> f;
  const int n = int(std::ceil(std::log2(high / low) * perOctave));
  for (int i = 0; i <= n; ++i) f.push_back(low * std::pow(high / low, double(i) / n));
  return f;
}

// No slot has a measured curve, so each driver's response comes from its parameters and its
// network works into the resistor k0, as the design formulas assume.
const MeasuredDrivers kIdealDrivers{};

// A request to fit the design's own summed level over 200 Hz - 15 kHz, moving every part.
OptimizeRequest ownSumRequest(const SpeakerModel& design, const SpeakerModel& start) {
  OptimizeRequest request;
  request.frequencyHz = logFrequencies(200, 15000, 24);
  // The target is worked out on the request's own frequencies, so these must be filled in first;
  // level and target are then compared point by point.
  request.targetDb = systemLevelDb(design, kIdealDrivers, request.frequencyHz);
  // Taken from the start model and not the design, since these are the parts the search will move.
  request.parts = movableParts(start);
  return request;
}

// An exact answer exists, because the target is the level of a real set of parts. The test judges
// the summed level and not the part values.
TEST(PartOptimizer, MovedDesignsComeBackToTheirOwnSum) {
  for (const DesignCase& design : designCases()) {
    const SpeakerModel ideal = designedModel(design);
    const SpeakerModel moved = movedOff(ideal);
    const OptimizeRequest request = ownSumRequest(ideal, moved);
    const OptimizeResult result = optimizeParts(moved, kIdealDrivers, request);
    // Without this check the test would prove nothing for a design whose sum hardly reacts to its
    // parts.
    EXPECT_GT(result.before.rmsDb, 0.2) << design.name << ": the moved parts change the sum";
    EXPECT_LE(result.after.rmsDb, 0.5) << design.name;
    EXPECT_FALSE(result.stopped) << design.name;
    // The fit is the engine's own: the result model's level, computed afresh, gives it.
    const FitError again =
        fitError(request, systemLevelDb(result.model, kIdealDrivers, request.frequencyHz));
    // Tight enough to show that the reported error belongs to the values stored in the result
    // model, not to some nearby point of the search.
    EXPECT_NEAR(again.rmsDb, result.after.rmsDb, 1E-9) << design.name;
  }
}

const DesignCase& threeWayThirdOrder() {
  return designCases()[8];
}

TEST(PartOptimizer, SameInputsGiveTheSameParts) {
  const SpeakerModel ideal = designedModel(threeWayThirdOrder());
  const SpeakerModel moved = movedOff(ideal);
  OptimizeRequest request = ownSumRequest(ideal, moved);
  // With a series set, the repeatability check takes in the choice of series values as well as the
  // continuous fit.
  request.series = network::Series::kE12;
  const OptimizeResult first = optimizeParts(moved, kIdealDrivers, request);
  const OptimizeResult second = optimizeParts(moved, kIdealDrivers, request);
  EXPECT_EQ(first.evaluations, second.evaluations);
  // Compared exactly and without tolerance: the same request has to lead to the same bits.
  EXPECT_EQ(first.after.rmsDb, second.after.rmsDb);
  for (int slot = 1; slot <= moved.driverCount; ++slot)
    EXPECT_EQ(first.model.drivers[slot].components, second.model.drivers[slot].components)
        << "driver " << slot;
}

TEST(PartOptimizer, StopKeepsTheBestSoFar) {
  const SpeakerModel ideal = designedModel(threeWayThirdOrder());
  const SpeakerModel moved = movedOff(ideal);
  OptimizeRequest request = ownSumRequest(ideal, moved);

  // Stopped before it starts: the parts as they were.
  std::atomic<bool> stop{true};
  // The request holds only a pointer, so the flag can be changed between runs and has to outlive
  // them.
  request.stop = &stop;
  const OptimizeResult unmoved = optimizeParts(moved, kIdealDrivers, request);
  EXPECT_TRUE(unmoved.stopped);
  for (int slot = 1; slot <= moved.driverCount; ++slot)
    EXPECT_EQ(unmoved.model.drivers[slot].components, moved.drivers[slot].components);
  // A run that moved nothing must not mark the model as changed.
  EXPECT_FALSE(unmoved.model.modified);

  // Stopped on the way, as a Ctrl+C would: the best point seen until then is the result.
  stop = false;
  // An rms error cannot be negative, so -1 still standing after the run means the progress
  // callback was not called.
  double bestSeen = -1;
  request.progress = [&](const OptimizeProgress& progress) {
    bestSeen = progress.bestRmsDb;
    // Asks for the stop from inside the first report. Should another report follow before the
    // search ends, bestSeen takes the later value.
    stop = true;
  };
  const OptimizeResult early = optimizeParts(moved, kIdealDrivers, request);
  EXPECT_TRUE(early.stopped);
  ASSERT_GE(bestSeen, 0) << "the progress was called";
  // The full run uses a fresh request, because this one still carries the raised stop flag and the
  // callback.
  EXPECT_LT(early.evaluations,
            optimizeParts(moved, kIdealDrivers, ownSumRequest(ideal, moved)).evaluations);
  // Holds only if the search has already improved on the start by the time it first reports
  // progress.
  EXPECT_LT(early.after.rmsDb, early.before.rmsDb);
  EXPECT_NEAR(early.after.rmsDb, bestSeen, 1E-4);
}

bool isSeriesValue(double value, network::Series series) {
  const network::SnappedValue snapped = network::snapToSeries(value, series);
  // Both sides are narrowed to float because components are stored that way: 4.7E-6 read back from
  // a float is not the double 4.7E-6. A value that could not be snapped counts as outside the
  // series.
  return snapped.snapped && static_cast<float>(snapped.value) == static_cast<float>(value);
}

TEST(PartOptimizer, SeriesGivesSeriesValuesWithinTheBounds) {
  for (network::Series series : {network::Series::kE6, network::Series::kE12}) {
    // The wide bound leaves the search room, while 1.25 only just reaches the way back for a part
    // multiplied by 0.8 (1 / 0.8 = 1.25).
    for (double maxRatio : {10.0, 1.25}) {
      const SpeakerModel ideal = designedModel(threeWayThirdOrder());
      const SpeakerModel moved = movedOff(ideal);
      OptimizeRequest request = ownSumRequest(ideal, moved);
      request.series = series;
      request.maxRatio = maxRatio;
      const OptimizeResult result = optimizeParts(moved, kIdealDrivers, request);
      const std::string name =
          std::string(network::seriesName(series)) + " within x" + std::to_string(maxRatio);
      // Each part rounded to its nearest, the search's starting point, is the worst it may do.
      SpeakerModel rounded = moved;
      OptimizeRequest continuous = request;
      // The same request without a series gives the continuous fit, which serves twice below:
      // rounded, as the worst result allowed, and as it is, as the best one expected.
      continuous.series.reset();
      const OptimizeResult free = optimizeParts(moved, kIdealDrivers, continuous);
      for (const PartRef& part : request.parts) {
        const double value = result.model.drivers[part.slot].components[part.k];
        const double start = moved.drivers[part.slot].components[part.k];
        EXPECT_TRUE(isSeriesValue(value, series))
            << name << ": driver " << part.slot << " k" << part.k << " = " << value;
        EXPECT_LE(value / start, maxRatio * 1.25) << name;  // the nearest may lie past the bound
        EXPECT_GE(value / start, 1 / (maxRatio * 1.25)) << name;
        // Rounds the continuous fit's value, not the moved start, and stores it as a float like
        // the optimizer's own parts so that the two errors can be compared.
        rounded.drivers[part.slot].components[part.k] = static_cast<float>(
            network::snapToSeries(free.model.drivers[part.slot].components[part.k], series).value);
      }
      // Has to wait until the loop above has replaced the parts, and has to come before the level
      // is computed.
      for (int slot = 1; slot <= rounded.driverCount; ++slot) prepareNetwork(rounded.drivers[slot]);
      const FitError nearest =
          fitError(request, systemLevelDb(rounded, kIdealDrivers, request.frequencyHz));
      EXPECT_LE(result.after.rmsDb, nearest.rmsDb + 1E-9) << name;
      // Being held to series values can cost accuracy but is not expected to gain any, so the
      // continuous fit is the floor.
      EXPECT_GE(result.after.rmsDb, free.after.rmsDb - 1E-9) << name;
    }
  }
}

// A driver's impedance from its Thiele-Small parameters as a ZMA would hold it, 48 points per
// octave from 10 Hz to 80 kHz.
MeasuredCurve zmaOf(const network::ThieleSmall& driver) {
  MeasuredCurve curve{"DRIVER.ZMA", {}, true};
  // Reaches well past the fitted 200 Hz to 15 kHz on both sides, so the fit reads between points
  // and does not lean on the nearest end point.
  for (double f = 10; f <= 80000; f *= std::pow(2.0, 1.0 / 48)) {
    const network::Impedance z = network::driverImpedance(driver, f);
    // A curve's points hold the phase in degrees while std::arg gives radians.
    curve.points.push_back({f, std::abs(z), std::arg(z) * 180 / 3.141592653589793});
  }
  return curve;
}

// The driver alone (no network, depth or polarity) as an FRD with its phase, from its model.
MeasuredCurve frdOf(const DriverParams& driver) {
  DriverParams bare = driver;
  // Network, depth and polarity are applied to a measured curve by the engine, so leaving them in
  // here would count them twice.
  bare.crossoverChoice = crossover::kNone;
  bare.depthInches = 0;
  bare.polarity = "N";
  prepareNetwork(bare);
  MeasuredCurve curve{"DRIVER.FRD", {}, true};
  for (double f = 10; f <= 50000; f *= std::pow(2.0, 1.0 / 48)) {
    const DriverResponse r = evaluateDriver(bare, float(f));
    curve.points.push_back(
        {f, 20 * std::log10(double(r.magnitude)), r.phase * 180 / 3.141592653589793});
  }
  return curve;
}

// The ideal formulas' two-way on real drivers: voice coils with their inductance and resonance
// in place of the 8 ohm resistors the design assumed, and the drivers' own roll-offs. Fitted
// flat with E12 parts, the deviation from flat is at most half the design's.
TEST(PartOptimizer, RealDriversFitFlatterThanTheFormulas) {
  struct Case {
    const char* name;
    DesignCase design;
  };
  const Case cases[] = {
      {"2-way order 2",
       {"2-way order 2",
        {"--ways", "2", "--order", "2", "--frequency", "2500", "--polarity", "NY"}}},
      {"2-way order 3", {"2-way order 3", {"--ways", "2", "--order", "3", "--frequency", "2500"}}},
      {"2-way order 4", {"2-way order 4", {"--ways", "2", "--order", "4", "--frequency", "2500"}}},
  };
  for (const Case& c : cases) {
    SpeakerModel design = designedModel(c.design);
    DriverParams& woofer = design.drivers[1];
    woofer.lowCornerHz = 45, woofer.lowDamping = 0.6f;
    // The woofer falls off from 4000 Hz and the tweeter below 1200 Hz, both close enough to the
    // 2500 Hz crossover to disturb the sum the formulas aim for.
    woofer.highCornerHz = 4000, woofer.highDamping = 0.5f, woofer.highRolloffOrder = 2;
    DriverParams& tweeter = design.drivers[2];
    tweeter.lowCornerHz = 1200, tweeter.lowDamping = 0.4f;
    for (int slot = 1; slot <= 2; ++slot) prepareNetwork(design.drivers[slot]);
    // Follows the changes to the drivers, because the level set here becomes the flat target
    // below.
    recomputeReferenceLevel(design);

    MeasuredDrivers measured{};
    // Sampled after the woofer's corners are set, so the curve holds the new roll-offs. The
    // tweeter gets no FRD: its level still comes from its parameters, and only its load is
    // measured.
    measured[1].frd = frdOf(woofer);
    measured[1].zma = zmaOf({6.0, 0.9E-3, 35.6, 3.73, 0.6});
    measured[2].zma = zmaOf({5.6, 0.05E-3, 800, 2.5, 0.9});

    OptimizeRequest request;
    request.frequencyHz = logFrequencies(200, 15000, 24);
    request.targetDb.assign(request.frequencyHz.size(), design.referenceLevel);
    request.parts = movableParts(design);
    request.series = network::Series::kE12;
    const OptimizeResult result = optimizeParts(design, measured, request);
    // The parts start at the formulas' values here and are not moved off first, so "before" is the
    // design's own deviation from flat: 2 dB would have to become 1 dB or less.
    EXPECT_LE(result.after.rmsDb, result.before.rmsDb / 2) << c.name;
    for (const PartRef& part : request.parts)
      EXPECT_TRUE(
          isSeriesValue(result.model.drivers[part.slot].components[part.k], network::Series::kE12))
          << c.name << ": driver " << part.slot << " k" << part.k;
  }
}

TEST(PartOptimizer, BoundsHoldEveryPart) {
  const SpeakerModel ideal = designedModel(designCases()[4]);
  const SpeakerModel moved = movedOff(ideal);
  OptimizeRequest request = ownSumRequest(ideal, moved);
  // A part multiplied by 1.2 would need a ratio of 0.833 to come back and one multiplied by 0.8 a
  // ratio of 1.25; the bound allows about 0.952 to 1.05, so the limits really act.
  request.maxRatio = 1.05;  // not enough to come back from 20 % off
  const OptimizeResult result = optimizeParts(moved, kIdealDrivers, request);
  for (const PartRef& part : request.parts) {
    const double ratio = double(result.model.drivers[part.slot].components[part.k]) /
                         moved.drivers[part.slot].components[part.k];
    // The margin of one in a million covers the rounding of the stored floats.
    EXPECT_LE(ratio, 1.05 * (1 + 1E-6)) << "k" << part.k;
    EXPECT_GE(ratio, 1 / 1.05 * (1 - 1E-6)) << "k" << part.k;
  }
  EXPECT_LT(result.after.rmsDb, result.before.rmsDb);
}

TEST(PartOptimizer, OnlyTheChosenPartsMove) {
  const SpeakerModel ideal = designedModel(threeWayThirdOrder());
  const SpeakerModel moved = movedOff(ideal);
  OptimizeRequest request = ownSumRequest(ideal, moved);
  // Each pair is a driver slot and a component index. The list replaces the one ownSumRequest
  // filled in with all movable parts.
  request.parts = {{2, 1}, {3, 4}};
  const OptimizeResult result = optimizeParts(moved, kIdealDrivers, request);
  for (int slot = 1; slot <= moved.driverCount; ++slot)
    for (int k = 0; k < network::kComponentSlots; ++k) {
      const bool chosen = (slot == 2 && k == 1) || (slot == 3 && k == 4);
      if (!chosen) {
        // Exact equality over all component slots, so the load in k0 and the unused slots must
        // come through untouched too.
        EXPECT_EQ(result.model.drivers[slot].components[k], moved.drivers[slot].components[k])
            << "driver " << slot << " k" << k;
      }
    }
  EXPECT_LT(result.after.rmsDb, result.before.rmsDb);
}

TEST(PartOptimizer, MovablePartsLeaveTheLoadAndZeros) {
  const SpeakerModel ideal = designedModel(designCases()[6]);  // 3-way order 1: L, C, C+L
  // Listed by slot and then by component, starting at k1, because k0 is the load the network works
  // into and not a part of it.
  EXPECT_EQ(movableParts(ideal), (std::vector<PartRef>{{1, 1}, {2, 1}, {3, 1}, {3, 2}}));
  SpeakerModel zero = ideal;
  zero.drivers[3].components[1] = 0;
  // A zero drops only that component and does not end the scan: k2 of driver 3 is still listed.
  EXPECT_EQ(movableParts(zero), (std::vector<PartRef>{{1, 1}, {2, 1}, {3, 2}}));
}

TEST(PartOptimizer, FitErrorWeighsAndSigns) {
  OptimizeRequest request;
  request.frequencyHz = {100, 200, 400, 800};
  request.targetDb = {90, 90, 90, 90};
  struct Case {
    std::vector<double> level, weight;
    double rms, largest, largestHz;
  };
  // The error is level minus target, and the rms is the root of the weighted squares over the sum
  // of the weights: in the last case 3 * 2 * 2 = 12 over 3 + 1 = 4. The largest error is picked by
  // size but keeps its sign and is not multiplied by its weight; in the first case +1 and -1 tie
  // and the lower frequency is reported.
  const Case cases[] = {
      {{91, 89, 90, 90}, {}, std::sqrt(0.5), 1, 100},
      {{91, 87, 90, 90}, {}, std::sqrt(2.5), -3, 200},
      {{91, 87, 90, 90}, {1, 0, 1, 1}, std::sqrt(1.0 / 3), 1, 100},  // a weight of 0 leaves out
      {{92, 90, 90, 90}, {3, 1, 0, 0}, std::sqrt(12.0 / 4), 2, 100},
  };
  for (const Case& c : cases) {
    // An empty list weighs all points alike, as the first two cases show.
    request.weight = c.weight;
    const FitError e = fitError(request, c.level);
    EXPECT_NEAR(e.rmsDb, c.rms, 1E-12) << "level " << c.level[0] << " " << c.level[1];
    EXPECT_EQ(e.largestDb, c.largest) << "level " << c.level[0] << " " << c.level[1];
    EXPECT_EQ(e.largestHz, c.largestHz) << "level " << c.level[0] << " " << c.level[1];
  }
}

TEST(PartOptimizer, SeriesStepCrossesDecades) {
  struct Case {
    double value;
    network::Series series;
    int direction;
    double expected;
  };
  // A value in the series steps to its neighbour, not to itself; one between two values, such as
  // 5.0E-6, goes to the next in the given direction, 5.6E-6 up or 4.7E-6 down. At the end of a
  // decade the step carries over: 8.2E-3 up is 10E-3, and 1E-3 down is 0.82E-3.
  const Case cases[] = {
      {4.7E-6, network::Series::kE12, 1, 5.6E-6}, {4.7E-6, network::Series::kE12, -1, 3.9E-6},
      {8.2E-3, network::Series::kE12, 1, 10E-3},  {1E-3, network::Series::kE12, -1, 0.82E-3},
      {10, network::Series::kE6, -1, 6.8},        {6.8, network::Series::kE6, 1, 10},
      {9.1, network::Series::kE24, 1, 10},        {1.0, network::Series::kE24, 1, 1.1},
      {5.0E-6, network::Series::kE12, 1, 5.6E-6}, {5.0E-6, network::Series::kE12, -1, 4.7E-6},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(seriesStep(c.value, c.series, c.direction), c.expected)
        << c.value << " " << network::seriesName(c.series) << " " << c.direction;
}

}  // namespace
}  // namespace modeler
