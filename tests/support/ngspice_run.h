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

// The largest differences met between ours and ngspice's, for a report line.
struct AcDifferences {
  double levelDb = 0, phaseDegrees = 0, impedance = 0;
};

// A voltage transfer within 0.01 dB and 0.1 degree; the phase only where ngspice's level is above
// -120 dB, below which a value this small carries no phase worth the name in either program.
void expectSameTransfer(std::complex<double> ours, std::complex<double> spice,
                        AcDifferences& worst);

// An impedance within 0.1 % as a complex number.
void expectSameImpedance(std::complex<double> ours, std::complex<double> spice,
                         AcDifferences& worst);

// Runs `netlist` (ending in ".end") once in `dir` and reads `vectors` ("v(d1_load)",
// "i(vin_d1)") at each frequency of its analysis.
AcRun runNgspiceAc(const std::string& netlist, const std::vector<std::string>& vectors,
                   const std::filesystem::path& dir);

}  // namespace test_support
