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

const fs::path kSamples = fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES";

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

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The table's heading and its nominal columns: the point, frequency, level and phase as
// `zentra response` prints them for the same grid.
TEST(ToleranceCommand, TableHeadsTheSpreadBesideTheResponse) {
  const ToleranceRequest r = request("THREEWAY.MOD", ToleranceFormat::kTable, 2);
  std::ostringstream out, err;
  ASSERT_EQ(runTolerance(r, platform::hostFiles(), out, err), 0) << err.str();
  const std::vector<std::string> lines = linesOf(out.str());
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Tolerance: R 1 %, L 3 %, C 5 %, uniform; 300 runs, seed 42");
  EXPECT_EQ(lines[1],
            "                     ------------------ level dB -------------------"
            "  ------------------ phase deg ------------------");
  EXPECT_EQ(lines[2],
            "    k  frequency Hz  nominal     min      5%     50%     95%     max"
            "  nominal     min      5%     50%     95%     max");

  ResponseRequest plain;
  plain.modelFile = r.modelFile;
  plain.resolution = r.resolution;
  std::ostringstream response, responseErr;
  ASSERT_EQ(runResponse(plain, "", platform::hostFiles(), response, responseErr), 0);
  const std::vector<std::string> want = linesOf(response.str());  // k, Hz, level, phase
  ASSERT_EQ(want.size() + 2, lines.size());
  for (std::size_t i = 1; i < want.size(); ++i) {
    std::istringstream line(lines[i + 2]), expected(want[i]);
    std::string k, hz, level, phase, ek, ehz, elevel, ephase, figure;
    line >> k >> hz >> level;
    for (int j = 0; j < 5; ++j) line >> figure;
    line >> phase;
    expected >> ek >> ehz >> elevel >> ephase;
    EXPECT_EQ(k + " " + hz + " " + level + " " + phase,
              ek + " " + ehz + " " + elevel + " " + ephase)
        << lines[i + 2];
    int rest = 0;
    while (line >> figure) ++rest;
    EXPECT_EQ(rest, 5) << lines[i + 2];
  }
}

// The same request gives the same bytes on one thread and on several.
TEST(ToleranceCommand, CsvIsTheSameOnAnyNumberOfThreads) {
  std::string first;
  for (int threads : {1, 4, 13}) {
    std::ostringstream out, err;
    ASSERT_EQ(runTolerance(request("TWOWAY.MOD", ToleranceFormat::kCsv, threads),
                           platform::hostFiles(), out, err),
              0)
        << err.str();
    if (first.empty()) {
      first = out.str();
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
  const test_support::ProgramRun piped =
      test_support::runBuilt("zentra",
                             {"tolerance", "-", "--tolerance", "C=5,L=2", "--runs", "200", "--seed",
                              "7", "--distribution", "normal", "--format", "csv"},
                             {.directory = temp.path(), .input = temp.read("TWOWAY.MOD")});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, one.out);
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
  EXPECT_EQ(chart.curves.at("nominal").level.size(), linesOf(plotted.out).size() - 3);
  std::size_t bands = 0;
  for (std::size_t at = 0; (at = svg.find("<g class=\"band\">", at)) != std::string::npos; ++at)
    ++bands;
  EXPECT_EQ(bands, 2u);

  struct Wrong {
    std::vector<std::string> args;
    int status;
    const char* named;
  };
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
    EXPECT_TRUE(refused.out.empty()) << refused.out;
  }
}

}  // namespace
}  // namespace modeler
