/*
 * Compares computed AC results with those of ngspice. runNgspiceAc puts a control block into the
 * netlist, runs the program in batch mode and parses the table it writes into rows of complex
 * values. The expect functions each check one pair of values, report a miss through gtest and
 * raise the running maxima that the caller passes in.
 */
#include "tests/support/ngspice_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

#include "tests/support/program_runner.h"

namespace test_support {

namespace fs = std::filesystem;

bool ngspiceInstalled() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / "ngspice").c_str(), X_OK) == 0) return true;
  return false;
}

void expectSameTransfer(std::complex<double> ours, std::complex<double> spice,
                        AcDifferences& worst) {
  // The ratio in decibels: magnitudes of 1.001 and 1 differ by about 0.0087 dB and pass.
  const double level = 20 * std::log10(std::abs(ours) / std::abs(spice));
  EXPECT_NEAR(level, 0, 0.01) << "ours " << ours << ", ngspice " << spice;
  // EXPECT_NEAR does not return on a miss, so failing values count in the maxima too.
  worst.levelDb = std::max(worst.levelDb, std::fabs(level));
  if (20 * std::log10(std::abs(spice)) > -120) {
    // remainder takes off whole turns: 179.99 and -179.99 degrees differ by 0.02 degrees, not
    // 359.98.
    const double phase = std::remainder(std::arg(ours) - std::arg(spice), 2 * std::numbers::pi) *
                         180 / std::numbers::pi;
    EXPECT_NEAR(phase, 0, 0.1) << "ours " << ours << ", ngspice " << spice;
    worst.phaseDegrees = std::max(worst.phaseDegrees, std::fabs(phase));
  }
}

void expectSameImpedance(std::complex<double> ours, std::complex<double> spice,
                         AcDifferences& worst) {
  // The distance in the complex plane, so an error in magnitude or in phase counts alike.
  const double relative = std::abs(ours - spice) / std::abs(spice);
  EXPECT_LT(relative, 1e-3) << "ours " << ours << " ohm, ngspice " << spice << " ohm";
  worst.impedance = std::max(worst.impedance, relative);
}

AcRun runNgspiceAc(const std::string& netlist, const std::vector<std::string>& vectors,
                   const fs::path& dir) {
  AcRun run;
  const std::string end = ".end\n";
  if (!netlist.ends_with(end)) {
    run.failure = "the netlist does not end in .end";
    return run;
  }
  const fs::path input = dir / "circuit.cir", output = dir / "ac.txt";
  // With wr_singlescale the frequency is written once per row, so two vectors give five columns:
  // frequency, then a real and an imaginary part for each.
  std::string control =
      ".control\nset wr_singlescale\noption numdgt=15\nrun\nwrdata " + output.string();
  for (const std::string& vector : vectors) control += " " + vector;
  control += "\nquit\n.endc\n";
  std::ofstream(input) << netlist.substr(0, netlist.size() - end.size()) << control << end;
  // A file from an earlier run must not pass for this one's result.
  fs::remove(output);
  // HOME points into the scratch folder: no user's .spiceinit changes the run, and ngspice
  // crashes when HOME is not set at all (as under a bare CI environment).
  const ProgramRun ran =
      runProgram("ngspice", {"-b", input.string()}, {.environment = {{"HOME", dir.string()}}});
  if (ran.status != 0) {
    run.failure =
        "ngspice ended with status " + std::to_string(ran.status) + ":\n" + ran.out + ran.err;
    return run;
  }
  std::ifstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    AcRow row;
    // Lines that do not begin with a number, blank ones included, are passed over.
    if (!(fields >> row.frequencyHz)) continue;
    for (std::size_t i = 0; i < vectors.size(); ++i) {
      double re = 0, im = 0;
      if (!(fields >> re >> im)) {
        // Rows read before the short one stay in the result, so failure has to be checked first.
        run.failure = "a short row in ngspice's output: " + line;
        return run;
      }
      row.values.emplace_back(re, im);
    }
    run.rows.push_back(row);
  }
  if (run.rows.empty()) run.failure = "ngspice wrote no rows:\n" + ran.out + ran.err;
  return run;
}

}  // namespace test_support
