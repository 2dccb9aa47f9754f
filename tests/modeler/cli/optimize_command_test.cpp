/*
 * Exercises the optimize command end to end, mostly by calling it in the test process and at the
 * end by running the built program. The usual path starts from a generated three-way design, moves
 * its parts off their values, and asks the fit to undo the damage against a target made from the
 * design itself or against a flat level. The model file the command writes is then read back, and
 * its summed level is computed again here, so the verdict does not rest on the figures the command
 * prints. Tests share no files: each one that needs any builds them in its own temporary
 * directory.
 */
#include "modeler/cli/optimize_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>

#include "modeler/model/measurement_file.h"
#include "modeler/model/model_file.h"
#include "tests/support/chart_reading.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

// Value-initialised, so no slot holds a measurement and the levels computed with it come from the
// model alone.
const MeasuredDrivers kIdealDrivers{};

// A text that cannot be read is recorded as a failure but does not end the test: the ASSERT macros
// need a function returning void, and this one returns the model.
SpeakerModel modelOf(const std::string& text) {
  SpeakerModel model;
  clearModel(model);
  EXPECT_TRUE(readModelText(model, text));
  return model;
}

// A three-way of order 3 as vantorex designs it.
std::string designText() {
  // Exporting to "-" puts the model file on standard output, so the captured output can be
  // returned as the model's text. The tables path is joined from two adjacent literals, which
  // works only while ZENTRA_SOURCE_DIR expands to a string literal.
  const test_support::ProgramRun run =
      test_support::runBuilt("vantorex", {"design", "--ways", "3", "--order", "3", "--lower", "400",
                                          "--higher", "4000", "--impedance", "8,8,8", "--tables",
                                          ZENTRA_SOURCE_DIR "/share", "--export", "-"});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// The same with every part 20 % off, up and down in turn.
std::string movedText(const std::string& design) {
  SpeakerModel model = modelOf(design);
  // The counter is not reset per driver, so the factors 1.2 and 0.8 alternate through the whole
  // list of parts. Moving all of them the same way would be a more uniform error than this one.
  int turn = 0;
  for (const PartRef& part : movableParts(model))
    model.drivers[part.slot].components[part.k] *= (turn++ % 2 == 0) ? 1.2f : 0.8f;
  return modelFileText(model).value();
}

// Gives 301 points at equal ratios, both ends included. From 200 to 15000 the whole ratio is 75,
// so each step is about 1.4 % and the middle point, i = 150, lies at sqrt(200 * 15000), about 1732
// Hz. Equal ratios give every octave the same weight in the averages built on this list.
std::vector<double> frequencies(double low, double high) {
  std::vector<double> f;
  for (int i = 0; i <= 300; ++i) f.push_back(low * std::pow(high / low, i / 300.0));
  return f;
}

// The design's own summed level as an FRD file (no phase column).
std::string targetText(const std::string& design) {
  // Wider on both sides than the 200 to 15000 Hz the fits use, so the target has data over the
  // whole fitted range and needs no extension at its ends.
  const std::vector<double> f = frequencies(100, 20000);
  const std::vector<double> level = systemLevelDb(modelOf(design), kIdealDrivers, f);
  std::string text = "* the design's own sum\n";
  for (std::size_t i = 0; i < f.size(); ++i) {
    char line[64];
    // Six decimals keep neighbouring frequencies distinct, about 1.8 Hz apart at the low end, and
    // keep the rounding of the level far below the 0.05 dB that the fit is held to.
    std::snprintf(line, sizeof line, "%.6f %.6f\n", f[i], level[i]);
    text += line;
  }
  return text;
}

// The outcome of one run inside this process. The initial status of -1 differs from 0, 1 and 2,
// the values the tests expect.
struct Optimized {
  int status = -1;
  std::string out, err;
};

// Calls the command directly, so options are set as request fields instead of being parsed from
// arguments, and both streams come back as strings.
Optimized optimize(const OptimizeCommandRequest& request) {
  std::ostringstream out, err;
  Optimized run;
  run.status = runOptimize(request, nullptr, platform::hostFiles(), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Root mean square of the level difference in dB, over the same range the tests fit. Nothing is
// normalised first, so an overall offset counts in full: two curves a constant 0.5 dB apart give
// 0.5.
double rmsAgainst(const SpeakerModel& model, const std::string& design) {
  const std::vector<double> f = frequencies(200, 15000);
  const std::vector<double> mine = systemLevelDb(model, kIdealDrivers, f);
  const std::vector<double> theirs = systemLevelDb(modelOf(design), kIdealDrivers, f);
  double sum = 0;
  for (std::size_t i = 0; i < f.size(); ++i) sum += std::pow(mine[i] - theirs[i], 2);
  return std::sqrt(sum / f.size());
}

TEST(OptimizeCommand, FitsTheTargetAndWritesTheNewModel) {
  const test_support::TempDir temp;
  // The target is the sum of the very design the start was moved from, so an exact solution
  // exists. That is why an error of 0.00 dB can be demanded below.
  const std::string design = designText();
  temp.write("MOVED.MOD", movedText(design));
  temp.write("TARGET.FRD", targetText(design));
  OptimizeCommandRequest request;
  request.modelFile = (temp.path() / "MOVED.MOD").string();
  request.target = (temp.path() / "TARGET.FRD").string();
  request.lowHz = 200;
  request.highHz = 15000;
  request.outputFile = (temp.path() / "NEW.MOD").string();
  const Optimized run = optimize(request);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The elements must all have one type for the braces to form a list, hence the explicit
  // std::string around the literals beside the two concatenated lines. The leading newlines pin a
  // phrase to the start of a line.
  for (const std::string& line :
       {"Target: " + request.target + ", 200 to 15000 Hz\n",
        std::string("Parts (before -> after):\n"), std::string("\nDriver 1: 3rd Order LOWPASS\n"),
        std::string("  k1 series L   "), std::string("\nDriver 3: 3rd Order BANDPASS\n"),
        std::string("  k6 series L   "), std::string("\nError before: "),
        std::string("Error after:  0.00 dB RMS, largest "),
        std::string("Lowest impedance before: "), std::string("Lowest impedance after:  "),
        "Written to " + request.outputFile + ".\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  // The note belongs to interrupted runs only; a fit that ends by itself must not carry it.
  EXPECT_EQ(run.out.find("stopped"), std::string::npos) << run.out;

  const SpeakerModel written = modelOf(temp.read("NEW.MOD"));
  EXPECT_LE(rmsAgainst(written, design), 0.05);
  // Guards two things: the starting model was far enough off for the fit to mean something, and
  // the command left its input file as it was.
  EXPECT_GT(rmsAgainst(modelOf(temp.read("MOVED.MOD")), design), 0.5) << "the model is kept";

  // With "-" the model goes to standard output. Comparing the whole output with the earlier file
  // shows that no report text is mixed in and that the same request gives the same result twice.
  request.outputFile = "-";
  const Optimized toOutput = optimize(request);
  EXPECT_EQ(toOutput.status, 0);
  EXPECT_EQ(toOutput.out, temp.read("NEW.MOD"));
}

// The report's curves, read back from the SVG, are the models' levels before and after and the
// target's.
TEST(OptimizeCommand, ReportDrawsBeforeAfterAndTarget) {
  const test_support::TempDir temp;
  temp.write("MOVED.MOD", movedText(designText()));
  OptimizeCommandRequest request;
  request.modelFile = (temp.path() / "MOVED.MOD").string();
  request.lowHz = 200;
  request.highHz = 15000;
  // Without a target file the fit aims at a flat level. A value other than the 90 dB used by
  // default shows that the given level reaches both the caption and the drawn line.
  request.levelDb = 88;
  request.outputFile = (temp.path() / "NEW.MOD").string();
  request.reportFile = (temp.path() / "R.SVG").string();
  const Optimized run = optimize(request);
  ASSERT_EQ(run.status, 0) << run.err;
  const test_support::ChartReading chart = test_support::readChart(temp.read("R.SVG"));
  ASSERT_EQ(chart.error, "");
  EXPECT_EQ(chart.legend, (std::vector<std::string>{"after", "before", "target"}));
  EXPECT_NE(std::find(chart.texts.begin(), chart.texts.end(),
                      "Target: flat at 88.00 dB, 200 to 15000 Hz"),
            chart.texts.end());
  const struct {
    const char* name;
    SpeakerModel model;
  } drawn[] = {{"after", modelOf(temp.read("NEW.MOD"))},
               {"before", modelOf(temp.read("MOVED.MOD"))}};
  // The frequencies are whatever the chart's points read back as, so the model's level is computed
  // afresh at each of them, one at a time. The tolerance follows the chart's scale, two drawing
  // units expressed in dB, plus a hair for rounding.
  for (const auto& curve : drawn) {
    const test_support::ChartTrace& trace = chart.curves.at(curve.name);
    ASSERT_GT(trace.level.size(), 100u) << curve.name;
    for (const test_support::ChartPoint& p : trace.level) {
      const double f = p.frequencyHz;
      EXPECT_NEAR(p.value, systemLevelDb(curve.model, kIdealDrivers, {&f, 1})[0],
                  2 * chart.dbPerUnit + 1E-6)
          << curve.name << " at " << f << " Hz";
    }
  }
  for (const test_support::ChartPoint& p : chart.curves.at("target").level)
    EXPECT_NEAR(p.value, 88, 2 * chart.dbPerUnit) << p.frequencyHz;
  // A target is a level only, so nothing may be drawn for its phase.
  EXPECT_TRUE(chart.curves.at("target").phase.empty());

  // Only the report's name changes from the run that succeeded, so the refusal must come from its
  // extension.
  request.reportFile = (temp.path() / "R.TXT").string();
  const Optimized refused = optimize(request);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--report"), std::string::npos) << refused.err;
}

TEST(OptimizeCommand, FlatTargetAtTheReferenceLevelOrOneGiven) {
  const test_support::TempDir temp;
  temp.write("MOVED.MOD", movedText(designText()));
  OptimizeCommandRequest request;
  request.modelFile = (temp.path() / "MOVED.MOD").string();
  request.lowHz = 200;
  request.highHz = 15000;
  const Optimized atReference = optimize(request);
  EXPECT_EQ(atReference.status, 0) << atReference.err;
  EXPECT_NE(atReference.out.find("Target: flat at 90.00 dB, 200 to 15000 Hz\n"), std::string::npos)
      << atReference.out;
  // The drivers give 90 dB at most: a target 6 dB below is within reach of the networks'
  // losses only where the parts may move far enough.
  request.levelDb = 84;
  // The bound is relative to the values in MOVED.MOD, not to the design: a part that starts at
  // 1.00 may end at 1.20 at the most.
  request.maxPartsChangePercent = 20;
  const Optimized below = optimize(request);
  EXPECT_EQ(below.status, 0) << below.err;
  EXPECT_NE(below.out.find("Target: flat at 84.00 dB"), std::string::npos) << below.out;
  EXPECT_NE(below.out.find("(+20.0 %)"), std::string::npos) << "a part at its bound\n" << below.out;
  // Changes are printed to a tenth of a percent, so 20.1 would be the first visible step past the
  // bound.
  EXPECT_EQ(below.out.find("(+20.1 %)"), std::string::npos) << below.out;
}

// The shipped example: the sample two-way's formulas on its woofer's and tweeter's FRDs and ZMAs.
// Fitted flat with E12 parts, its RMS deviation from flat is at most half of what the formulas'
// values give; measured independently of the command's own figures.
TEST(OptimizeCommand, MeasuredExampleHalvesTheDeviation) {
  const test_support::TempDir temp;
  const fs::path share = fs::path(ZENTRA_SOURCE_DIR) / "share";
  const std::string examples = (share / "examples").string() + "/";
  OptimizeCommandRequest request;
  request.modelFile = (share / "XFILES" / "TWOWAY.MOD").string();
  for (int slot : {1, 2}) {
    const std::string name = slot == 1 ? "woofer" : "tweeter";
    request.measured.frd.push_back({slot, examples + name + ".frd"});
    request.measured.zma.push_back({slot, examples + name + ".zma"});
  }
  request.lowHz = 200;
  request.highHz = 15000;
  request.series = network::Series::kE12;
  request.outputFile = (temp.path() / "NEW.MOD").string();
  const Optimized run = optimize(request);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // Indexed by driver number, which starts at 1, like the drivers of a model; the remaining slots
  // stay without measurements.
  MeasuredDrivers measured{};
  for (int slot : {1, 2}) {
    const std::string name = slot == 1 ? "woofer" : "tweeter";
    const std::string frd = temp.read((share / "examples" / (name + ".frd")).string());
    const std::string zma = temp.read((share / "examples" / (name + ".zma")).string());
    measured[slot].frd = readFrdText(frd, name + ".frd").value();
    measured[slot].zma = readZmaText(zma, name + ".zma").value();
  }
  const std::vector<double> f = frequencies(200, 15000);
  // Measures from the model's own reference level, because the request names neither a target nor
  // a level and the fit therefore aims there.
  auto rmsFromFlat = [&](const SpeakerModel& model) {
    const std::vector<double> level = systemLevelDb(model, measured, f);
    double sum = 0;
    for (double l : level) sum += std::pow(l - model.referenceLevel, 2);
    return std::sqrt(sum / f.size());
  };
  SpeakerModel formulas;
  clearModel(formulas);
  ASSERT_TRUE(loadModelFile(formulas, request.modelFile, request.modelFile, platform::hostFiles()));
  const SpeakerModel fitted = modelOf(temp.read("NEW.MOD"));
  EXPECT_LE(rmsFromFlat(fitted), rmsFromFlat(formulas) / 2)
      << rmsFromFlat(fitted) << " against " << rmsFromFlat(formulas);
  // Snapping a value that is already standard must return it unchanged, whereas 5.0 would come
  // back as 4.7 and fail. The result is narrowed to float because the model holds floats.
  for (const PartRef& part : movableParts(fitted)) {
    const float value = fitted.drivers[part.slot].components[part.k];
    EXPECT_EQ(value, static_cast<float>(network::snapToSeries(value, network::Series::kE12).value))
        << "driver " << part.slot << " k" << part.k;
  }
  // k0 is the load the network works into and not one of the movable parts, so neither the fit nor
  // the snapping to E12 may touch it.
  EXPECT_EQ(fitted.drivers[1].components[0], formulas.drivers[1].components[0]) << "the load stays";
}

// Coils of wire: the fit counts each coil's resistance as its value moves, so the model it
// writes fits better with that wire than the fit made for ideal coils does.
TEST(OptimizeCommand, CoilResistanceIsPartOfTheFit) {
  const test_support::TempDir temp;
  const std::string design = designText();
  temp.write("MOVED.MOD", movedText(design));
  temp.write("TARGET.FRD", targetText(design));
  OptimizeCommandRequest request;
  request.modelFile = (temp.path() / "MOVED.MOD").string();
  request.target = (temp.path() / "TARGET.FRD").string();
  request.lowHz = 200;
  request.highHz = 15000;
  request.outputFile = (temp.path() / "IDEAL.MOD").string();
  // This first fit knows nothing of the wire. The same request is then reused with only the wire
  // and the output name changed, so the wire alone accounts for the difference between the two
  // models.
  ASSERT_EQ(optimize(request).status, 0);
  // An empty answer means the text was accepted.
  ASSERT_TRUE(network::addCoilWire("0.5", true, request.coilWire).empty());
  request.outputFile = (temp.path() / "WIRED.MOD").string();
  const Optimized wired = optimize(request);
  ASSERT_EQ(wired.status, 0) << wired.err;

  const std::vector<double> f = frequencies(200, 15000);
  auto rmsWithWire = [&](const SpeakerModel& model) {
    // The resistances are worked out for the model being judged, since they depend on its coil
    // values. Both fits are thus judged with the same wire, while the target stays the design with
    // ideal coils.
    const MeasuredDrivers coils = withCoilWire(kIdealDrivers, model, request.coilWire);
    const std::vector<double> mine = systemLevelDb(model, coils, f);
    const std::vector<double> target = systemLevelDb(modelOf(design), kIdealDrivers, f);
    double sum = 0;
    for (std::size_t i = 0; i < f.size(); ++i) sum += std::pow(mine[i] - target[i], 2);
    return std::sqrt(sum / f.size());
  };
  const double ideal = rmsWithWire(modelOf(temp.read("IDEAL.MOD")));
  const double fitted = rmsWithWire(modelOf(temp.read("WIRED.MOD")));
  // The limit is relative because coils with resistance need not be able to reach the ideal target
  // exactly.
  EXPECT_LT(fitted, ideal / 2) << fitted << " against " << ideal;

  // Cleared first, since another call adds to what is already there. The text itself is well
  // formed and is accepted; only the command, which has the model at hand, can tell that driver
  // 2's k1 is no coil.
  request.coilWire = {};
  ASSERT_TRUE(network::addCoilWire("2:1=0.3", true, request.coilWire).empty());  // a capacitor
  const Optimized refused = optimize(request);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--coil-resistance"), std::string::npos) << refused.err;
}

TEST(OptimizeCommand, RefusesWhatItCannotUse) {
  const test_support::TempDir temp;
  temp.write("MOVED.MOD", movedText(designText()));
  // Each file is wrong in its second line only: a value below zero at 1000 Hz here, and a
  // frequency that falls from 100 to 50 in the next. The messages expected below point to just
  // those places.
  temp.write("NEGATIVE.FRD", "100 1\n1000 -0.5\n");
  temp.write("BROKEN.FRD", "100 1\n50 1\n");
  struct Case {
    const char* name;
    std::function<void(OptimizeCommandRequest&)> change;
    int status;
    std::string message;
  };
  const std::string dir = temp.path().string() + "/";
  // Each case changes a fresh request that is otherwise usable, so the refusal has one cause.
  // Status 2 marks options that make no sense, alone or for this model, as with a driver 4 of
  // three or k4 in a ladder of three parts. Status 1 marks files that are absent or whose contents
  // cannot be used.
  const Case cases[] = {
      {"range upside down", [](auto& r) { r.lowHz = 2000, r.highHz = 1000; }, 2, "--range"},
      {"no such driver", [](auto& r) { r.vary = {"4=1"}; }, 2, "--vary 4=1: expected N=K,K"},
      {"the load", [](auto& r) { r.vary = {"1=0"}; }, 2, "driver 1 has no part k0"},
      {"past the ladder", [](auto& r) { r.vary = {"2=4"}; }, 2, "driver 2 has no part k4"},
      {"no number", [](auto& r) { r.vary = {"1=1,x"}; }, 2, "'x' is no part number"},
      {"no parts change", [](auto& r) { r.maxPartsChangePercent = 0; }, 2, "--max-parts-change"},
      {"standard input twice", [](auto& r) { r.modelFile = "-", r.target = "-"; }, 2,
       "standard input (-) can be one"},
      {"no model", [&](auto& r) { r.modelFile = dir + "NONE.MOD"; }, 1, "NONE.MOD"},
      {"no target", [&](auto& r) { r.target = dir + "NONE.FRD"; }, 1, "NONE.FRD"},
      {"target not rising", [&](auto& r) { r.target = dir + "BROKEN.FRD"; }, 1, "BROKEN.FRD:2"},
      {"negative weight", [&](auto& r) { r.weightFile = dir + "NEGATIVE.FRD"; }, 1,
       "NEGATIVE.FRD: a weight is below 0 at 1000 Hz"},
  };
  for (const Case& c : cases) {
    OptimizeCommandRequest request;
    request.modelFile = dir + "MOVED.MOD";
    request.outputFile = dir + "NEW.MOD";
    c.change(request);
    const Optimized run = optimize(request);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // without scanning the text.
    EXPECT_EQ(run.err.rfind("zentra optimize: ", 0), 0u) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    // All cases name the same output file, so one left behind by a refused run would show here at
    // once.
    EXPECT_FALSE(fs::exists(temp.path() / "NEW.MOD")) << c.name;
  }
}

TEST(OptimizeCommand, VaryNamesPartsPerDriver) {
  const SpeakerModel model = modelOf(designText());  // 3 + 3 + 6 parts
  struct Case {
    std::vector<std::string> vary;
    std::vector<PartRef> parts;
  };
  // Whatever the order of the options, the result is sorted by driver and then by part, and
  // duplicates collapse: "3=6" with "1=2,2" gives driver 1's k2, then driver 3's k6. "all" takes
  // in anything named beside it, and no option at all means every movable part.
  const Case cases[] = {
      {{"2=3,1"}, {{2, 1}, {2, 3}}},
      {{"3=6", "1=2,2"}, {{1, 2}, {3, 6}}},
      {{"1=1", "all"}, movableParts(model)},
      {{"3=all", "1=3"}, {{1, 3}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}}},
      {{}, movableParts(model)},
  };
  for (const Case& c : cases) {
    auto parts = partsNamed(model, c.vary);
    ASSERT_TRUE(parts) << parts.error();
    EXPECT_EQ(parts.value(), c.parts) << (c.vary.empty() ? "" : c.vary[0]);
  }
}

// Standard error that takes Ctrl+C's place: the first progress line raises SIGINT.
class InterruptingBuffer : public std::streambuf {
 protected:
  // The buffer has no storage of its own, so each character written arrives here and the signal
  // goes out with the very first one. std::raise returns only after the handler has run, which
  // makes the moment of interruption repeatable. If no handler were installed by then, SIGINT
  // would end the test process.
  int overflow(int c) override {
    if (!raised_) {
      raised_ = true;
      std::raise(SIGINT);
    }
    text_ += char(c);
    return c;
  }

 public:
  std::string text_;
  bool raised_ = false;
};

TEST(OptimizeCommand, CtrlCKeepsTheBestSoFar) {
  const test_support::TempDir temp;
  temp.write("MOVED.MOD", movedText(designText()));
  OptimizeCommandRequest request;
  request.modelFile = (temp.path() / "MOVED.MOD").string();
  request.outputFile = (temp.path() / "NEW.MOD").string();
  // Needed for the test to work at all: without progress lines nothing is written to the error
  // stream, and the signal is never raised.
  request.progress = true;
  InterruptingBuffer buffer;
  std::ostream err(&buffer);
  std::ostringstream out;
  // This entry point handles SIGINT for the length of the run. An interrupted fit still counts as
  // a success, so status 0, the note in the report and the written model are all expected.
  const int status = runOptimizeStoppable(request, platform::hostFiles(), out, err);
  EXPECT_EQ(status, 0) << buffer.text_;
  EXPECT_TRUE(buffer.raised_);
  EXPECT_NE(out.str().find(" (stopped: the best values so far)\n"), std::string::npos) << out.str();
  EXPECT_TRUE(fs::exists(temp.path() / "NEW.MOD"));
  // The handler is gone with the run: SIGINT is as it was.
  struct sigaction now {};
  // With a null new action sigaction changes nothing and only reports the current one.
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(OptimizeCommand, CommandLine) {
  const test_support::TempDir temp;
  temp.write("MOVED.MOD", movedText(designText()));
  // Runs in the temporary directory, so the bare file names in the arguments and in the options
  // resolve there.
  auto run = [&](const std::vector<std::string>& args) {
    return test_support::runBuilt("zentra", args, {.directory = temp.path()});
  };
  // The two --vary options add up to three parts, driver 1's k1 and k2 and driver 3's k1. The
  // series name is accepted in lower case.
  const test_support::ProgramRun done =
      run({"optimize", "MOVED.MOD", "--range", "200", "15000", "--series", "e12", "--vary", "1=1,2",
           "--vary", "3=1", "--max-parts-change", "50", "-o", "NEW.MOD"});
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.err, "") << "no progress on a pipe";
  EXPECT_NE(done.out.find("Standard values: E12\n"), std::string::npos) << done.out;
  const SpeakerModel before = modelOf(temp.read("MOVED.MOD"));
  const SpeakerModel after = modelOf(temp.read("NEW.MOD"));
  for (const PartRef& part : movableParts(before)) {
    const float from = before.drivers[part.slot].components[part.k];
    const float to = after.drivers[part.slot].components[part.k];
    const bool varied = part == PartRef{1, 1} || part == PartRef{1, 2} || part == PartRef{3, 1};
    // Parts that were not named must come back bit for bit, which also means they are not snapped
    // to E12.
    if (!varied) {
      EXPECT_EQ(to, from) << part.slot << " k" << part.k;
      continue;
    }
    EXPECT_EQ(to, static_cast<float>(network::snapToSeries(to, network::Series::kE12).value))
        << part.slot << " k" << part.k;
    // The fit may raise a part by 50 %, and snapping may then lift it further, by no more than the
    // widest E12 step, 1.2 to 1.5, a factor of 1.25. Together that is 1.875 times the starting
    // value.
    EXPECT_LE(to / from, 1.5 * 1.25) << part.slot << " k" << part.k;
  }

  // The run above stayed silent because its error stream is a pipe; the option asks for the
  // progress lines regardless.
  const test_support::ProgramRun shown = run({"optimize", "MOVED.MOD", "--progress"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.err.find("zentra optimize: 250 evaluations, "), std::string::npos) << shown.err;

  // Index 2 is the option at fault in each list, after the command and the model, and the message
  // must name it. Driver 9 is refused because the model has only three.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"optimize", "MOVED.MOD", "--series", "E96"},
        std::vector<std::string>{"optimize", "MOVED.MOD", "--range", "0", "100"},
        std::vector<std::string>{"optimize", "MOVED.MOD", "--vary", "9=1"}}) {
    const test_support::ProgramRun refused = run(wrong);
    EXPECT_EQ(refused.status, 2) << wrong[2];
    EXPECT_NE(refused.err.find(wrong[2]), std::string::npos) << refused.err;
  }
}

}  // namespace
}  // namespace modeler
