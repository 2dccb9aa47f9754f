// The driver's impedance against an independent circuit simulator: Re, Le and the motional
// parallel R, L, C as a netlist fed by a 1 A AC current source, so that ngspice's node voltage is
// the impedance, 50 points per decade from 10 Hz to 40 kHz.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "network/driver_impedance.h"
#include "tests/network/drivers.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace network {
namespace {

namespace fs = std::filesystem;

// Walks PATH as the shell would, so that a machine without the simulator skips the test instead of
// failing it. An unset PATH reads as an empty one, and empty entries are passed over.
bool ngspiceInstalled() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / "ngspice").c_str(), X_OK) == 0) return true;
  return false;
}

// 17 significant digits carry a double through text unchanged, so both sides compute from the same
// component values.
std::string value(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string netlistOf(const ThieleSmall& driver, const fs::path& output) {
  const MotionalCircuit m = motionalCircuit(driver);
  std::ostringstream net;
  // SPICE takes the first line as the title, so it must not be an element. The source runs from
  // ground into the node in, which makes v(in) come out as +Z. wr_singlescale has the frequency
  // written once, giving the three columns simulate reads.
  net << "* driver: Re, Le, and the motion as a parallel RLC\n"
      << "I1 0 in AC 1\n"
      << "Re in coil " << value(driver.reOhms) << "\n"
      << "Le coil motion " << value(driver.leHenries) << "\n"
      << "Res motion 0 " << value(m.resOhms) << "\n"
      << "Lces motion 0 " << value(m.lcesHenries) << "\n"
      << "Cmes motion 0 " << value(m.cmesFarads) << "\n"
      << ".control\nset wr_singlescale\noption numdgt=15\nac dec 50 10 40k\n"
      << "wrdata " << output.string() << " v(in)\nquit\n.endc\n.end\n";
  return net.str();
}

struct Point {
  double frequency;
  Impedance z;
};

// Returns the sweep as frequency and complex impedance, or an empty list when ngspice fails; the
// caller's count of points then reports it.
std::vector<Point> simulate(const fs::path& dir, const ThieleSmall& driver) {
  const fs::path netlist = dir / "driver.cir", output = dir / "out.txt";
  std::ofstream(netlist) << netlistOf(driver, output);
  // The drivers share one folder, so an earlier driver's sweep left here could pass for this
  // one's.
  fs::remove(output);
  // HOME in the scratch folder: no user's .spiceinit changes the run, and ngspice crashes
  // without one.
  const test_support::ProgramRun run = test_support::runProgram(
      "ngspice", {"-b", netlist.string()}, {.environment = {{"HOME", dir.string()}}});
  std::vector<Point> points;
  if (run.status != 0) return points;
  std::ifstream in(output);
  double f, re, im;
  while (in >> f >> re >> im) points.push_back({f, {re, im}});
  return points;
}

TEST(DriverImpedanceAgainstNgspice, MagnitudeAndPhaseAgree) {
  if (!ngspiceInstalled()) GTEST_SKIP() << "ngspice is not installed: cannot cross-check";
  const test_support::TempDir temp;
  double worstMagnitude = 0, worstPhase = 0;
  for (const testing::MechanicalDriver& d : testing::mechanicalDrivers()) {
    const ThieleSmall driver = testing::thieleSmallOf(d);
    const std::vector<Point> points = simulate(temp.path(), driver);
    // 10 Hz to 40 kHz is 3.602 decades; at 50 points each that makes 180 whole steps and so 181
    // points.
    EXPECT_EQ(points.size(), 181u) << d.name << ": ngspice gave no whole sweep; netlist:\n"
                                   << netlistOf(driver, temp.path() / "out.txt");
    for (const Point& point : points) {
      const Impedance ours = driverImpedance(driver, point.frequency);
      const double magnitude = std::abs(ours) / std::abs(point.z) - 1;
      // The remainder brings the difference into -180 to 180 degrees, so angles on either side of
      // the wrap compare as close: 179 against -179 gives -2, not 358.
      const double phase =
          std::remainder(std::arg(ours) - std::arg(point.z), 2 * std::numbers::pi) * 180 /
          std::numbers::pi;
      EXPECT_LT(std::fabs(magnitude), 1e-3) << d.name << " at " << point.frequency << " Hz";
      EXPECT_LT(std::fabs(phase), 0.1) << d.name << " at " << point.frequency << " Hz";
      worstMagnitude = std::max(worstMagnitude, std::fabs(magnitude));
      worstPhase = std::max(worstPhase, std::fabs(phase));
    }
  }
  // Printed on a pass as well, to show how much of the 0.1 % and 0.1 degree limits is used.
  std::printf("worst |Z| difference %.2g (relative), worst phase difference %.2g degrees\n",
              worstMagnitude, worstPhase);
}

}  // namespace
}  // namespace network
