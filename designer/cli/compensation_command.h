// `vantorex zobel` and `vantorex notch`: the networks across a driver's terminals that make its
// impedance resistive, so that a crossover designed for a resistor sees one. Each report gives
// the parts as the parts list does, and the impedance without and with the network.
#pragma once

#include <string>

#include "network/driver_impedance.h"
#include "platform/core/result.h"

namespace designer {

// Where the report's table looks (Hz), and the band its summary lines cover.
inline constexpr double kReportFrequencies[] = {20,   50,   100,  200,   500,
                                                1000, 2000, 5000, 10000, 20000};
inline constexpr double kSummaryLowHz = 20;
inline constexpr double kSummaryHighHz = 20000;

// The Zobel for a voice coil of `reOhms` and `leHenries`: R and C, then Re + j w Le without and
// with it. Values whose parts or impedances overflow are an error.
platform::Result<std::string> zobelReport(double reOhms, double leHenries);

// The series notch for the driver's resonance (its Le is not used): R, L and C, then the driver
// without its inductance, without and with the notch; the table takes in fs. Values whose parts
// or impedances overflow are an error.
platform::Result<std::string> notchReport(const network::ThieleSmall& driver);

}  // namespace designer
