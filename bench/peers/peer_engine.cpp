// Our side of the peer comparison. "peer_engine networks" prints the three-way 4th-order
// design's networks (components and rational function); "peer_engine sweep GRID OUT RUNS"
// reads one frequency (Hz) a line, evaluates each network through the response engine at
// every frequency RUNS times, writes "f m1 p1 m2 p2 m3 p3" lines (linear, radians) and prints
// the median time per point and network of the evaluation alone.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_models.h"
#include "modeler/engine/response_engine.h"
#include "modeler/engine/response_grid.h"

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

int sweep(const char* gridPath, const char* outPath, int runs) {
  std::vector<float> grid;
  {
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
    if (grid.empty()) {
      std::fprintf(stderr, "peer_engine: no frequencies in %s\n", gridPath);
      return 1;
    }
  }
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
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count() / double(grid.size() * kNetworks));
  }
  std::sort(times.begin(), times.end());
  FILE* file = std::fopen(outPath, "w");
  if (!file) {
    std::perror(outPath);
    return 1;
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
    return 1;
  }
  std::printf("ns_per_point %.4f\n", times[times.size() / 2]);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "networks" && argc == 2) return printNetworks();
  if (command == "sweep" && argc == 5) return sweep(argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(stderr, "usage: peer_engine networks | peer_engine sweep GRID OUT RUNS\n");
  return 2;
}
