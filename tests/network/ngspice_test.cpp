// The networks against an independent circuit simulator: each ladder written as a netlist and
// solved by ngspice's AC analysis, 50 points per decade from 10 Hz to 100 kHz.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "network/network_polynomial.h"
#include "tests/network/ladder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace network {
namespace {

namespace fs = std::filesystem;
using testing::Complex;
using testing::Kind;

bool ngspiceInstalled() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / "ngspice").c_str(), X_OK) == 0) return true;
  return false;
}

std::string value(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(v));  // the float exactly
  return text;
}

std::string netlistOf(int choice, const Components& k, const fs::path& output) {
  std::ostringstream net;
  net << "* crossover choice " << choice << "\nV1 in 0 AC 1\n";
  std::string node = "in";
  int count = 0;
  for (const testing::Element& e : testing::ladderOf(choice)) {
    const std::string next = e.series ? "n" + std::to_string(++count) : "0";
    const std::string ends = " " + node + " " + next + " ";
    const std::string id = std::to_string(++count);
    if (e.kind == Kind::kNotch) {
      net << "R" << id << ends << value(k[1]) << "\nC" << id << ends << value(k[2]) << "\nL" << id
          << ends << value(k[3]) << "\n";
    } else {
      const char letter = e.kind == Kind::kR ? 'R' : e.kind == Kind::kL ? 'L' : 'C';
      net << letter << id << ends << value(k[e.k]) << "\n";
    }
    if (e.series) node = next;
  }
  net << "R0 " << node << " 0 " << value(k[0]) << "\n"
      << ".control\nset wr_singlescale\noption numdgt=15\nac dec 50 10 100k\n"
      << "wrdata " << output.string() << " v(" << node << ")\nquit\n.endc\n.end\n";
  return net.str();
}

struct Point {
  double frequency;
  Complex h;
};

std::vector<Point> simulate(const fs::path& dir, int choice, const Components& k) {
  const fs::path netlist = dir / "net.cir", output = dir / "out.txt";
  std::ofstream(netlist) << netlistOf(choice, k, output);
  fs::remove(output);
  // HOME points into the scratch folder: no user's .spiceinit changes the run, and ngspice
  // crashes when HOME is not set at all (as under a bare CI environment).
  const test_support::ProgramRun run = test_support::runProgram(
      "ngspice", {"-b", netlist.string()}, {.environment = {{"HOME", dir.string()}}});
  std::vector<Point> points;
  if (run.status != 0) return points;
  std::ifstream in(output);
  double f, re, im;
  while (in >> f >> re >> im) points.push_back({f, {re, im}});
  return points;
}

double decibels(Complex h) {
  return 20 * std::log10(std::abs(h));
}

TEST(NetworkAgainstNgspice, LevelAndPhaseAgree) {
  if (!ngspiceInstalled()) GTEST_SKIP() << "ngspice is not installed: cannot cross-check";
  const test_support::TempDir temp;
  const fs::path& dir = temp.path();
  std::mt19937 rng(2024);
  double worstLevel = 0, worstPhase = 0, deepest = 0;
  for (int choice = 1; choice <= 13; ++choice) {
    for (int set = 0; set < 3; ++set) {
      const Components k = testing::randomComponents(choice, rng);
      const std::vector<Point> points = simulate(dir, choice, k);
      EXPECT_EQ(points.size(), 201u)
          << "choice " << choice << " set " << set << ": ngspice gave no result; netlist:\n"
          << netlistOf(choice, k, dir / "out.txt");
      NetworkPolynomial p;
      buildNetworkPolynomial(choice, k, p);
      for (const Point& point : points) {
        // At the simulator's own w = 2 pi f: the grid's 6.28318 alone moves a sharp resonance
        // peak of a random network by up to 0.006 dB.
        const Complex ours =
            testing::programResponse(p, float(2 * std::numbers::pi * point.frequency));
        const double level = decibels(point.h);
        SCOPED_TRACE(::testing::Message() << "choice " << choice << " set " << set << " f "
                                          << point.frequency << " level " << level);
        EXPECT_NEAR(decibels(ours), level, 0.01);
        worstLevel = std::max(worstLevel, std::fabs(decibels(ours) - level));
        deepest = std::min(deepest, level);
        // Deep in the stop band the phase of a value this small carries no information.
        if (level > -120) {
          const double difference =
              std::remainder(std::arg(ours) - std::arg(point.h), 2 * std::numbers::pi);
          EXPECT_NEAR(difference * 180 / std::numbers::pi, 0, 0.1);
          worstPhase = std::max(worstPhase, std::fabs(difference * 180 / std::numbers::pi));
        }
      }
    }
  }
  std::printf(
      "worst level difference %.2g dB, worst phase difference %.2g degrees, deepest %.0f dB\n",
      worstLevel, worstPhase, deepest);
}

}  // namespace
}  // namespace network
