// `zentra zma`: the impedance of a driver from its Thiele-Small parameters, over a logarithmic
// frequency grid, written as a ZMA file for the tools that take measured impedances.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "network/driver_impedance.h"
#include "platform/files/file_layer.h"

namespace modeler {

// Four whole decades, wider than any grid the response plot walks (its first point above 11 Hz,
// its last below 40000 Hz times one grid step, under 56569 Hz), so that no grid point falls
// outside the file.
constexpr double kZmaLowHz = 10;
constexpr double kZmaHighHz = 100000;
// What a range may span: no loudspeaker's impedance is of use below 1 Hz or above 1 MHz, and
// within it the file's six decimals give each frequency to a millionth of itself.
constexpr double kZmaLowestHz = 1;
constexpr double kZmaHighestHz = 1e6;
// Linear interpolation between points this close stays within 0.06 % of |Z| for drivers with
// Qms up to 5 (0.2 % at 48 points per octave, 0.9 % at 24).
constexpr int kZmaPointsPerOctave = 96;

struct ZmaRequest {
  network::ThieleSmall driver;  // Le in henries
  double lowHz = kZmaLowHz;
  double highHz = kZmaHighHz;
  int pointsPerOctave = kZmaPointsPerOctave;
  std::string output = "-";  // a path from the shell; "-" standard output
};

// The frequencies lowHz * 2^(k / pointsPerOctave) from lowHz up to the first at or above highHz,
// with the driver's impedance at each.
std::vector<network::ImpedancePoint> zmaCurve(const ZmaRequest& request);

// Writes the request's curve as a ZMA file to its output, through `files` (standard output:
// `out`). A range outside kZmaLowestHz..kZmaHighestHz, or whose low end is not below its high
// end, is one line on `err` naming --range and kUsageStatus; a file that
// cannot be written, or a curve that overflows, one line and 1.
int runZma(const ZmaRequest& request, platform::FileLayer& files, std::ostream& out,
           std::ostream& err);

}  // namespace modeler
