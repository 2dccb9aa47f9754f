// `zentra zma`: a driver's impedance from its Thiele-Small parameters as a ZMA file, run as
// built, read back and compared with the impedance at the frequencies the file gives.
#include "modeler/cli/zma_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kWoofer = {"zma",   "--re",  "6",     "--le",  "0.9",  "--fs",
                                          "35.59", "--qms", "3.727", "--qes", "0.596"};

std::vector<std::string> woofer(std::vector<std::string> more) {
  std::vector<std::string> arguments = kWoofer;
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

test_support::ProgramRun runZentra(const fs::path& dir, const std::vector<std::string>& args) {
  EXPECT_TRUE(fs::exists(test_support::builtProgram("zentra"))) << "built with the zentra target";
  return test_support::runBuilt("zentra", args, {.directory = dir});
}

struct ZmaFile {
  std::vector<std::string> comments;
  std::vector<network::ImpedancePoint> points;
  std::vector<std::string> badLines;
};

// Comment lines, then lines of exactly three numbers: frequency, ohms, degrees.
ZmaFile readZma(const std::string& text) {
  ZmaFile file;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("* ") && file.points.empty()) {
      file.comments.push_back(line);
      continue;
    }
    std::istringstream fields(line);
    double f, ohms, degrees;
    std::string rest;
    if (!(fields >> f >> ohms >> degrees) || (fields >> rest)) {
      file.badLines.push_back(line);
      continue;
    }
    file.points.push_back({f, std::polar(ohms, degrees * std::numbers::pi / 180)});
  }
  return file;
}

const network::ThieleSmall kWooferDriver = {6, 0.9e-3, 35.59, 3.727, 0.596};

// The file holds what made it, rising frequencies from the low limit to the first at or above
// the high one at the density asked for, and at each frequency the driver's impedance.
TEST(ZmaCommand, WritesTheDriversImpedance) {
  const test_support::TempDir temp;
  struct Case {
    std::vector<std::string> more;
    double low, high;
    int pointsPerOctave;
    std::string file;  // "": standard output
  } cases[] = {
      {{}, 10, 100000, 96, ""},
      {{"-o", "-", "--ppo", "12"}, 10, 100000, 12, ""},
      {{"--range", "20", "20000", "--ppo", "48", "-o", "woofer.zma"}, 20, 20000, 48, "woofer.zma"},
      {{"--range", "1", "1000000", "--ppo", "1"}, 1, 1e6, 1, ""},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& word : c.more) name += word + " ";
    const test_support::ProgramRun run = runZentra(temp.path(), woofer(c.more));
    ASSERT_EQ(run.status, 0) << name << run.err;
    EXPECT_EQ(run.err, "") << name;
    const std::string text = c.file.empty() ? run.out : temp.read(c.file);
    if (!c.file.empty()) {
      EXPECT_EQ(run.out, "") << name;
    }
    const ZmaFile file = readZma(text);
    EXPECT_EQ(file.badLines, std::vector<std::string>{}) << name;
    ASSERT_EQ(file.comments.size(), 2u) << name;
    EXPECT_EQ(file.comments[0],
              "* zentra " ZENTRA_VERSION
              " zma: a driver from Thiele-Small parameters, Re 6 ohm, Le 0.9 mH, fs 35.59 Hz, "
              "Qms 3.727, Qes 0.596")
        << name;
    const double octaves = std::log2(c.high / c.low);
    ASSERT_EQ(file.points.size(), std::size_t(std::ceil(octaves * c.pointsPerOctave - 1e-9)) + 1)
        << name;
    EXPECT_EQ(file.points.front().frequencyHz, c.low) << name;
    EXPECT_GE(file.points.back().frequencyHz, c.high) << name;
    EXPECT_LT(file.points[file.points.size() - 2].frequencyHz, c.high) << name;
    for (std::size_t k = 0; k < file.points.size(); ++k) {
      const network::ImpedancePoint& p = file.points[k];
      const double f = c.low * std::exp2(double(k) / c.pointsPerOctave);
      EXPECT_NEAR(p.frequencyHz, f, 5.1e-7) << name << " point " << k;
      if (k > 0) {
        EXPECT_GT(p.frequencyHz, file.points[k - 1].frequencyHz) << name << " point " << k;
      }
      // The impedance at the frequency the file gives, within what the printed digits carry.
      const network::Impedance z = network::driverImpedance(kWooferDriver, p.frequencyHz);
      EXPECT_LT(std::abs(std::abs(p.ohms) / std::abs(z) - 1), 1e-6) << name << " at " << f;
      EXPECT_NEAR(std::arg(p.ohms) * 180 / std::numbers::pi, std::arg(z) * 180 / std::numbers::pi,
                  1e-4)
          << name << " at " << f;
    }
  }
}

// Refused values: one line on stderr naming the option, no file, status 2; a file that cannot be
// written: one line naming it, status 1.
TEST(ZmaCommand, Refusals) {
  const test_support::TempDir temp;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // a part of the one line
  } cases[] = {
      {woofer({"--re", "-6"}), 2, "zentra: --re: expected a number above 0, not \"-6\""},
      {woofer({"--qes", "0"}), 2, "--qes: expected a number above 0"},
      {woofer({"--fs", "inf"}), 2, "--fs: expected a number above 0"},
      {woofer({"--qms", "nan"}), 2, "--qms: expected a number above 0"},
      {woofer({"--le", "-0.1"}), 2, "--le: expected a number of at least 0, not \"-0.1\""},
      {woofer({"--re", "6ohm"}), 2, "--re: expected a number above 0"},
      {{"zma", "--re", "6", "--le", "0.9", "--fs", "35.59", "--qms", "3.727"}, 2, "--qes"},
      {woofer({"--range", "0.5", "100"}), 2,
       "zentra: --range: the low limit must be at least 1 Hz, not 0.5"},
      {woofer({"--range", "100", "100"}), 2,
       "zentra: --range: the low limit must be below the high limit, not 100 and 100"},
      {woofer({"--range", "10", "2e6"}), 2,
       "zentra: --range: the high limit must be at most 1000000 Hz, not 2000000"},
      {woofer({"--range", "10"}), 2, "--range"},
      {woofer({"--ppo", "0"}), 2, "--ppo"},
      {woofer({"--ppo", "1001"}), 2, "--ppo"},
      {woofer({"-o", ""}), 2, "--output"},
      {woofer({"-o", "NODIR/x.zma"}), 1, "zentra: NODIR/x.zma: cannot create"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    const test_support::ProgramRun r = runZentra(temp.path(), c.args);
    EXPECT_EQ(r.status, c.status) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << name << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << name << ": " << r.err;
  }
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

// A driver whose parameters overflow double gives no file, only the reason.
TEST(ZmaCommand, AnImpedanceThatOverflowsIsNoFile) {
  const test_support::TempDir temp;
  ZmaRequest request;
  request.driver = {6, 0.9e-3, 35.59, 1e308, 1e-308};
  request.output = (temp.path() / "x.zma").string();
  std::ostringstream out, err;
  EXPECT_EQ(runZma(request, platform::hostFiles(), out, err), 1);
  EXPECT_EQ(err.str(), "zentra: the impedance at 10.000000 Hz is not a finite number\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

}  // namespace
}  // namespace modeler
