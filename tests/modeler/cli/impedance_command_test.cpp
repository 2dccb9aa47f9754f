// `zentra impedance`: the networks' input impedances and their parallel sum, against circuits
// whose impedance is known in closed form and against an independent calculation of a two-way
// into Thiele-Small voice coils, with the summary line's figures worked out apart.
#include "modeler/cli/impedance_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "modeler/model/measurement_file.h"
#include "modeler/model/model_file.h"
#include "tests/modeler/cli/loaded_reference.h"
#include "tests/network/drivers.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;
using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Output {
  int status;
  std::string out, err;
};

Output run(const ImpedanceRequest& request) {
  std::ostringstream out, err;
  const int status = runImpedance(request, "2026-01-02", platform::hostFiles(), out, err);
  return {status, out.str(), err.str()};
}

// The CSV's rows: the frequency, then each curve's impedance.
struct CsvRow {
  double f;
  std::vector<Complex> z;
};

std::vector<CsvRow> csvRows(const std::string& text) {
  std::vector<CsvRow> rows;
  const std::vector<std::string> lines = linesOf(text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<double> fields;
    std::stringstream in(lines[i]);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(std::stod(field));
    EXPECT_EQ(fields.size() % 2, 0u) << lines[i];
    CsvRow row{fields.at(1), {}};
    for (std::size_t k = 2; k + 1 < fields.size(); k += 2)
      row.z.push_back(std::polar(fields[k], fields[k + 1] * kPi / 180));
    rows.push_back(row);
  }
  return rows;
}

SpeakerModel modelOf(const std::vector<DriverParams>& drivers) {
  SpeakerModel model;
  clearModel(model);
  model.driverCount = int16_t(drivers.size());
  for (std::size_t i = 0; i < drivers.size(); ++i) model.drivers[i + 1] = drivers[i];
  return model;
}

DriverParams driverOf(int choice, std::vector<float> k) {
  DriverParams d;
  d.sensitivityDb = 90;
  d.crossoverChoice = CrossoverChoice(choice);
  d.components.fill(0);
  for (std::size_t i = 0; i < k.size(); ++i) d.components[i] = k[i];
  d.components[k.size()] = -1;
  return d;
}

std::string writeModel(const test_support::TempDir& temp, const std::string& name,
                       const SpeakerModel& model) {
  auto text = modelFileText(model);
  EXPECT_TRUE(text.ok());
  temp.write(name, text.value());
  return (temp.path() / name).string();
}

// The frequencies of --ppo `ppo` over the range typed as `low` to `high`, as the command walks
// them.
std::vector<double> ppoGrid(float low, float high, int ppo) {
  std::vector<double> f;
  const double start = double(low + 0.00001f);
  for (int k = 0;; ++k) {
    f.push_back(start * std::exp2(double(k) / ppo));
    if (f.back() >= high) return f;
  }
}

std::string zmaOf(const std::function<Complex(double)>& z, const std::vector<double>& f) {
  std::string text = "Freq Ohm Phase\n";
  char line[128];
  for (double x : f) {
    const Complex v = z(x);
    std::snprintf(line, sizeof line, "%.9f %.9f %.6f\n", x, std::abs(v), std::arg(v) * 180 / kPi);
    text += line;
  }
  return text;
}

// Circuits whose impedance is known at every frequency: a resistor; two 8-ohm drivers in
// parallel (4 ohms); a first-order low-pass and high-pass into 8 ohms crossing at 1 kHz, the
// pair a constant 8 ohms; a voice coil (6 ohms, 0.9 mH, its ZMA) beside its Zobel (6 ohms in
// series with Le / Re^2, a second network into its k0), the pair flat at Re within 1 %. The
// summary falls at the first point of a flat curve.
TEST(ImpedanceCommand, CircuitsOfKnownImpedance) {
  const test_support::TempDir temp;
  const double w1k = 6.28318 * 1000;
  const std::vector<double> grid = ppoGrid(20, 20000, 12);
  temp.write("COIL.ZMA", zmaOf([](double f) { return Complex(6, 2 * kPi * f * 0.9e-3); }, grid));
  temp.write("R.ZMA", "10 6.8 0\n100000 6.8 0\n");
  temp.write("8.ZMA", "10 8 0\n100000 8 0\n");
  const std::string r = "=" + (temp.path() / "R.ZMA").string(),
                    eight = "=" + (temp.path() / "8.ZMA").string();
  struct Case {
    std::string name;
    SpeakerModel model;
    std::vector<std::string> zma;
    Complex want;
    double tolerance;  // relative
  } cases[] = {
      {"resistor", modelOf({driverOf(0, {})}), {"1" + r}, 6.8, 1e-5},
      {"two 8 ohms",
       modelOf({driverOf(0, {}), driverOf(0, {})}),
       {"1" + eight, "2" + eight},
       4,
       1e-5},
      {"first-order pair",
       modelOf({driverOf(2, {8, float(8 / w1k)}), driverOf(3, {8, float(1 / (w1k * 8))})}),
       {},
       8,
       1e-5},
      {"voice coil and Zobel",
       modelOf({driverOf(0, {}), driverOf(3, {6, float(0.9e-3 / 36)})}),
       {"1=" + (temp.path() / "COIL.ZMA").string()},
       6,
       0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImpedanceRequest request;
    request.modelFile = writeModel(temp, "M.MOD", c.model);
    request.hasRange = true;
    request.typedLow = 20;
    request.typedHigh = 20000;
    request.pointsPerOctave = 12;
    for (const std::string& z : c.zma)
      request.measured.zma.push_back(parseMeasuredFileArgument(z).value());
    request.format = ImpedanceFormat::kCsv;
    const Output o = run(request);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<CsvRow> rows = csvRows(o.out);
    ASSERT_EQ(rows.size(), grid.size());
    for (const CsvRow& row : rows) {
      ASSERT_EQ(row.z.size(), std::size_t(c.model.driverCount) + 1);
      EXPECT_LE(std::abs(row.z.back() - c.want), c.tolerance * std::abs(c.want))
          << "f " << row.f << " Z " << row.z.back();
    }
    request.format = ImpedanceFormat::kTable;
    const Output table = run(request);
    ASSERT_EQ(table.status, 0) << table.err;
    if (c.tolerance < 1e-3) {
      char want[160];
      std::snprintf(want, sizeof want,
                    "system (all networks in parallel): minimum %.2f ohms at %.1f Hz, largest "
                    "phase 0.0 degrees at %.1f Hz, EPDR %.2f ohms at %.1f Hz",
                    c.want.real(), grid[0], grid[0], c.want.real(), grid[0]);
      EXPECT_EQ(linesOf(table.out).back(), want);
    }
  }
  // A driver without a network keeps no resistor: without its ZMA its impedance is not known,
  // which a line says, and the sum is the others'.
  ImpedanceRequest request;
  request.modelFile = writeModel(temp, "M.MOD", modelOf({driverOf(0, {}), driverOf(0, {})}));
  request.measured.zma = {parseMeasuredFileArgument("2" + eight).value()};
  request.format = ImpedanceFormat::kCsv;
  const Output o = run(request);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(linesOf(o.err)[0],
            "zentra: driver 1 has no network and no ZMA: its impedance is not known, and the "
            "amplifier is taken to see none");
  for (const CsvRow& row : csvRows(o.out)) EXPECT_NEAR(std::abs(row.z.back()), 8, 1e-4);
}

// A voice coil as an amplifier's output stage meets it: the resistor that makes a class-B
// device on rails of +-1 dissipate as much at its worst moment, the drive V sin t taken at every
// level up to the rail, found by search: a coarse grid over the level and the moment, then finer
// grids around the worst point.
double searchedEpdr(Complex z) {
  const double phi = std::arg(z), magnitude = std::abs(z);
  const auto dissipation = [&](double v, double t) {
    const double u = v * std::sin(t), i = v / magnitude * std::sin(t - phi);
    // The upper device carries a current out of the rail, the lower one into it.
    return i > 0 ? (1 - u) * i : (1 + u) * -i;
  };
  double worst = 0, bestV = 1, bestT = 0;
  for (int a = 1; a <= 40; ++a)
    for (int step = 0; step < 360; ++step) {
      const double v = a / 40.0, t = 2 * kPi * step / 360, p = dissipation(v, t);
      if (p > worst) worst = p, bestV = v, bestT = t;
    }
  double spanV = 1 / 40.0, spanT = 2 * kPi / 360;
  for (int round = 0; round < 6; ++round) {
    const double centreV = bestV, centreT = bestT;
    for (int a = -10; a <= 10; ++a)
      for (int b = -10; b <= 10; ++b) {
        const double v = std::min(1.0, std::max(1e-6, centreV + spanV * a / 10));
        const double t = centreT + spanT * b / 10, p = dissipation(v, t);
        if (p > worst) worst = p, bestV = v, bestT = t;
      }
    spanV /= 5, spanT /= 5;
  }
  return 1 / (4 * worst);
}

// The sample two-way with a woofer's and a tweeter's ZMA given exactly at the grid's points:
// each network's impedance and their parallel sum as a ladder walked from its voice coil (the
// coil's impedance from its motor's equations), and the summary figures found from those.
TEST(ImpedanceCommand, SummaryAgainstAnIndependentCalculation) {
  const test_support::TempDir temp;
  const std::vector<double> grid = ppoGrid(20, 20000, 24);
  const auto& drivers = network::testing::mechanicalDrivers();
  const network::testing::MechanicalDriver& woofer = drivers[0];
  const network::testing::MechanicalDriver& tweeter = drivers[2];
  temp.write("W.ZMA", zmaOf([&](double f) { return impedanceOf(woofer, f); }, grid));
  temp.write("T.ZMA", zmaOf([&](double f) { return impedanceOf(tweeter, f); }, grid));
  SpeakerModel model;
  clearModel(model);
  const std::string sample = std::string(ZENTRA_SOURCE_DIR) + "/share/XFILES/TWOWAY.MOD";
  ASSERT_TRUE(loadModel(model, sample, platform::hostFiles()));

  ImpedanceRequest request;
  request.modelFile = sample;
  request.hasRange = true;
  request.typedLow = 20;
  request.typedHigh = 20000;
  request.pointsPerOctave = 24;
  request.measured.zma = {{1, (temp.path() / "W.ZMA").string()},
                          {2, (temp.path() / "T.ZMA").string()}};
  request.format = ImpedanceFormat::kCsv;
  const Output csv = run(request);
  ASSERT_EQ(csv.status, 0) << csv.err;
  request.format = ImpedanceFormat::kTable;
  const Output table = run(request);
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.err, "");

  const std::vector<CsvRow> rows = csvRows(csv.out);
  ASSERT_EQ(rows.size(), grid.size());
  double minimum = 1e9, minimumHz = 0, phase = 0, phaseHz = 0, epdr = 1e9, epdrHz = 0;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "f " << grid[i]);
    const double w = 6.28318 * grid[i];
    const Complex z1 =
        testing::ladderInput(model.drivers[1].crossoverChoice, model.drivers[1].components,
                             impedanceOf(woofer, grid[i]), w);
    const Complex z2 =
        testing::ladderInput(model.drivers[2].crossoverChoice, model.drivers[2].components,
                             impedanceOf(tweeter, grid[i]), w);
    const Complex total = z1 * z2 / (z1 + z2);
    ASSERT_EQ(rows[i].z.size(), 3u);
    EXPECT_NEAR(rows[i].f, grid[i], 1e-4);
    EXPECT_LE(std::abs(rows[i].z[0] - z1), 1e-3 * std::abs(z1)) << z1;
    EXPECT_LE(std::abs(rows[i].z[1] - z2), 1e-3 * std::abs(z2)) << z2;
    EXPECT_LE(std::abs(rows[i].z[2] - total), 1e-3 * std::abs(total)) << total;
    if (std::abs(total) < minimum) minimum = std::abs(total), minimumHz = grid[i];
    const double degrees = std::arg(total) * 180 / kPi;
    if (std::fabs(degrees) > std::fabs(phase)) phase = degrees, phaseHz = grid[i];
    const double e = searchedEpdr(total);
    if (e < epdr) epdr = e, epdrHz = grid[i];
  }
  // What the amplifier meets here: below 4 ohms, past 30 degrees, EPDR under 3 ohms.
  EXPECT_LT(minimum, 6);
  EXPECT_GT(std::fabs(phase), 20);
  EXPECT_LT(epdr, minimum);
  double gotMinimum, gotMinimumHz, gotPhase, gotPhaseHz, gotEpdr, gotEpdrHz;
  const std::string line = linesOf(table.out).back();
  ASSERT_EQ(std::sscanf(line.c_str(),
                        "system (all networks in parallel): minimum %lf ohms at %lf Hz, largest "
                        "phase %lf degrees at %lf Hz, EPDR %lf ohms at %lf Hz",
                        &gotMinimum, &gotMinimumHz, &gotPhase, &gotPhaseHz, &gotEpdr, &gotEpdrHz),
            6)
      << line;
  EXPECT_NEAR(gotMinimum, minimum, 0.006) << line;
  EXPECT_NEAR(gotMinimumHz, minimumHz, 0.06) << line;
  EXPECT_NEAR(gotPhase, phase, 0.06) << line;
  EXPECT_NEAR(gotPhaseHz, phaseHz, 0.06) << line;
  EXPECT_NEAR(gotEpdr, epdr, 0.006) << line;
  EXPECT_NEAR(gotEpdrHz, epdrHz, 0.06) << line;
}

// The forms: the table's heading and one column pair per network and the sum; --driver N that
// network alone; a ZMA of what the amplifier drives, read back by the reader, its comments
// giving the summary; a ZMA that does not cover the grid noted on the error stream.
TEST(ImpedanceCommand, FormsAndOneDriver) {
  const test_support::TempDir temp;
  temp.write("NARROW.ZMA", "100 8 0\n10000 8 10\n");
  ImpedanceRequest request;
  request.modelFile = std::string(ZENTRA_SOURCE_DIR) + "/share/XFILES/THREEWAY.MOD";
  const Output table = run(request);
  ASSERT_EQ(table.status, 0) << table.err;
  const std::vector<std::string> lines = linesOf(table.out);
  ASSERT_EQ(lines.size(), 1u + 24u + 1u);
  EXPECT_EQ(lines[0],
            "    k  frequency Hz   Z1 ohms  Z1 deg   Z2 ohms  Z2 deg   Z3 ohms  Z3 deg    Z ohms"
            "   Z deg");
  EXPECT_EQ(lines[1].substr(0, 19), "    1         16.29");
  EXPECT_TRUE(lines.back().starts_with("system (all networks in parallel): minimum "));

  request.driver = 2;
  request.measured.zma = {{2, (temp.path() / "NARROW.ZMA").string()}};
  request.format = ImpedanceFormat::kCsv;
  const Output one = run(request);
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(linesOf(one.out)[0], "index,frequency_hz,z2_ohms,z2_deg");
  const std::vector<std::string> err = linesOf(one.err);
  ASSERT_EQ(err.size(), 2u) << one.err;
  EXPECT_TRUE(err[0].starts_with("zentra: driver 2 ") &&
              err[0].ends_with("NARROW.ZMA covers 100 to 10000 Hz; its nearest point stands for "
                               "the frequencies outside"))
      << err[0];
  EXPECT_TRUE(err[1].starts_with("zentra: driver 2's network: minimum ")) << err[1];

  request.format = ImpedanceFormat::kZma;
  const Output zma = run(request);
  ASSERT_EQ(zma.status, 0) << zma.err;
  auto curve = readZmaText(zma.out, "OUT.ZMA");
  ASSERT_TRUE(curve.ok()) << curve.error() << "\n" << zma.out;
  EXPECT_EQ(curve.value().points.size(), 24u);
  const std::vector<std::string> zmaLines = linesOf(zma.out);
  EXPECT_EQ(zmaLines[0], "* zentra " ZENTRA_VERSION " impedance");
  EXPECT_EQ(zmaLines[1], "* model: " + request.modelFile);
  EXPECT_EQ(zmaLines[2], "* date: 2026-01-02");
  EXPECT_EQ(zmaLines[3], "* curve: " + err[1].substr(8));
  const std::vector<CsvRow> rows = csvRows(one.out);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MeasuredPoint& p = curve.value().points[i];
    EXPECT_NEAR(p.frequencyHz, rows[i].f, 1e-4);
    EXPECT_NEAR(p.value, std::abs(rows[i].z[0]), 1e-4);
  }
}

test_support::ProgramRun zentra(const fs::path& dir, const std::vector<std::string>& args) {
  EXPECT_TRUE(fs::exists(test_support::builtProgram("zentra"))) << "built with the zentra target";
  return test_support::runBuilt("zentra", args, {.directory = dir});
}

// The program: the options as the shell gives them, and its mistakes.
TEST(ImpedanceCommand, FromTheProgram) {
  const test_support::TempDir temp;
  temp.write("C.ZMA", "10 6 0\n100000 6 0\n");
  const std::string model = std::string(ZENTRA_SOURCE_DIR) + "/share/XFILES/TWOWAY.MOD";
  const test_support::ProgramRun good =
      zentra(temp.path(), {"impedance", model, "--zma", "1=C.ZMA", "--driver", "1", "--format",
                           "zma", "--ppo", "6", "--range", "100", "1000"});
  ASSERT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err, "");
  auto curve = readZmaText(good.out, "-");
  ASSERT_TRUE(curve.ok()) << curve.error();
  EXPECT_EQ(curve.value().points.size(), 21u);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--frd", "1=C.ZMA"}, 2, "--frd"},
      {{"--zma", "3=C.ZMA"}, 2, "zentra: --zma 3=C.ZMA: the model has 2 drivers"},
      {{"--driver", "3"}, 2, "zentra: --driver: the model has 2 drivers, not 3"},
      {{"--format", "frd"}, 2, "--format"},
      {{"--zma", "1=NONE.ZMA"}, 1, "NONE.ZMA: cannot open"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"impedance", model};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test_support::ProgramRun r = zentra(temp.path(), args);
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

}  // namespace
}  // namespace modeler
