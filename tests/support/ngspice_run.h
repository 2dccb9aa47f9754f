// A netlist solved by ngspice's AC analysis in batch mode: the circuit as written, with a control
// block added that runs its analysis and writes the asked vectors as complex numbers.
#pragma once

#include <complex>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// ngspice is on PATH.
bool ngspiceInstalled();

struct AcRow {
  double frequencyHz = 0;
  std::vector<std::complex<double>> values;  // one per vector asked, in order
};

struct AcRun {
  std::vector<AcRow> rows;
  std::string failure;  // empty when ngspice ran and wrote every row; else what it said
};

// Runs `netlist` (ending in ".end") once in `dir` and reads `vectors` ("v(d1_load)",
// "i(vin_d1)") at each frequency of its analysis.
AcRun runNgspiceAc(const std::string& netlist, const std::vector<std::string>& vectors,
                   const std::filesystem::path& dir);

}  // namespace test_support
