// The measured commands against an independent circuit simulator: every crossover choice into a
// voice coil given as its Thiele-Small circuit (Re, Le and the moving system as a parallel R, L
// and C), solved by ngspice's AC analysis, and by `zentra response` and `zentra impedance` fed the
// ZMA that `zentra zma` writes of the same driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "modeler/model/model_file.h"
#include "tests/network/drivers.h"
#include "tests/network/ladder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;
using Complex = std::complex<double>;
using network::testing::Kind;
using network::testing::MechanicalDriver;
constexpr double kPi = std::numbers::pi;

bool ngspiceInstalled() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / "ngspice").c_str(), X_OK) == 0) return true;
  return false;
}

std::string value(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// Components of `choice` for a driver of about `ohms` crossing at `hz`: every inductor R / w,
// every capacitor 1 / (w R), a notch's resistor R; k0 (not read with a ZMA) R. Damped enough that
// no resonance sharpens between the ZMA's points.
network::Components componentsFor(int choice, double ohms, double hz) {
  network::Components k;
  k.fill(0);
  const double w = 2 * kPi * hz;
  k[0] = float(ohms);
  for (const network::testing::Element& e : network::testing::ladderOf(choice)) {
    if (e.kind == Kind::kNotch) {
      k[1] = float(ohms), k[2] = float(1 / (w * ohms)), k[3] = float(ohms / w);
    } else {
      k[e.k] = float(e.kind == Kind::kL ? ohms / w : 1 / (w * ohms));
    }
  }
  k[network::componentCountOf(choice)] = -1;
  return k;
}

// The ladders of `choices`, all fed from one source, each through a zero-volt source that measures
// its current, from the source to its load node and the voice coil there: Re, Le, then the
// moving system's Bl^2 / Rms, Bl^2 Cms and Mms / Bl^2 in parallel. One AC analysis at `ppo`
// points per octave from `lowHz` to `highHz`; each load's voltage, then each branch's current.
std::string netlistOf(const std::vector<int>& choices, const std::vector<network::Components>& ks,
                      const MechanicalDriver& d, double lowHz, double highHz, int ppo,
                      const fs::path& output) {
  std::ostringstream net;
  net << "* crossover choices into " << d.name << "\nV1 in 0 AC 1\n";
  std::string loads, currents;
  const double bl2 = d.blTeslaMetres * d.blTeslaMetres;
  for (std::size_t b = 0; b < choices.size(); ++b) {
    const std::string branch = "b" + std::to_string(b + 1) + "_";
    const network::Components& k = ks[b];
    std::string node = branch + "s";
    net << "V" << branch << " in " << node << " 0\n";
    currents += " i(v" + branch + ")";
    int count = 0;
    for (const network::testing::Element& e : network::testing::ladderOf(choices[b])) {
      const std::string next = e.series ? branch + "n" + std::to_string(++count) : "0";
      const std::string ends = " " + node + " " + next + " ";
      const std::string id = branch + std::to_string(++count);
      if (e.kind == Kind::kNotch) {
        net << "R" << id << ends << value(k[1]) << "\nC" << id << ends << value(k[2]) << "\nL" << id
            << ends << value(k[3]) << "\n";
      } else {
        const char letter = e.kind == Kind::kL ? 'L' : 'C';
        net << letter << id << ends << value(k[e.k]) << "\n";
      }
      if (e.series) node = next;
    }
    loads += " v(" + node + ")";
    net << "RE" << branch << " " << node << " " << branch << "coil " << value(d.reOhms) << "\n"
        << "LE" << branch << " " << branch << "coil " << branch << "m " << value(d.leHenries)
        << "\n"
        << "RES" << branch << " " << branch << "m 0 " << value(bl2 / d.rmsKilogramsPerSecond)
        << "\n"
        << "LCES" << branch << " " << branch << "m 0 " << value(bl2 * d.cmsMetresPerNewton) << "\n"
        << "CMES" << branch << " " << branch << "m 0 " << value(d.mmsKilograms / bl2) << "\n";
  }
  net << ".control\nset wr_singlescale\noption numdgt=15\nac oct " << ppo << " " << value(lowHz)
      << " " << value(highHz) << "\nwrdata " << output.string() << loads << currents
      << "\nquit\n.endc\n.end\n";
  return net.str();
}

struct SpicePoint {
  double f;
  std::vector<Complex> transfer, input;  // by branch
};

std::vector<SpicePoint> simulate(const fs::path& dir, const std::string& netlist,
                                 std::size_t branches) {
  const fs::path file = dir / "net.cir", output = dir / "out.txt";
  std::ofstream(file) << netlist;
  fs::remove(output);
  // HOME in the scratch folder: no user's .spiceinit changes the run, and ngspice needs one.
  const test_support::ProgramRun run = test_support::runProgram(
      "ngspice", {"-b", file.string()}, {.environment = {{"HOME", dir.string()}}});
  std::vector<SpicePoint> points;
  if (run.status != 0) return points;
  std::ifstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    SpicePoint p;
    double re, im;
    fields >> p.f;
    for (std::size_t b = 0; b < branches && fields >> re >> im; ++b) p.transfer.push_back({re, im});
    // A branch's current flows into its source's + terminal from the input node: it is what the
    // branch draws.
    for (std::size_t b = 0; b < branches && fields >> re >> im; ++b)
      p.input.push_back(1.0 / Complex(re, im));
    if (!fields || p.input.size() != branches) break;
    points.push_back(p);
  }
  return points;
}

// The data rows of the commands' CSV: the frequency, then value pairs.
std::vector<std::vector<double>> csvRows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<double> fields;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(std::stod(cell));
    rows.push_back(fields);
  }
  return rows;
}

std::string shown(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// Woofer, midrange and tweeter, each behind every choice 1..13 crossing where such a driver
// would: the voltage transfer within 0.01 dB and 0.1 degree (where it is above -100 dB: deeper,
// the angle of so small a value carries nothing), the input impedance within 0.1 %, at every
// point of 24 per octave over 20 Hz to 20 kHz.
TEST(MeasuredAgainstNgspice, EveryChoiceIntoThieleSmallDrivers) {
  if (!ngspiceInstalled()) GTEST_SKIP() << "ngspice is not installed: cannot cross-check";
  const test_support::TempDir temp;
  const fs::path& dir = temp.path();
  constexpr int kPpo = 24;
  // A flat driver: the response is the network's transfer into the ZMA alone.
  temp.write("FLAT.FRD", "1 0 0\n1000000 0 0\n");
  const double crossoverHz[] = {1500, 1500, 3000};
  double worstDb = 0, worstDegrees = 0, worstOhms = 0;
  int compared = 0;
  for (std::size_t n = 0; n < 3; ++n) {
    const MechanicalDriver& d = network::testing::mechanicalDrivers()[n];
    const network::ThieleSmall ts = network::testing::thieleSmallOf(d);
    const test_support::ProgramRun zma = test_support::runBuilt(
        "zentra",
        {"zma", "--re", shown(ts.reOhms), "--le", shown(ts.leHenries * 1000), "--fs",
         shown(ts.fsHz), "--qms", shown(ts.qms), "--qes", shown(ts.qes), "-o", d.name + ".zma"},
        {.directory = dir});
    ASSERT_EQ(zma.status, 0) << zma.err;
    // Two models of one network each, the choices 1 to 7 and 8 to 13: one ngspice run and one
    // impedance command for each.
    for (const std::vector<int>& choices :
         {std::vector<int>{1, 2, 3, 4, 5, 6, 7}, std::vector<int>{8, 9, 10, 11, 12, 13}}) {
      SCOPED_TRACE(::testing::Message() << d.name << " choices from " << choices.front());
      SpeakerModel model;
      clearModel(model);
      model.driverCount = int16_t(choices.size());
      std::vector<network::Components> ks;
      std::vector<std::string> impedance = {"impedance", "M.MOD", "--format", "csv"};
      for (std::size_t b = 0; b < choices.size(); ++b) {
        DriverParams& driver = model.drivers[b + 1];
        driver.sensitivityDb = 0;
        driver.crossoverChoice = CrossoverChoice(choices[b]);
        driver.components = componentsFor(choices[b], d.reOhms * 1.25, crossoverHz[n]);
        ks.push_back(driver.components);
        impedance.insert(impedance.end(), {"--zma", std::to_string(b + 1) + "=" + d.name + ".zma"});
      }
      auto text = modelFileText(model);
      ASSERT_TRUE(text.ok());
      temp.write("M.MOD", text.value());
      const std::vector<std::string> grid = {"--ppo", std::to_string(kPpo), "--range", "20",
                                             "20000"};
      impedance.insert(impedance.end(), grid.begin(), grid.end());
      const test_support::ProgramRun z = test_support::runBuilt("zentra", impedance, {dir});
      ASSERT_EQ(z.status, 0) << z.err;
      const auto input = csvRows(z.out);
      ASSERT_FALSE(input.empty());
      // The grid's own first frequency, the typed 20 Hz as the range takes it.
      const double low = double(20.0f + 0.00001f), high = input.back()[1];
      const std::vector<SpicePoint> spice = simulate(
          dir, netlistOf(choices, ks, d, low, high * 1.0001, kPpo, dir / "out.txt"), ks.size());
      ASSERT_EQ(spice.size(), input.size())
          << netlistOf(choices, ks, d, low, high * 1.0001, kPpo, dir / "out.txt");
      for (std::size_t b = 0; b < choices.size(); ++b) {
        SCOPED_TRACE(::testing::Message() << "choice " << choices[b]);
        const std::string slot = std::to_string(b + 1);
        std::vector<std::string> response = {
            "response", "M.MOD", "--driver",         slot,    "--format",
            "csv",      "--frd", slot + "=FLAT.FRD", "--zma", slot + "=" + d.name + ".zma"};
        response.insert(response.end(), grid.begin(), grid.end());
        const test_support::ProgramRun r = test_support::runBuilt("zentra", response, {dir});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto transfer = csvRows(r.out);
        ASSERT_EQ(transfer.size(), spice.size());
        for (std::size_t i = 0; i < spice.size(); ++i) {
          const SpicePoint& s = spice[i];
          SCOPED_TRACE(::testing::Message() << "f " << s.f);
          ASSERT_NEAR(transfer[i][1], s.f, 1e-4 + 1e-7 * s.f);
          ASSERT_NEAR(input[i][1], s.f, 1e-4 + 1e-7 * s.f);
          const double db = 20 * std::log10(std::abs(s.transfer[b]));
          EXPECT_NEAR(transfer[i][2], db, 0.01);
          worstDb = std::max(worstDb, std::fabs(transfer[i][2] - db));
          if (db > -100) {
            const double degrees =
                std::remainder(transfer[i][3] - std::arg(s.transfer[b]) * 180 / kPi, 360);
            EXPECT_NEAR(degrees, 0, 0.1);
            worstDegrees = std::max(worstDegrees, std::fabs(degrees));
          }
          // The impedance command's columns: index, frequency, then |Z| and degrees per network.
          const Complex ours = std::polar(input[i][2 + 2 * b], input[i][3 + 2 * b] * kPi / 180);
          const double relative = std::abs(ours - s.input[b]) / std::abs(s.input[b]);
          EXPECT_LE(relative, 1e-3) << "ours " << ours << " ngspice " << s.input[b];
          worstOhms = std::max(worstOhms, relative);
          ++compared;
        }
      }
    }
  }
  std::printf("%d points: worst %.2g dB, %.2g degrees, %.2g of |Z|\n", compared, worstDb,
              worstDegrees, worstOhms);
}

}  // namespace
}  // namespace modeler
