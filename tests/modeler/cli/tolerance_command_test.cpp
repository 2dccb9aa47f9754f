/*
 * Checks the tolerance sweep at three levels: the option parser called directly, the command run
 * in-process against string streams, and the built zentra program run in a temporary directory.
 * Most sweep figures are not held against stored numbers. They are compared with what the response
 * command prints for the same model, or with a second sweep that differs in thread count or in how
 * the model is supplied. Text output goes through linesOf and fieldsOf, so many checks rest on the
 * position of a line or column. MeasuredFixture adds driver files to a run, for the tests where
 * measurements replace the model's own drivers.
 */
#include "modeler/cli/tolerance_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "modeler/cli/response_command.h"
#include "tests/support/chart_reading.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

// Tests that start the program copy the model out of here into a temporary directory, so a chart
// written by a run does not land among the samples.
const fs::path kSamples = fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES";

// A bare number applies to all three kinds. A list sets the kinds it names, in any order and
// either case, and leaves the others at 0, so "r=1,c=10" gives L 0.
TEST(ParseTolerances, OneForAllOrOnePerKind) {
  struct Case {
    const char* text;
    double r, l, c;
  };
  const Case cases[] = {{"5", 5, 5, 5},           {"0", 0, 0, 0},         {"2.5", 2.5, 2.5, 2.5},
                        {"C=5,L=3,R=2", 2, 3, 5}, {"r=1,c=10", 1, 0, 10}, {"L=99.9", 0, 99.9, 0}};
  for (const Case& c : cases) {
    auto parsed = parseTolerances(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed.value().resistorPercent, c.r) << c.text;
    EXPECT_EQ(parsed.value().inductorPercent, c.l) << c.text;
    EXPECT_EQ(parsed.value().capacitorPercent, c.c) << c.text;
  }
  struct Refused {
    const char* text;
    const char* message;
  };
  // Text without "=" is read as one number, which is why "5,3" is quoted whole. With "=" it is
  // taken item by item, so the trailing comma in "C=5," leaves an empty item to be refused. The
  // range is half open: 0 is accepted above, 100 is not.
  const Refused refused[] = {
      {"", "\"\" is not a percentage"},
      {"five", "\"five\" is not a percentage"},
      {"5,3", "\"5,3\" is not a percentage"},
      {"100", "100 % is outside 0 to 100 (not included)"},
      {"-1", "-1 % is outside 0 to 100 (not included)"},
      {"C=5,c=3", "C is given twice"},
      {"X=5", "\"X=5\" is not a kind of part and its percentage (R=, L= or C=)"},
      {"C=5,", "\"\" is not a kind of part and its percentage (R=, L= or C=)"},
      {"C=", "C: \"\" is not a percentage"},
      {"L=3%", "L: \"3%\" is not a percentage"},
  };
  for (const Refused& r : refused) {
    auto parsed = parseTolerances(r.text);
    ASSERT_FALSE(parsed) << r.text;
    EXPECT_EQ(parsed.error(), r.message) << r.text;
  }
}

// The seed and run count are fixed, so two requests for the same model and format differ in their
// thread count alone. The distribution is left at its default, which the table's heading shows as
// uniform.
ToleranceRequest request(const std::string& model, ToleranceFormat format, int threads) {
  ToleranceRequest r;
  r.modelFile = (kSamples / model).string();
  r.resolution = Resolution::kMed;
  r.format = format;
  r.sweep.tolerances = {1, 3, 5};
  r.sweep.runs = 300;
  r.sweep.seed = 42;
  r.sweep.threads = threads;
  return r;
}

// A newline at the end of the text adds no empty last line, so the size is the number of printed
// lines. The row arithmetic in the tests below relies on this.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The table's heading and its nominal columns: the point, frequency, level and phase as
// `zentra response` prints them for the same grid.
TEST(ToleranceCommand, TableHeadsTheSpreadBesideTheResponse) {
  // R, L and C have different percentages (1, 3, 5), so a heading that mixed up two kinds would
  // not match.
  const ToleranceRequest r = request("THREEWAY.MOD", ToleranceFormat::kTable, 2);
  std::ostringstream out, err;
  ASSERT_EQ(runTolerance(r, platform::hostFiles(), out, err), 0) << err.str();
  const std::vector<std::string> lines = linesOf(out.str());
  // Stops the test before the three heading lines are indexed, and asks for at least one row after
  // them.
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Tolerance: R 1 %, L 3 %, C 5 %, uniform; 300 runs, seed 42");
  EXPECT_EQ(lines[1],
            "                     ------------------ level dB -------------------"
            "  ------------------ phase deg ------------------");
  EXPECT_EQ(lines[2],
            "    k  frequency Hz  nominal     min      5%     50%     95%     max"
            "  nominal     min      5%     50%     95%     max");

  // Model and resolution must be the same as in the sweep, or the two outputs would have different
  // frequency grids and the rows could not be paired.
  ResponseRequest plain;
  plain.modelFile = r.modelFile;
  plain.resolution = r.resolution;
  std::ostringstream response, responseErr;
  ASSERT_EQ(runResponse(plain, "", platform::hostFiles(), response, responseErr), 0);
  const std::vector<std::string> want = linesOf(response.str());  // k, Hz, level, phase
  // The table has three heading lines and the response has one, hence the two extra lines. Row
  // want[1] therefore pairs with lines[3].
  ASSERT_EQ(want.size() + 2, lines.size());
  for (std::size_t i = 1; i < want.size(); ++i) {
    std::istringstream line(lines[i + 2]), expected(want[i]);
    std::string k, hz, level, phase, ek, ehz, elevel, ephase, figure;
    line >> k >> hz >> level;
    // Steps over min, 5%, 50%, 95% and max of the level to reach the nominal phase.
    for (int j = 0; j < 5; ++j) line >> figure;
    line >> phase;
    expected >> ek >> ehz >> elevel >> ephase;
    // Compared as text, so the printed digits must agree and not just the values.
    EXPECT_EQ(k + " " + hz + " " + level + " " + phase,
              ek + " " + ehz + " " + elevel + " " + ephase)
        << lines[i + 2];
    // Five phase figures should remain after the nominal one. A missing or an extra column changes
    // this count.
    int rest = 0;
    while (line >> figure) ++rest;
    EXPECT_EQ(rest, 5) << lines[i + 2];
  }
}

// The same request gives the same bytes on one thread and on several.
TEST(ToleranceCommand, CsvIsTheSameOnAnyNumberOfThreads) {
  std::string first;
  // The one-thread run comes first and becomes the reference. 300 runs divide evenly among 4
  // threads but not among 13, so both an even and an uneven split are tried.
  for (int threads : {1, 4, 13}) {
    std::ostringstream out, err;
    ASSERT_EQ(runTolerance(request("TWOWAY.MOD", ToleranceFormat::kCsv, threads),
                           platform::hostFiles(), out, err),
              0)
        << err.str();
    if (first.empty()) {
      first = out.str();
      // The heading is checked on the first output alone, because the later ones must equal it
      // byte for byte.
      const std::vector<std::string> lines = linesOf(first);
      ASSERT_GT(lines.size(), 1u);
      EXPECT_EQ(lines[0],
                "index,frequency_hz,level_db,level_min_db,level_p5_db,level_p50_db,level_p95_db,"
                "level_max_db,phase_deg,phase_min_deg,phase_p5_deg,phase_p50_deg,phase_p95_deg,"
                "phase_max_deg");
      continue;
    }
    EXPECT_EQ(out.str(), first) << threads << " threads";
  }
}

TEST(ToleranceCommand, CommandLine) {
  const test_support::TempDir temp;
  fs::copy_file(kSamples / "TWOWAY.MOD", temp.path() / "TWOWAY.MOD");
  // File names in the arguments are relative to the temporary directory, which is the program's
  // working directory.
  auto run = [&](const std::vector<std::string>& args) {
    return test_support::runBuilt("zentra", args, {.directory = temp.path()});
  };
  const test_support::ProgramRun one =
      run({"tolerance", "TWOWAY.MOD", "--tolerance", "C=5,L=2", "--runs", "200", "--seed", "7",
           "--distribution", "normal", "--format", "csv", "--threads", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  const test_support::ProgramRun many =
      run({"tolerance", "TWOWAY.MOD", "--tolerance", "C=5,L=2", "--runs", "200", "--seed", "7",
           "--distribution", "normal", "--format", "csv", "--threads", "6"});
  EXPECT_EQ(many.out, one.out);
  // "-" reads the model from standard input. No thread count is given here, so the default one
  // must also reproduce the single-thread output.
  const test_support::ProgramRun piped =
      test_support::runBuilt("zentra",
                             {"tolerance", "-", "--tolerance", "C=5,L=2", "--runs", "200", "--seed",
                              "7", "--distribution", "normal", "--format", "csv"},
                             {.directory = temp.path(), .input = temp.read("TWOWAY.MOD")});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, one.out);
  // No sweep options are given, so the heading shows the defaults: 5 % for each kind, uniform,
  // 1000 runs, seed 1.
  const test_support::ProgramRun table = run({"tolerance", "TWOWAY.MOD", "--resolution", "low"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(linesOf(table.out).at(0), "Tolerance: R 5 %, L 5 %, C 5 %, uniform; 1000 runs, seed 1");

  // The chart beside the table: the nominal curve as the table has it, the two bands behind it.
  const test_support::ProgramRun plotted =
      run({"tolerance", "TWOWAY.MOD", "--tolerance", "10", "--runs", "300", "--plot", "t.svg"});
  ASSERT_EQ(plotted.status, 0) << plotted.err;
  EXPECT_EQ(plotted.out.substr(0, 10), "Tolerance:");
  const std::string svg = temp.read("t.svg");
  const test_support::ChartReading chart = test_support::readChart(svg);
  ASSERT_EQ(chart.error, "");
  EXPECT_EQ(chart.legend, std::vector<std::string>{"nominal"});
  for (const char* text : {"TWOWAY.MOD", "min to max", "5 % to 95 %",
                           "R 10 %, L 10 %, C 10 %, uniform; 300 runs, seed 1"})
    EXPECT_NE(std::find(chart.texts.begin(), chart.texts.end(), text), chart.texts.end()) << text;
  // One chart point for each table row: the line count less the three heading lines.
  EXPECT_EQ(chart.curves.at("nominal").level.size(), linesOf(plotted.out).size() - 3);
  std::size_t bands = 0;
  // Stepping one character past a match keeps the next search from finding the same band again.
  for (std::size_t at = 0; (at = svg.find("<g class=\"band\">", at)) != std::string::npos; ++at)
    ++bands;
  EXPECT_EQ(bands, 2u);

  struct Wrong {
    std::vector<std::string> args;
    int status;
    const char* named;
  };
  // Status 2 is for a value refused on the command line, status 1 for a file that cannot be read
  // or written.
  const Wrong wrongs[] = {
      {{"tolerance", "TWOWAY.MOD", "--tolerance", "100"}, 2, "--tolerance"},
      {{"tolerance", "TWOWAY.MOD", "--runs", "0"}, 2, "--runs"},
      {{"tolerance", "TWOWAY.MOD", "--seed", "-1"}, 2, "--seed"},
      {{"tolerance", "TWOWAY.MOD", "--distribution", "poisson"}, 2, "--distribution"},
      {{"tolerance", "TWOWAY.MOD", "--range", "50", "10"}, 2, "--range"},
      {{"tolerance", "NONE.MOD"}, 1, "NONE.MOD"},
      {{"tolerance", "TWOWAY.MOD", "--plot", "t.gif"}, 2, "--plot: t.gif"},
      {{"tolerance", "TWOWAY.MOD", "--plot", "none/t.svg"}, 1, "none/t.svg"},
  };
  for (const Wrong& w : wrongs) {
    const test_support::ProgramRun refused = run(w.args);
    EXPECT_EQ(refused.status, w.status) << w.named;
    EXPECT_NE(refused.err.find(w.named), std::string::npos) << refused.err;
    // This also covers the chart that cannot be written: the model itself is good there, yet no
    // table may have been printed before the failure.
    EXPECT_TRUE(refused.out.empty()) << refused.out;
  }
}

// Measured drivers: driver 1 from its FRD into its ZMA, driver 2 from an FRD without phase (its
// minimum phase), both files shorter than the grid so that their notes are printed.
struct MeasuredFixture {
  test_support::TempDir temp;
  MeasuredFixture() {
    fs::copy_file(kSamples / "TWOWAY.MOD", temp.path() / "TWOWAY.MOD");
    temp.write("W.FRD", "* woofer\n30 80 90\n100 88 40\n1000 87 -20\n3000 80 -120\n8000 65 -170\n");
    temp.write("W.ZMA", "30 14 40\n60 7 -10\n200 6.5 5\n1000 8 30\n5000 20 60\n15000 45 70\n");
    temp.write("T.FRD", "500 70\n1500 86\n5000 89\n15000 87\n");
  }
  test_support::ProgramRun run(std::vector<std::string> args) const {
    // The files go in after the command and the model name, so args needs at least those two
    // words. The caller's own options follow.
    args.insert(args.begin() + 2,
                {"--frd", "1=W.FRD", "--zma", "1=W.ZMA", "--frd", "2=T.FRD", "--format", "csv"});
    return test_support::runBuilt("zentra", args, {.directory = temp.path()});
  }
};

// An empty field between two commas is kept, but one after a final comma is dropped, so the field
// count falls short if the last figure is missing.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// With no tolerance every figure of every point is the level and phase `zentra response` prints
// with the same files, and the files' notes are the same lines.
TEST(ToleranceCommand, MeasuredDriversWithoutToleranceAreTheResponse) {
  const MeasuredFixture fixture;
  const test_support::ProgramRun response = fixture.run({"response", "TWOWAY.MOD"});
  ASSERT_EQ(response.status, 0) << response.err;
  const test_support::ProgramRun tolerance =
      fixture.run({"tolerance", "TWOWAY.MOD", "--tolerance", "0", "--runs", "9"});
  ASSERT_EQ(tolerance.status, 0) << tolerance.err;
  EXPECT_EQ(tolerance.err, response.err);
  // Makes sure the notes just compared were not both empty.
  EXPECT_NE(response.err.find("has no phase; its minimum phase is used"), std::string::npos);
  const std::vector<std::string> want = linesOf(response.out), got = linesOf(tolerance.out);
  ASSERT_EQ(got.size(), want.size());
  ASSERT_GT(want.size(), 10u);
  for (std::size_t i = 1; i < want.size(); ++i) {
    const std::vector<std::string> w = fieldsOf(want[i]), g = fieldsOf(got[i]);
    ASSERT_EQ(w.size(), 4u) << want[i];
    ASSERT_EQ(g.size(), 14u) << got[i];
    EXPECT_EQ(g[0] + "," + g[1], w[0] + "," + w[1]) << got[i];
    // Fields 2 to 7 are the nominal level and its five spread figures, 8 to 13 the same for phase.
    // At 0 % all nine runs are the nominal circuit, so the six figures coincide.
    for (int k = 2; k <= 7; ++k) EXPECT_EQ(g[k], w[2]) << "level " << k << ": " << got[i];
    for (int k = 8; k <= 13; ++k) EXPECT_EQ(g[k], w[3]) << "phase " << k << ": " << got[i];
  }
}

// The measured sweep gives the same bytes on any number of threads; its parts do move the
// measured drivers' response, and the files make it another sweep than the model's own.
TEST(ToleranceCommand, MeasuredSweepIsTheSameOnAnyNumberOfThreads) {
  const MeasuredFixture fixture;
  std::string first;
  for (const char* threads : {"1", "3", "8"}) {
    const test_support::ProgramRun r =
        fixture.run({"tolerance", "TWOWAY.MOD", "--tolerance", "C=5,L=3,R=2", "--runs", "300",
                     "--seed", "11", "--threads", threads});
    ASSERT_EQ(r.status, 0) << r.err;
    if (first.empty()) first = r.out;
    EXPECT_EQ(r.out, first) << threads << " threads";
  }
  // Looks for one point whose highest level is more than 0.05 dB above its lowest. The heading has
  // 14 fields too, and is skipped because its names would make std::stod throw.
  bool spread = false;
  for (const std::string& line : linesOf(first))
    if (const std::vector<std::string> f = fieldsOf(line); f.size() == 14 && f[0] != "index")
      spread |= std::stod(f[7]) - std::stod(f[3]) > 0.05;
  EXPECT_TRUE(spread) << first;
  // Started directly, since the fixture's run would add the measured files.
  const test_support::ProgramRun model =
      test_support::runBuilt("zentra",
                             {"tolerance", "TWOWAY.MOD", "--tolerance", "C=5,L=3,R=2", "--runs",
                              "300", "--seed", "11", "--format", "csv"},
                             {.directory = fixture.temp.path()});
  ASSERT_EQ(model.status, 0) << model.err;
  EXPECT_NE(model.out, first);
}

TEST(ToleranceCommand, MeasuredFileRefusals) {
  const MeasuredFixture fixture;
  fixture.temp.write("BAD.ZMA", "20 8 0\n10 8 0\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"--frd", "x=W.FRD"}, 2, "the driver number must be 1 to 9"},
      {{"--zma", "3=W.ZMA"}, 2, "zentra: --zma 3=W.ZMA: the model has 2 drivers"},
      {{"--frd", "1=W.FRD", "--frd", "1=T.FRD"}, 2, "--frd: driver 1 is given two files"},
      {{"--frd", "1=NONE.FRD"}, 1, "zentra: NONE.FRD: cannot open"},
      {{"--zma", "2=BAD.ZMA"}, 1, "zentra: BAD.ZMA:2:"},
  };
  for (const Case& c : cases) {
    // The fixture's run is not used: it already passes a file for driver 1, and a second one would
    // be refused as a duplicate before the case's own error could show.
    std::vector<std::string> args = {"tolerance", "TWOWAY.MOD", "--runs", "20"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test_support::ProgramRun r =
        test_support::runBuilt("zentra", args, {.directory = fixture.temp.path()});
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace modeler
