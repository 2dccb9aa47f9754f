// Our side of the peer comparison. "peer_engine networks" prints the three-way 4th-order
// design's networks (components and rational function); "peer_engine sweep GRID OUT RUNS"
// reads one frequency (Hz) a line, evaluates each network through the response engine at
// every frequency RUNS times, writes "f m1 p1 m2 p2 m3 p3" lines (linear, radians) and prints
// the median time per point and network of the evaluation alone. "peer_engine prepared-sweep
// GRID OUT RUNS" does the same through the tolerance sweep's path (a PreparedGrid per network and
// its summedResponse with the network passed in) and prints the preparation's time per point
// and network beside it.
//
// The tolerance sweep (nine-driver HIGH model, every part within 5 %, uniform, seed 1):
// "peer_engine tolerance-sweep RUNS" prints the best of three times of the whole sweep on one
// thread and on every processor; "peer_engine tolerance-parts RUNS OUT" writes the HIGH grid
// and each run's parts ("grid f..." then "run r slot k0 k1 ..." lines); "peer_engine
// tolerance-networks GRID RUN OUT" writes run RUN's nine networks alone (0 dB, no corners),
// each evaluated as a sweep run evaluates it, at the frequencies of GRID as "f m1 p1 ... m9 p9"
// lines.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_models.h"
#include "modeler/engine/response_curve.h"
#include "modeler/engine/response_engine.h"
#include "modeler/engine/response_grid.h"
#include "modeler/engine/tolerance_sweep.h"

namespace {

constexpr int kNetworks = 3;

void printFloats(const char* key, const float* values, int count) {
  std::printf("%s", key);
  for (int i = 0; i < count; ++i) std::printf(" %.9g", double(values[i]));
  std::printf("\n");
}

int printNetworks() {
  const modeler::SpeakerModel model = bench::threeWayModel();
  for (int slot = 1; slot <= kNetworks; ++slot) {
    const modeler::DriverParams& d = model.drivers[slot];
    const network::NetworkPolynomial& p = d.polynomial;
    std::printf("network %d choice %d\n", slot, int(d.crossoverChoice));
    printFloats("components", d.components.data(), network::componentCountOf(d.crossoverChoice));
    std::printf("gain %.9g spower %d\n", double(p.gain), int(p.sPower));
    printFloats("numerator", p.numeratorCoeffs.data(), p.numeratorDegree + 1);
    printFloats("denominator", p.denominatorCoeffs.data(), p.denominatorDegree + 1);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// One frequency (Hz) a line; false and a message when there is none.
bool readGrid(const char* gridPath, std::vector<float>& grid) {
  // from_chars and to_chars: the text conversions would otherwise cost more than the
  // responses (both round correctly, as strtof and %.9g do).
  std::ifstream in(gridPath, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char* at = text.data();
  const char* end = at + text.size();
  for (;;) {
    while (at < end && std::isspace(static_cast<unsigned char>(*at))) ++at;
    float f;
    const auto [next, error] = std::from_chars(at, end, f);
    if (error != std::errc()) break;
    grid.push_back(f);
    at = next;
  }
  if (grid.empty()) std::fprintf(stderr, "peer_engine: no frequencies in %s\n", gridPath);
  return !grid.empty();
}

// "f m1 p1 m2 p2 m3 p3" lines from one row of magnitudes and one of phases per network.
bool writeResponses(const char* outPath, const std::vector<float>& grid,
                    const std::vector<float>& magnitudes, const std::vector<float>& phases) {
  FILE* file = std::fopen(outPath, "w");
  if (!file) {
    std::perror(outPath);
    return false;
  }
  std::string text;
  text.reserve(grid.size() * 80);
  char number[32];
  const auto put = [&](float v, char after) {
    const auto [end, error] = std::to_chars(number, number + sizeof number, v);
    text.append(number, end);
    text += after;
  };
  for (std::size_t i = 0; i < grid.size(); ++i) {
    put(grid[i], ' ');
    for (int n = 0; n < kNetworks; ++n) {
      put(magnitudes[n * grid.size() + i], ' ');
      put(phases[n * grid.size() + i], n + 1 < kNetworks ? ' ' : '\n');
    }
  }
  std::fwrite(text.data(), 1, text.size(), file);
  if (std::fclose(file) != 0) {
    std::perror(outPath);
    return false;
  }
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double nanosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

int sweep(const char* gridPath, const char* outPath, int runs) {
  std::vector<float> grid;
  if (!readGrid(gridPath, grid)) return 1;
  const modeler::SpeakerModel model = bench::threeWayModel();
  // One row of magnitudes and one of phases per network, the whole grid at once.
  std::vector<float> magnitudes(grid.size() * kNetworks), phases(grid.size() * kNetworks);
  std::vector<double> times;
  for (int run = 0; run < std::max(runs, 1); ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int slot = 1; slot <= kNetworks; ++slot) {
      const modeler::DriverParams& driver = model.drivers[slot];
      const modeler::DriverConstants constants = modeler::driverConstants(driver);
      const std::size_t row = (slot - 1) * grid.size();
      modeler::evaluateDriverGrid(driver, constants, grid.data(), grid.size(),
                                  magnitudes.data() + row, phases.data() + row);
    }
    times.push_back(nanosecondsSince(start) / double(grid.size() * kNetworks));
  }
  if (!writeResponses(outPath, grid, magnitudes, phases)) return 1;
  std::printf("ns_per_point %.4f\n", median(times));
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The tolerance sweep's path: each network a one-driver model on a PreparedGrid, evaluated by
// summedResponse with the network passed as a variant, so that every evaluation computes the
// transfer afresh as a sweep run does. The grids are prepared anew in every run; both times are
// medians per point and network.
int preparedSweep(const char* gridPath, const char* outPath, int runs) {
  std::vector<float> grid;
  if (!readGrid(gridPath, grid)) return 1;
  const modeler::SpeakerModel threeWay = bench::threeWayModel();
  std::vector<modeler::SpeakerModel> alone(kNetworks);
  for (int slot = 1; slot <= kNetworks; ++slot) {
    alone[slot - 1].driverCount = 1;
    alone[slot - 1].drivers[1] = threeWay.drivers[slot];
  }
  std::vector<float> magnitudes(grid.size() * kNetworks), phases(grid.size() * kNetworks);
  const double points = double(grid.size() * kNetworks);
  std::vector<double> prepareTimes, times;
  for (int run = 0; run < std::max(runs, 1); ++run) {
    std::vector<modeler::PreparedGrid> prepared;
    prepared.reserve(kNetworks);
    const auto prepareStart = std::chrono::steady_clock::now();
    for (const modeler::SpeakerModel& model : alone)
      prepared.emplace_back(model, 1, grid.data(), grid.size());
    prepareTimes.push_back(nanosecondsSince(prepareStart) / points);
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kNetworks; ++n) {
      modeler::PreparedGrid::Networks networks{};
      networks[1] = &alone[n].drivers[1].polynomial;
      const std::size_t row = n * grid.size();
      prepared[n].summedResponse(networks, magnitudes.data() + row, phases.data() + row);
    }
    times.push_back(nanosecondsSince(start) / points);
  }
  if (!writeResponses(outPath, grid, magnitudes, phases)) return 1;
  std::printf("ns_per_point %.4f\nprepare_ns_per_point %.4f\n", median(times),
              median(prepareTimes));
  return std::fflush(stdout) == 0 ? 0 : 1;
}

modeler::ToleranceSweep fivePercent(int runs, int threads) {
  modeler::ToleranceSweep sweep;
  sweep.tolerances = {5, 5, 5};
  sweep.runs = runs;
  sweep.threads = threads;
  return sweep;
}

int toleranceSweep(int runs) {
  const modeler::SpeakerModel model = bench::nineBandPassModel();
  const std::vector<float> f = modeler::curveFrequencies(bench::highResolution());
  std::vector<float> m(f.size() * runs), p(f.size() * runs);
  for (int threads : {1, 0}) {
    double best = 1E30;
    for (int repeat = 0; repeat < 3; ++repeat) {
      const auto start = std::chrono::steady_clock::now();
      modeler::sweepResponses(model, f.data(), f.size(), fivePercent(runs, threads), m.data(),
                              p.data());
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      best = std::min(best, took.count());
    }
    std::printf("%s %.6f\n", threads == 1 ? "one_core_s" : "all_cores_s", best);
  }
  std::printf("threads %u\npoints %zu\ndrivers 9\n", std::thread::hardware_concurrency(), f.size());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int toleranceParts(int runs, const char* outPath) {
  const modeler::SpeakerModel model = bench::nineBandPassModel();
  const std::vector<float> f = modeler::curveFrequencies(bench::highResolution());
  const modeler::ToleranceSweep sweep = fivePercent(runs, 1);
  FILE* out = std::fopen(outPath, "w");
  if (!out) {
    std::perror(outPath);
    return 1;
  }
  std::fprintf(out, "grid");
  for (float v : f) std::fprintf(out, " %.9g", double(v));
  std::fprintf(out, "\n");
  for (int run = 0; run < runs; ++run)
    for (int slot = 1; slot <= 9; ++slot) {
      const modeler::DriverParams& d = model.drivers[slot];
      const network::Components k = modeler::drawnComponents(d, slot, sweep, run);
      std::fprintf(out, "run %d %d %d", run, slot, int(d.crossoverChoice));
      for (int i = 0; i < network::componentCountOf(d.crossoverChoice); ++i)
        std::fprintf(out, " %.9g", double(k[i]));
      std::fprintf(out, "\n");
    }
  return std::fclose(out) == 0 ? 0 : 1;
}

int toleranceNetworks(const char* gridPath, int run, const char* outPath) {
  std::vector<float> grid;
  {
    std::ifstream in(gridPath);
    for (float f; in >> f;) grid.push_back(f);
  }
  const modeler::SpeakerModel model = bench::nineBandPassModel();
  const modeler::ToleranceSweep sweep = fivePercent(run + 1, 1);
  std::vector<std::vector<float>> m(10, std::vector<float>(grid.size())), p = m;
  for (int slot = 1; slot <= 9; ++slot) {
    // The network alone: 0 dB, no corners, no step, as ngspice's ladder gives it.
    modeler::DriverParams alone;
    alone.polarity = "N";
    alone.crossoverChoice = model.drivers[slot].crossoverChoice;
    alone.components = modeler::drawnComponents(model.drivers[slot], slot, sweep, run);
    modeler::prepareNetwork(alone);
    // As a sweep run evaluates it: the drawn network passed to the prepared grid as a variant.
    modeler::SpeakerModel model1;
    model1.driverCount = 1;
    model1.drivers[1] = alone;
    const modeler::PreparedGrid prepared(model1, 1, grid.data(), grid.size());
    modeler::PreparedGrid::Networks networks{};
    networks[1] = &model1.drivers[1].polynomial;
    prepared.summedResponse(networks, m[slot].data(), p[slot].data());
  }
  FILE* out = std::fopen(outPath, "w");
  if (!out) {
    std::perror(outPath);
    return 1;
  }
  for (std::size_t i = 0; i < grid.size(); ++i) {
    std::fprintf(out, "%.9g", double(grid[i]));
    for (int slot = 1; slot <= 9; ++slot)
      std::fprintf(out, " %.9g %.9g", double(m[slot][i]), double(p[slot][i]));
    std::fprintf(out, "\n");
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "networks" && argc == 2) return printNetworks();
  if (command == "sweep" && argc == 5) return sweep(argv[2], argv[3], std::atoi(argv[4]));
  if (command == "prepared-sweep" && argc == 5)
    return preparedSweep(argv[2], argv[3], std::atoi(argv[4]));
  if (command == "tolerance-sweep" && argc == 3) return toleranceSweep(std::atoi(argv[2]));
  if (command == "tolerance-parts" && argc == 4) return toleranceParts(std::atoi(argv[2]), argv[3]);
  if (command == "tolerance-networks" && argc == 5)
    return toleranceNetworks(argv[2], std::atoi(argv[3]), argv[4]);
  std::fprintf(stderr,
               "usage: peer_engine networks | sweep GRID OUT RUNS | prepared-sweep GRID OUT RUNS | "
               "tolerance-sweep RUNS | "
               "tolerance-parts RUNS OUT | tolerance-networks GRID RUN OUT\n");
  return 2;
}
