// `zentra response` with measured drivers: FRDs written by the command itself give back the
// model's own sum, a driver's own response, the grid of points per octave, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "modeler/cli/response_command.h"
#include "modeler/model/model_file.h"
#include "tests/modeler/response_reference.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

fs::path sample(const std::string& name) {
  return fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES" / name;
}

test_support::ProgramRun zentra(const fs::path& dir, const std::vector<std::string>& args) {
  EXPECT_TRUE(fs::exists(test_support::builtProgram("zentra"))) << "built with the zentra target";
  return test_support::runBuilt("zentra", args, {.directory = dir});
}

struct CsvPoint {
  double f, db, degrees;
};

// The data lines of the command's CSV.
std::vector<CsvPoint> csvPoints(const std::string& text) {
  std::vector<CsvPoint> points;
  const std::vector<std::string> lines = linesOf(text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    CsvPoint p;
    char c1, c2, c3;
    int index;
    std::istringstream in(lines[i]);
    in >> index >> c1 >> p.f >> c2 >> p.db >> c3 >> p.degrees;
    EXPECT_TRUE(in && c1 == ',' && c2 == ',' && c3 == ',') << lines[i];
    points.push_back(p);
  }
  return points;
}

// Each line "f dB phase" of an FRD as "f dB": the level alone.
std::string withoutPhase(const std::string& frd) {
  std::string text;
  for (const std::string& line : linesOf(frd)) {
    if (line.starts_with('*')) {
      text += line + "\n";
      continue;
    }
    std::istringstream in(line);
    std::string f, db;
    in >> f >> db;
    text += f + " " + db + "\n";
  }
  return text;
}

std::complex<double> complexOf(const CsvPoint& p) {
  return std::polar(std::pow(10.0, p.db / 20), p.degrees * std::numbers::pi / 180);
}

// Every driver of each sample given by the FRD that `zentra response --driver N --alone --format
// frd --ppo 48` writes of it, the loads resistive: the sum is the model's own within 0.01 dB and
// 0.1 degree at every point of the finest grid over the range the files cover. From the levels
// alone (the phase column taken out), the phase is within 1 degree where the level is within
// 20 dB of its maximum (these parametric drivers are minimum phase), and the output says which
// phases were made so. The drivers after their networks (--driver N) add up to the same sum.
TEST(MeasuredResponseCommand, FrdsWrittenByTheCommandGiveBackTheSum) {
  const test_support::TempDir temp;
  const std::vector<std::string> grid = {"--format", "csv", "--resolution", "high",
                                         "--range",  "20",  "20000"};
  for (const char* name : {"TWOWAY.MOD", "THREEWAY.MOD", "FULLRNG.MOD"}) {
    SCOPED_TRACE(name);
    SpeakerModel model;
    clearModel(model);
    ASSERT_TRUE(loadModel(model, sample(name).string(), platform::hostFiles()));
    std::vector<std::string> withFiles = {"response", sample(name).string()},
                             fromLevels = withFiles;
    std::vector<std::complex<double>> ownSum;
    for (int slot = 1; slot <= model.driverCount; ++slot) {
      const std::string n = std::to_string(slot);
      const test_support::ProgramRun frd =
          zentra(temp.path(), {"response", sample(name).string(), "--driver", n, "--alone",
                               "--format", "frd", "--ppo", "48"});
      ASSERT_EQ(frd.status, 0) << frd.err;
      temp.write(n + ".FRD", frd.out);
      temp.write(n + "L.FRD", withoutPhase(frd.out));
      withFiles.insert(withFiles.end(), {"--frd", n + "=" + n + ".FRD"});
      fromLevels.insert(fromLevels.end(), {"--frd", n + "=" + n + "L.FRD"});

      std::vector<std::string> own = {"response", sample(name).string(), "--driver", n};
      own.insert(own.end(), grid.begin(), grid.end());
      const test_support::ProgramRun after = zentra(temp.path(), own);
      ASSERT_EQ(after.status, 0) << after.err;
      const std::vector<CsvPoint> points = csvPoints(after.out);
      if (ownSum.empty()) ownSum.assign(points.size(), 0);
      ASSERT_EQ(points.size(), ownSum.size());
      for (std::size_t i = 0; i < points.size(); ++i) ownSum[i] += complexOf(points[i]);
    }
    std::vector<std::string> today = {"response", sample(name).string()};
    today.insert(today.end(), grid.begin(), grid.end());
    withFiles.insert(withFiles.end(), grid.begin(), grid.end());
    fromLevels.insert(fromLevels.end(), grid.begin(), grid.end());
    const test_support::ProgramRun want = zentra(temp.path(), today);
    const test_support::ProgramRun got = zentra(temp.path(), withFiles);
    const test_support::ProgramRun levels = zentra(temp.path(), fromLevels);
    ASSERT_EQ(want.status, 0) << want.err;
    ASSERT_EQ(got.status, 0) << got.err;
    ASSERT_EQ(levels.status, 0) << levels.err;
    EXPECT_EQ(got.err, "");
    // One line per driver on the phase made from its level.
    const std::vector<std::string> notes = linesOf(levels.err);
    EXPECT_EQ(notes.size(), std::size_t(model.driverCount)) << levels.err;
    for (const std::string& note : notes)
      EXPECT_TRUE(note.starts_with("zentra: driver ") &&
                  note.ends_with("L.FRD has no phase; its minimum phase is used"))
          << note;

    const std::vector<CsvPoint> w = csvPoints(want.out), g = csvPoints(got.out),
                                l = csvPoints(levels.out);
    ASSERT_EQ(w.size(), 80u);  // 20 Hz to 20 kHz: 9.97 octaves of 8 points
    ASSERT_EQ(g.size(), w.size());
    ASSERT_EQ(l.size(), w.size());
    ASSERT_EQ(ownSum.size(), w.size());
    double top = -1e9;
    for (const CsvPoint& p : w) top = std::max(top, p.db);
    for (std::size_t i = 0; i < w.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "f " << w[i].f);
      EXPECT_NEAR(g[i].f, w[i].f, 1e-4);
      EXPECT_NEAR(g[i].db, w[i].db, 0.01);
      EXPECT_NEAR(std::remainder(g[i].degrees - w[i].degrees, 360), 0, 0.1);
      EXPECT_NEAR(20 * std::log10(std::abs(ownSum[i])), w[i].db, 0.001);
      EXPECT_NEAR(std::remainder(std::arg(ownSum[i]) * 180 / std::numbers::pi - w[i].degrees, 360),
                  0, 0.01);
      if (w[i].db >= top - 20) {
        EXPECT_NEAR(std::remainder(l[i].degrees - w[i].degrees, 360), 0, 1);
      }
    }
  }
}

// --ppo P: the low limit times 2^(k/P) up to the first frequency at or above the high limit,
// the same for the model's own response and with measured files; the FRD says which grid.
TEST(MeasuredResponseCommand, PointsPerOctaveGrid) {
  const test_support::TempDir temp;
  struct Case {
    int ppo;
    float low, high;
    std::size_t count;  // the frequencies, the first at or above high the last
  } cases[] = {{1, 20, 20000, 11}, {3, 100, 200, 4}, {48, 20, 20000, 480}, {7, 1000, 1000.5f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppo);
    ResponseRequest request;
    request.modelFile = sample("TWOWAY.MOD").string();
    request.format = ResponseFormat::kFrd;
    request.hasRange = true;
    request.typedLow = c.low;
    request.typedHigh = c.high;
    request.pointsPerOctave = c.ppo;
    std::ostringstream out, err;
    ASSERT_EQ(runResponse(request, "today", platform::hostFiles(), out, err), 0) << err.str();
    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[3], "* grid: " + std::to_string(c.ppo) + " points per octave, range " +
                            limitText(lowLimitFromTyped(c.low)) + " to " + limitText(c.high) +
                            " Hz");
    std::vector<double> f;
    for (const std::string& line : lines)
      if (!line.starts_with('*')) f.push_back(std::stod(line));
    ASSERT_EQ(f.size(), c.count);
    const double low = lowLimitFromTyped(c.low);
    for (std::size_t k = 0; k < f.size(); ++k)
      EXPECT_NEAR(f[k], low * std::exp2(double(k) / c.ppo), 6e-5) << k;
    EXPECT_LT(f[f.size() - 2], c.high);
    EXPECT_GE(f.back(), c.high);
  }
}

// A file that does not reach the grid's ends: one line per driver naming it (and none for one
// that covers the grid), on the error stream and among the FRD's comments, and the output goes
// on; the comments name the files and the driver.
TEST(MeasuredResponseCommand, FilesThatDoNotCoverTheGrid) {
  const test_support::TempDir temp;
  temp.write("NARROW.FRD", "Freq SPL Phase\n100 90 0\n1000 90 -10\n10000 88 -20\n");
  temp.write("WIDE.FRD", "10 80 0\n100000 80 0\n");
  temp.write("NARROW.ZMA", "100 8 0\n10000 8 0\n");
  const test_support::ProgramRun r =
      zentra(temp.path(), {"response", sample("THREEWAY.MOD").string(), "--frd", "1=NARROW.FRD",
                           "--frd", "3=WIDE.FRD", "--zma", "2=NARROW.ZMA", "--format", "frd"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> err = linesOf(r.err);
  ASSERT_EQ(err.size(), 2u) << r.err;
  EXPECT_TRUE(err[0].starts_with("zentra: driver 1 \"")) << err[0];
  EXPECT_TRUE(
      err[0].ends_with(": NARROW.FRD covers 100 to 10000 Hz; its nearest point stands "
                       "for the frequencies outside"))
      << err[0];
  EXPECT_TRUE(err[1].starts_with("zentra: driver 2 \"")) << err[1];
  EXPECT_TRUE(
      err[1].ends_with(": NARROW.ZMA covers 100 to 10000 Hz; its nearest point stands "
                       "for the frequencies outside"))
      << err[1];
  const std::vector<std::string> lines = linesOf(r.out);
  std::vector<std::string> remarks;
  for (const std::string& line : lines)
    if (line.starts_with("* frd") || line.starts_with("* zma") || line.starts_with("* note"))
      remarks.push_back(line);
  const std::vector<std::string> want = {"* frd 1: NARROW.FRD", "* frd 3: WIDE.FRD",
                                         "* zma 2: NARROW.ZMA", "* note: " + err[0].substr(8),
                                         "* note: " + err[1].substr(8)};
  EXPECT_EQ(remarks, want);
}

// The mistakes: one line naming the option or the file, nothing on standard output, 2 for the
// command line (the model's own driver count included) and 1 for a file.
TEST(MeasuredResponseCommand, Refusals) {
  const test_support::TempDir temp;
  temp.write("GOOD.FRD", "20 90 0\n20000 90 0\n");
  temp.write("BAD.FRD", "* header\n20 90 0\n10 90 0\n");
  temp.write("BAD.ZMA", "20 8\n");
  const std::string model = sample("TWOWAY.MOD").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // a part of the one line
  } cases[] = {
      {{"--frd", "3=GOOD.FRD"}, 2, "zentra: --frd 3=GOOD.FRD: the model has 2 drivers"},
      {{"--zma", "9=GOOD.FRD"}, 2, "zentra: --zma 9=GOOD.FRD: the model has 2 drivers"},
      {{"--frd", "1=GOOD.FRD", "--frd", "1=GOOD.FRD"}, 2, "--frd: driver 1 is given two files"},
      {{"--frd", "GOOD.FRD"}, 2, "--frd"},
      {{"--frd", "0=GOOD.FRD"}, 2, "the driver number must be 1 to 9"},
      {{"--frd", "x=GOOD.FRD"}, 2, "the driver number must be 1 to 9"},
      {{"--zma", "1="}, 2, "no file name"},
      {{"--driver", "3"}, 2, "zentra: --driver: the model has 2 drivers, not 3"},
      {{"--driver", "10"}, 2, "--driver"},
      {{"--alone"}, 2, "--alone"},
      {{"--ppo", "0"}, 2, "--ppo"},
      {{"--ppo", "1001"}, 2, "--ppo"},
      {{"--frd", "1=-", "--zma", "2=-"}, 2, "standard input (-) can be read for one file only"},
      {{"--frd", "1=NONE.FRD"}, 1, "zentra: NONE.FRD: cannot open"},
      {{"--frd", "1=BAD.FRD"}, 1, "zentra: BAD.FRD:3:"},
      {{"--zma", "2=BAD.ZMA"}, 1, "zentra: BAD.ZMA:1:"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"response", model};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test_support::ProgramRun r = zentra(temp.path(), args);
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  // A file from standard input, named so in the output.
  const test_support::ProgramRun piped = test_support::runBuilt(
      "zentra", {"response", model, "--frd", "2=-", "--format", "frd", "--range", "20", "20000"},
      {.directory = temp.path(), .input = "20 90\n20000 90\n"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find("\n* frd 2: -\n"), std::string::npos) << piped.out;
  EXPECT_NE(piped.err.find(": standard input has no phase; its minimum phase is used"),
            std::string::npos)
      << piped.err;
}

}  // namespace
}  // namespace modeler
