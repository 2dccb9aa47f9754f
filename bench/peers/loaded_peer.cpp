// The ladders into voice coils, ours against ngspice in one run. The three-way 4th-order design's
// networks each drive a Thiele-Small driver (woofer, midrange, tweeter: Re, Le and the moving
// system as a parallel R, L and C); ngspice's AC analysis solves the three circuits from one
// source over `ac dec N 10 100k`, and at its frequencies we time per point and network:
//   polynomial  the network's polynomial into its resistor k0 (what the parametric engine does)
//   ladder k0   the ladder solved into k0 (network/loaded_ladder)
//   ladder ts   the ladder into the driver's impedance from its parameters, the impedance too
//   zma path    the input impedance as `zentra impedance` computes it: the driver's ZMA
//               interpolated onto the grid, the ladder into it (modeler/engine/measured_response)
// and the largest disagreement of "ladder ts" with ngspice on the voltage transfer (dB, degrees,
// where it is above -120 dB) and the input impedance (relative).
//
//   loaded_peer [--per-decade N] [--runs R] [--check]
// --check exits 77 without ngspice and 1 when the summary line is outside 0.01 dB, 0.1 degree
// or 0.1 %.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_models.h"
#include "modeler/engine/measured_response.h"
#include "network/driver_impedance.h"
#include "network/ladder_elements.h"
#include "network/loaded_ladder.h"
#include "network/network_polynomial.h"

namespace {

namespace fs = std::filesystem;
using Complex = std::complex<double>;
constexpr int kNetworks = 3;

// The drivers the networks drive: woofer, midrange, tweeter.
const network::ThieleSmall kDrivers[kNetworks] = {
    {6.0, 0.9e-3, 35.59, 3.727, 0.596},
    {5.6, 0.35e-3, 102.74, 4.303, 0.8676},
    {4.7, 0.05e-3, 1125.4, 4.714, 1.298},
};

std::string value(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string netlist(const modeler::SpeakerModel& model, int perDecade, const fs::path& output,
                    std::vector<std::string>& loads) {
  std::ostringstream net;
  net << "* the three-way design's ladders into Thiele-Small drivers, all fed from one source\n"
      << "V1 in 0 AC 1\n";
  std::string currents;
  for (int n = 1; n <= kNetworks; ++n) {
    const modeler::DriverParams& d = model.drivers[n];
    // A zero-volt source in each branch measures its current.
    std::string node = "s" + std::to_string(n);
    net << "VI" << n << " in " << node << " 0\n";
    currents += " i(vi" + std::to_string(n) + ")";
    const int count = network::componentCountOf(d.crossoverChoice);
    for (int k = count - 1; k >= 1; --k) {
      const network::Element e = network::elementOf(d.crossoverChoice, k);
      const bool series = e.placement == network::Placement::kSeries;
      const std::string next = series ? "n" + std::to_string(n) + "_" + std::to_string(k) : "0";
      net << network::letterOf(e.kind) << n << "_" << k << " " << node << " " << next << " "
          << value(d.components[k]) << "\n";
      if (series) node = next;
    }
    loads.push_back(node);
    const network::ThieleSmall& ts = kDrivers[n - 1];
    const network::MotionalCircuit m = network::motionalCircuit(ts);
    const std::string id = std::to_string(n);
    net << "RE" << id << " " << node << " c" << id << " " << value(ts.reOhms) << "\n"
        << "LE" << id << " c" << id << " m" << id << " " << value(ts.leHenries) << "\n"
        << "RES" << id << " m" << id << " 0 " << value(m.resOhms) << "\n"
        << "LCES" << id << " m" << id << " 0 " << value(m.lcesHenries) << "\n"
        << "CMES" << id << " m" << id << " 0 " << value(m.cmesFarads) << "\n";
  }
  net << ".control\nset wr_singlescale\noption numdgt=15\nac dec " << perDecade << " 10 100k\n"
      << "wrdata " << output.string();
  for (const std::string& node : loads) net << " v(" << node << ")";
  net << currents << "\nrusage everything\nquit\n.endc\n.end\n";
  return net.str();
}

bool onPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The median ns per point and network of `body` over the grid, `runs` times.
double timed(int runs, std::size_t points, const std::function<void()>& body) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count() / double(points * kNetworks));
  }
  return median(times);
}

}  // namespace

int main(int argc, char** argv) {
  int perDecade = 200, runs = 5;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--check")) {
      check = true;
    } else if (!std::strcmp(argv[i], "--per-decade") && i + 1 < argc) {
      perDecade = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: loaded_peer [--per-decade N] [--runs R] [--check]\n");
      return 2;
    }
  }
  if (!onPath("ngspice")) {
    std::fprintf(stderr, "loaded_peer: ngspice is not installed\n");
    return check ? 77 : 1;
  }
  const modeler::SpeakerModel model = bench::threeWayModel();
  char scratchName[] = "/tmp/loaded_peer.XXXXXX";
  if (!::mkdtemp(scratchName)) {
    std::perror("loaded_peer: mkdtemp");
    return 1;
  }
  const fs::path scratch = scratchName;
  std::vector<std::string> loads;
  const fs::path deck = scratch / "ladders.cir", data = scratch / "ngspice.txt",
                 log = scratch / "ngspice.log";
  std::ofstream(deck) << netlist(model, perDecade, data, loads);

  // ngspice: its own figure for the analysis, and the whole process.
  std::vector<double> analysis, whole;
  const std::string command =
      "HOME=" + scratch.string() + " ngspice -b " + deck.string() + " >" + log.string() + " 2>&1";
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "loaded_peer: ngspice failed; see %s\n", log.c_str());
      return 1;
    }
    whole.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("AC analysis time = ")) analysis.push_back(std::stod(line.substr(19)));
  }
  std::vector<double> f;
  std::vector<std::array<Complex, kNetworks>> spiceTransfer, spiceInput;
  {
    std::ifstream in(data);
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      double x, re, im;
      fields >> x;
      std::array<Complex, kNetworks> v, i;
      for (Complex& c : v) fields >> re >> im, c = {re, im};
      for (Complex& c : i) fields >> re >> im, c = {re, im};
      if (!fields || x > 100000 * (1 + 1e-9)) break;  // ngspice steps past the stop frequency
      f.push_back(x);
      spiceTransfer.push_back(v);
      for (Complex& c : i) c = 1.0 / c;
      spiceInput.push_back(i);
    }
  }
  if (f.empty()) {
    std::fprintf(stderr, "loaded_peer: ngspice wrote no points\n");
    return 1;
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);

  const std::size_t n = f.size();
  std::vector<double> w(n);
  for (std::size_t i = 0; i < n; ++i) w[i] = 2 * std::numbers::pi * f[i];
  std::vector<network::NetworkFactor> factors(n * kNetworks);
  std::vector<network::LadderSolution> intoK0(n * kNetworks), intoDriver(n * kNetworks);
  const double polynomial = timed(runs, n, [&] {
    for (int k = 0; k < kNetworks; ++k)
      for (std::size_t i = 0; i < n; ++i)
        factors[k * n + i] = network::evaluateNetwork(model.drivers[k + 1].polynomial, float(w[i]));
  });
  const double ladderK0 = timed(runs, n, [&] {
    for (int k = 0; k < kNetworks; ++k) {
      const modeler::DriverParams& d = model.drivers[k + 1];
      for (std::size_t i = 0; i < n; ++i)
        intoK0[k * n + i] = network::solveLadder(d.crossoverChoice, d.components, w[i]);
    }
  });
  const double ladderTs = timed(runs, n, [&] {
    for (int k = 0; k < kNetworks; ++k) {
      const modeler::DriverParams& d = model.drivers[k + 1];
      for (std::size_t i = 0; i < n; ++i)
        intoDriver[k * n + i] = network::solveLadder(
            d.crossoverChoice, d.components, network::driverImpedance(kDrivers[k], f[i]), w[i]);
    }
  });
  // The ZMA path: each driver's impedance as a file at 96 points per octave, 10 Hz to 100 kHz.
  modeler::MeasuredDrivers measured;
  for (int k = 0; k < kNetworks; ++k) {
    modeler::MeasuredCurve zma{"BENCH.ZMA", {}, true};
    for (int j = 0; 10 * std::exp2(j / 96.0) <= 100000 * (1 + 1e-9); ++j) {
      const double x = 10 * std::exp2(j / 96.0);
      const Complex z = network::driverImpedance(kDrivers[k], x);
      zma.points.push_back({x, std::abs(z), std::arg(z) * 180 / std::numbers::pi});
    }
    measured[k + 1].zma = zma;
  }
  const double zmaPath = timed(runs, n, [&] {
    for (int k = 1; k <= kNetworks; ++k)
      (void)modeler::networkInputImpedance(model, measured, k, f).values.size();
  });

  double worstDb = 0, worstDegrees = 0, worstOhms = 0;
  for (int k = 0; k < kNetworks; ++k)
    for (std::size_t i = 0; i < n; ++i) {
      const network::LadderSolution& ours = intoDriver[k * n + i];
      const Complex peer = spiceTransfer[i][k];
      const double db = 20 * std::log10(std::abs(peer));
      worstDb = std::max(worstDb, std::fabs(20 * std::log10(std::abs(ours.transfer)) - db));
      if (db > -120)
        worstDegrees = std::max(worstDegrees,
                                std::fabs(std::remainder(std::arg(ours.transfer) - std::arg(peer),
                                                         2 * std::numbers::pi)) *
                                    180 / std::numbers::pi);
      const Complex z = spiceInput[i][k];
      worstOhms = std::max(worstOhms, std::abs(ours.inputImpedance - z) / std::abs(z));
    }
  const double spice = median(analysis.empty() ? whole : analysis) * 1e9 / double(n * kNetworks);
  const double spiceWhole = median(whole) * 1e9 / double(n * kNetworks);
  std::printf("%zu frequencies, %d networks, median of %d runs (ns per point and network):\n", n,
              kNetworks, runs);
  std::printf("  polynomial into k0 %10.2f\n  ladder into k0     %10.2f\n", polynomial, ladderK0);
  std::printf("  ladder into driver %10.2f  (impedance and transfer)\n", ladderTs);
  std::printf("  ZMA path           %10.2f  (interpolation and ladder)\n", zmaPath);
  std::printf("  ngspice            %10.2f  (AC analysis), %.2f whole process\n", spice,
              spiceWhole);
  std::printf("loaded: worst=%.2g dB %.2g deg %.2g relative |Z|\n", worstDb, worstDegrees,
              worstOhms);
  if (check && !(worstDb <= 0.01 && worstDegrees <= 0.1 && worstOhms <= 1e-3)) {
    std::fprintf(stderr, "loaded_peer: ngspice disagrees beyond 0.01 dB / 0.1 deg / 0.1 %%\n");
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
