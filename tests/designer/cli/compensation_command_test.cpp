// `vantorex zobel` and `vantorex notch`, run as built: the parts in the parts list's units, the
// table of the impedance without and with the network against the circuit worked out here, and
// the summary lines.
#include "designer/cli/compensation_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"

namespace designer {
namespace {

using Complex = std::complex<double>;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The table's rows: frequency, then |Z| and phase without and with the network.
struct Row {
  double f, withoutOhms, withoutDegrees, withOhms, withDegrees;
};

std::vector<Row> rowsOf(const std::vector<std::string>& lines) {
  std::vector<Row> rows;
  bool inTable = false;
  for (const std::string& line : lines) {
    if (line.starts_with("  frequency Hz")) {
      inTable = true;
      continue;
    }
    Row r;
    std::istringstream fields(line);
    if (inTable &&
        (fields >> r.f >> r.withoutOhms >> r.withoutDegrees >> r.withOhms >> r.withDegrees))
      rows.push_back(r);
    else
      inTable = false;
  }
  return rows;
}

double degrees(Complex z) {
  return std::arg(z) * 180 / std::numbers::pi;
}

struct Case {
  std::vector<std::string> arguments;
  std::vector<std::string> parts;  // the lines after the heading, by hand from the formulas
  std::vector<double> frequencies;
  double reOhms;
  Complex (*without)(double f);  // the impedance without the network, worked out here
};

// R = Re, C = Le / Re^2.
const Case kZobels[] = {
    {{"zobel", "--re", "6", "--le", "0.9"},
     {"  R = 6.00 ohm", "  C = 25.00 µF"},
     {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000},
     6,
     [](double f) { return Complex(6, 2 * std::numbers::pi * f * 0.9e-3); }},
    {{"zobel", "--re", "3.2", "--le", "0.05"},
     {"  R = 3.20 ohm", "  C = 4.88 µF"},  // 0.05e-3 / 10.24 = 4.8828 uF
     {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000},
     3.2,
     [](double f) { return Complex(3.2, 2 * std::numbers::pi * f * 0.05e-3); }},
};

// The woofer of fs 35.59 Hz, Qms 3.727, Qes 0.596, Re 6 (Res = 37.52 ohm):
// R = Re (1 + Qes / Qms) = 6.9595, L = Re Qes / (2 pi fs) = 15.992 mH,
// C = 1 / (2 pi fs Qes Re) = 1250.5 uF. The tweeter of fs 1125, Qms 4.714, Qes 1.298, Re 4.7:
// R = 5.994, L = 0.8631 mH, C = 23.19 uF.
Complex motional(double f, double re, double fs, double qms, double qes) {
  const double w = 2 * std::numbers::pi * f, w0 = 2 * std::numbers::pi * fs;
  const double res = re * qms / qes, lces = res / (w0 * qms), cmes = qms / (w0 * res);
  return re + 1.0 / (1 / res + 1.0 / Complex(0, w * lces) + Complex(0, w * cmes));
}

const Case kNotches[] = {
    {{"notch", "--fs", "35.59", "--qms", "3.727", "--qes", "0.596", "--re", "6"},
     {"  R = 6.96 ohm", "  L = 15.99 mH", "  C = 1250.53 µF"},
     {20, 35.59, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000},
     6,
     [](double f) { return motional(f, 6, 35.59, 3.727, 0.596); }},
    {{"notch", "--re", "4.7", "--qes", "1.298", "--qms", "4.714", "--fs", "1125"},
     {"  R = 5.99 ohm", "  L = 0.8631 mH", "  C = 23.19 µF"},
     {20, 50, 100, 200, 500, 1000, 1125, 2000, 5000, 10000, 20000},
     4.7,
     [](double f) { return motional(f, 4.7, 1125, 4.714, 1.298); }},
};

void checkReport(const Case& c) {
  std::string name;
  for (const std::string& word : c.arguments) name += word + " ";
  const test_support::ProgramRun run = test_support::runBuilt("vantorex", c.arguments);
  ASSERT_EQ(run.status, 0) << name << run.err;
  EXPECT_EQ(run.err, "") << name;
  const std::vector<std::string> lines = linesOf(run.out);
  ASSERT_GT(lines.size(), 2 + c.parts.size()) << name << run.out;
  EXPECT_TRUE(lines[1].ends_with("in series, across the driver's terminals:")) << name << run.out;
  for (std::size_t k = 0; k < c.parts.size(); ++k) EXPECT_EQ(lines[2 + k], c.parts[k]) << name;
  const std::vector<Row> rows = rowsOf(lines);
  ASSERT_EQ(rows.size(), c.frequencies.size()) << name << run.out;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Row& r = rows[k];
    const Complex z = c.without(c.frequencies[k]);
    EXPECT_NEAR(r.f, c.frequencies[k], 0.05) << name << " row " << k;
    EXPECT_NEAR(r.withoutOhms, std::abs(z), 0.005) << name << " at " << r.f;
    EXPECT_NEAR(r.withoutDegrees, degrees(z), 0.05) << name << " at " << r.f;
    // With the network the driver is its Re, at every frequency.
    EXPECT_NEAR(r.withOhms, c.reOhms, 0.005) << name << " at " << r.f;
    EXPECT_NEAR(r.withDegrees, 0, 0.05) << name << " at " << r.f;
  }
  // The summary with the network: flat, so every figure is Re at the band's first frequency.
  char with[128];
  std::snprintf(with, sizeof with,
                "  with:    lowest %.2f ohm at 20 Hz, largest phase 0.0 deg at 20 Hz, EPDR %.2f "
                "ohm at 20 Hz",
                c.reOhms, c.reOhms);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "From 20 to 20000 Hz:") << name;
  EXPECT_EQ(lines.back(), with) << name;
  EXPECT_TRUE(lines[lines.size() - 2].starts_with("  without: lowest ")) << name;
}

TEST(CompensationCommands, ZobelPartsAndImpedance) {
  for (const Case& c : kZobels) checkReport(c);
}

TEST(CompensationCommands, NotchPartsAndImpedance) {
  for (const Case& c : kNotches) checkReport(c);
}

// The coil alone rises with frequency: its lowest |Z| is at the band's low end, its largest phase
// at the high end.
TEST(CompensationCommands, SummaryWithoutTheZobel) {
  const auto report = zobelReport(6, 0.9e-3);
  ASSERT_TRUE(report) << report.error();
  const std::vector<std::string> lines = linesOf(report.value());
  ASSERT_GE(lines.size(), 2u);
  const std::string& without = lines[lines.size() - 2];
  const double phase20k = degrees(Complex(6, 2 * std::numbers::pi * 20000 * 0.9e-3));
  char expected[96];
  std::snprintf(expected, sizeof expected,
                "  without: lowest 6.00 ohm at 20 Hz, largest phase %.1f deg at 20000 Hz, EPDR ",
                phase20k);
  EXPECT_TRUE(without.starts_with(expected)) << without;
}

TEST(CompensationCommands, Refusals) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
    int status = 2;
  } cases[] = {
      {{"zobel", "--re", "6", "--le", "0"},
       "vantorex: --le: expected a number above 0, not \"0\"\n"},
      {{"zobel", "--re", "-6", "--le", "0.9"},
       "vantorex: --re: expected a number above 0, not \"-6\"\n"},
      {{"zobel", "--re", "6"}, "vantorex: --le is required\n"},
      {{"notch", "--fs", "35", "--qms", "3", "--qes", "x", "--re", "6"},
       "vantorex: --qes: expected a number above 0, not \"x\"\n"},
      {{"notch", "--fs", "1e999", "--qms", "3", "--qes", "0.5", "--re", "6"},
       "vantorex: --fs: expected a number above 0, not \"1e999\"\n"},
      {{"notch", "--fs", "35", "--qms", "3", "--qes", "0.5"}, "vantorex: --re is required\n"},
      // Numbers the command line takes but no part can be.
      {{"zobel", "--re", "1e300", "--le", "0.9"},
       "vantorex: these values give parts beyond any that can be built\n",
       1},
      {{"notch", "--fs", "1e-300", "--qms", "3", "--qes", "0.5", "--re", "6"},
       "vantorex: these values give parts beyond any that can be built\n",
       1},
      {{"notch", "--fs", "35", "--qms", "1e300", "--qes", "1e-300", "--re", "6"},
       "vantorex: these values give parts beyond any that can be built\n",
       1},
  };
  for (const auto& c : cases) {
    const test_support::ProgramRun run = test_support::runBuilt("vantorex", c.arguments);
    EXPECT_EQ(run.status, c.status) << c.error;
    EXPECT_EQ(run.out, "") << c.error;
    EXPECT_EQ(run.err, c.error);
  }
}

}  // namespace
}  // namespace designer
