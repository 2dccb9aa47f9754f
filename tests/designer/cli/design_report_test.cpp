/*
 * Checks the charts that the built program's design command writes with --plot. The first test
 * solves each design twice, once in the test's own process through runDesignRequest and once by
 * running the program. It then reads the drawn SVG back into curves: the sum is held against
 * designResponsePoints and the sections against sectionLevel, which evaluates each slot's
 * polynomial afresh. The second test looks at the PDF and PNG output and at option mixes that must
 * end with status 2 and leave no file behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "designer/cli/design_command.h"
#include "designer/plot/design_response.h"
#include "tests/support/chart_reading.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

namespace fs = std::filesystem;

const fs::path kShare = fs::path(ZENTRA_SOURCE_DIR) / "share";

// The shell's own lookup answers, through its exit status. Checks that need an outside tool are
// left out where the tool is not installed, so the test still passes there.
bool haveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A slot's output from its polynomial, solved in double: 90 dB behind K s^n / B(s), in dB
// against the 90 dB that the screen's 0db line stands for.
double sectionLevel(const DesignDriver& driver, double hz) {
  const network::NetworkPolynomial& net = driver.network;
  // On the imaginary axis, s = j 2 pi f, the polynomial gives the steady response to a sine of hz.
  const std::complex<double> s(0, 2 * M_PI * hz);
  std::complex<double> b = 0;
  // Horner's scheme from the highest coefficient down: for degree 2 it works out (b2 s + b1) s +
  // b0. Each coefficient is widened to double first, so the sum is not rounded to a narrower type.
  for (int i = net.denominatorDegree; i >= 0; --i)
    b = b * s + static_cast<double>(net.denominatorCoeffs[static_cast<std::size_t>(i)]);
  const std::complex<double> h = static_cast<double>(net.gain) * std::pow(s, net.sPower) / b;
  // With a sensitivity of 90 dB and |h| = 1 the level is 0; with |h| = 0.5 it is about -6.02 dB.
  return 20 * std::log10(std::abs(h)) + driver.sensitivityDb - 90;
}

// One design told twice: args go to the program and request to the in-process solver. The two must
// state the same values, or the curves are compared with another design's.
struct Case {
  const char* name;
  std::vector<std::string> args;  // after "design"
  DesignRequest request;
};

// Holds what both kinds of design need; the caller adds one frequency for two ways, or a lower and
// a higher one for three. The table directory is the one the program is given with --tables.
DesignRequest request(const char* ways, const char* order, const char* impedances) {
  DesignRequest r;
  r.ways = ways;
  r.order = order;
  r.impedances = impedances;
  r.tableDirectories = {kShare};
  return r;
}

// The chart names the sum and each section; the sum's points read back through the labelled axes
// are the response screen's, and each section's are its network's, within the drawing's
// resolution.
TEST(DesignReport, SumAndSectionsSitWhereTheNetworksPutThem) {
  std::vector<Case> cases;
  {
    DesignRequest r = request("2", "2", "8,8");
    r.frequency = "3000";
    r.polarity = "NY";
    cases.push_back({"two-way order 2",
                     {"--ways", "2", "--order", "2", "--frequency", "3000", "--impedance", "8,8",
                      "--polarity", "NY"},
                     r});
  }
  {
    DesignRequest r = request("3", "3", "8,6,4");
    r.lower = "400";
    r.higher = "4000";
    cases.push_back({"three-way order 3",
                     {"--ways", "3", "--order", "3", "--lower", "400", "--higher", "4000",
                      "--impedance", "8,6,4"},
                     r});
  }
  {
    DesignRequest r = request("3", "4", "8,8,8");
    r.lower = "300";
    r.higher = "3000";
    r.absorb = true;
    r.family = "cpc";
    cases.push_back({"three-way order 4 CPC absorbed",
                     {"--ways", "3", "--order", "4", "--lower", "300", "--higher", "3000",
                      "--impedance", "8,8,8", "--absorb", "--family", "cpc"},
                     r});
  }
  const test_support::TempDir temp;
  for (const Case& c : cases) {
    auto design = runDesignRequest(c.request, platform::hostFiles());
    // A failed ASSERT ends the whole test, not just this case, because nothing after it makes
    // sense without a model.
    ASSERT_TRUE(design) << c.name << ": " << design.error();
    const DesignModel& model = design.value();
    std::vector<std::string> args = {"design"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // x.svg is a relative name: the program runs inside the temporary directory, and the chart is
    // read back from there.
    args.insert(args.end(), {"--tables", kShare.string(), "--plot", "x.svg"});
    const test_support::ProgramRun run =
        test_support::runBuilt("vantorex", args, {.directory = temp.path()});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    // A chart written to a file leaves both output streams silent; joining them checks both at
    // once.
    EXPECT_EQ(run.out + run.err, "") << c.name;
    if (haveTool("xmllint")) {
      EXPECT_EQ(std::system(("xmllint --noout " + (temp.path() / "x.svg").string()).c_str()), 0);
    }
    const test_support::ChartReading read = test_support::readChart(temp.read("x.svg"));
    ASSERT_EQ(read.error, "") << c.name;
    const bool three = model.driverCount == 3;
    const std::vector<std::string> legend =
        three ? std::vector<std::string>{"Sum", "Low", "Mid", "High"}
              : std::vector<std::string>{"Sum", "Low", "High"};
    EXPECT_EQ(read.legend, legend) << c.name;
    for (const char* text : {"Frequency (Hz)", "Level (dB re 90 dB)", "Phase (degrees)", "100",
                             "1k", "10k", "0", "-180"})
      EXPECT_NE(std::find(read.texts.begin(), read.texts.end(), text), read.texts.end())
          << c.name << ": " << text;

    const std::vector<ResponsePoint> screen = designResponsePoints(model);
    // Slots are not in band order: Low is 1, High is 2 and Mid is 3, although the legend puts Mid
    // between the other two.
    const std::vector<std::pair<std::string, int>> sections =
        three ? std::vector<std::pair<std::string, int>>{{"Low", 1}, {"Mid", 3}, {"High", 2}}
              : std::vector<std::pair<std::string, int>>{{"Low", 1}, {"High", 2}};
    // The sum stays near 0 dB: all of its points are drawn, in the grid's order.
    const auto& sum = read.curves.at("Sum").level;
    // Equal sizes are asserted first, since the loop below uses one index for both lists.
    ASSERT_EQ(sum.size(), screen.size()) << c.name;
    for (std::size_t i = 0; i < screen.size(); ++i) {
      // The frequency axis is logarithmic, so distances are compared in decades: 0.002 of a
      // drawing unit, turned into decades by the scale read from the chart.
      EXPECT_NEAR(std::log10(sum[i].frequencyHz), std::log10(screen[i].frequencyHz),
                  0.002 * read.decadesPerUnit)
          << c.name << " point " << i;
      // The screen's magnitude is linear and counts from 0 dB, so 90 is taken off to reach the
      // chart's scale: a magnitude of about 31623 is 90 dB and is drawn at 0.
      EXPECT_NEAR(sum[i].value, 20 * std::log10(static_cast<double>(screen[i].magnitude)) - 90,
                  0.002 * read.dbPerUnit)
          << c.name << " point " << i;
    }
    // A section falls out of the window far from its band: each point drawn is one of the grid's.
    for (const auto& [name, slot] : sections) {
      const auto& level = read.curves.at(name).level;
      EXPECT_GT(level.size(), screen.size() / 3) << c.name << " " << name;
      // This index only moves forward, which relies on the curve's points coming in rising
      // frequency. A point that matches no grid frequency drives it to the end, where the ASSERT
      // below fails before screen[at] is read.
      std::size_t at = 0;
      for (const test_support::ChartPoint& p : level) {
        while (at < screen.size() &&
               std::abs(std::log10(p.frequencyHz) - std::log10(screen[at].frequencyHz)) >
                   0.002 * read.decadesPerUnit)
          ++at;
        ASSERT_LT(at, screen.size()) << c.name << " " << name << " at " << p.frequencyHz;
        // The extra 0.001 dB comes on top of the drawing's resolution, as sectionLevel is a
        // separate calculation and need not agree to the last digit.
        EXPECT_NEAR(
            p.value,
            sectionLevel(model.drivers[static_cast<std::size_t>(slot)], screen[at].frequencyHz),
            0.002 * read.dbPerUnit + 1e-3)
            << c.name << " " << name << " at " << p.frequencyHz;
      }
    }
  }
}

// PDF and report PNG, and the options that do not fit.
TEST(DesignReport, PdfPngAndRefusals) {
  const test_support::TempDir temp;
  const std::vector<std::string> design = {"design",      "--ways", "2",           "--order", "1",
                                           "--frequency", "1000",   "--impedance", "8,8"};
  // Each call extends a copy of the common arguments, so options from one run never reach the
  // next.
  auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> args = design;
    args.insert(args.end(), more.begin(), more.end());
    return test_support::runBuilt("vantorex", args, {.directory = temp.path()});
  };
  ASSERT_EQ(run({"--plot", "x.pdf", "--size", "500x400"}).status, 0);
  EXPECT_EQ(temp.read("x.pdf").substr(0, 5), "%PDF-");
  if (haveTool("pdftotext")) {
    const fs::path pdf = temp.path() / "x.pdf", words = temp.path() / "w.txt";
    ASSERT_EQ(std::system(("pdftotext " + pdf.string() + " " + words.string()).c_str()), 0);
    for (const char* text : {"2-way, order 1, APC, 1000 Hz", "Sum", "Low", "High", "Frequency (Hz)",
                             "Phase (degrees)", "1k"})
      EXPECT_NE(temp.read("w.txt").find(text), std::string::npos) << text;
  }
  ASSERT_EQ(run({"--plot", "x.png", "--style", "report", "--size", "300x200"}).status, 0);
  // A PNG has its width at byte 16 and its height at byte 20, both big-endian: 0x012c is 300 and
  // 0xc8 is 200. The explicit length 8 is needed because the string holds NUL bytes.
  EXPECT_EQ(temp.read("x.png").substr(16, 8), std::string("\0\0\x01\x2c\0\0\0\xc8", 8));
  // The refusals below expect an empty directory, so the files made so far must go. Removing w.txt
  // is no error when pdftotext was absent and never wrote it.
  fs::remove(temp.path() / "x.png");
  fs::remove(temp.path() / "x.pdf");
  fs::remove(temp.path() / "w.txt");

  const struct {
    std::vector<std::string> args;
    std::string err;
  } refusals[] = {
      {{"--plot", "x.svg", "--style", "screen"}, "vantorex design: --style: SVG and PDF"},
      {{"--plot", "x.png", "--size", "300x200"}, "vantorex design: --size: a screen-style PNG"},
      {{"--plot", "x.svg", "--size", "50x50"}, "--size"},
      {{"--plot", "x.svg", "--style", "vector"}, "--style"},
      {{"--style", "report"}, "vantorex design: --style: only with --plot"},
      {{"--size", "300x200"}, "vantorex design: --size: only with --plot"},
  };
  for (const auto& c : refusals) {
    const test_support::ProgramRun r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // The first newline must also be the last character, which makes the message exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(fs::is_empty(temp.path())) << c.err;
  }
}

}  // namespace
}  // namespace designer
