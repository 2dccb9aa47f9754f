// A crossover's networks written as one SPICE circuit: one AC source driving every driver's
// ladder in parallel, each ladder into its driver's load (the resistor k0, or the voice coil's
// Thiele-Small equivalent circuit), and an AC analysis over a frequency range. The ladders are
// those of ladder_elements.h, the same the polynomials and the ladder solver are written from.
//
// What a simulator finds across driver N's load, V(dN_load), is its network's voltage transfer
// (the source is 1 V); the drivers' acoustic responses are not in the circuit, so the summed
// sound is the sum of each V(dN_load) times its driver's own acoustic response. I(Vin_dN) is the
// current into network N, so V(in) / I(Vin_dN) is its input impedance.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "network/driver_impedance.h"
#include "network/network_polynomial.h"

namespace network {

// One driver's network in the circuit. Its nodes are named "<label>_<part>" after the series
// part that feeds them, "<label>_in" at the network's input and "<label>_load" at the driver.
struct NetlistSection {
  std::string label;     // "d1": which driver, the first word of its nodes' names
  std::string heading;   // the comment above the section ("Driver 1: 2nd Order LOWPASS")
  std::string who;       // the driver as a message names it ("driver 1")
  std::string loadNote;  // a comment below the heading on what the load is; none when empty
  int crossoverChoice = 0;
  Components components{};  // SI values; k0 is the load resistor unless `voiceCoil`
  // The parts' names as the program's parts list gives them: partNames[k] for component k,
  // partNames[0] the load resistor ("L12", "Rw"); `nameSuffix` makes them one circuit's ("_d1").
  std::array<std::string, kComponentSlots> partNames{};
  std::string nameSuffix;
  // A resistor between the ladder and the driver (the band-pass's Ra): the ladder's load is then
  // this and the driver in series.
  std::optional<std::string> seriesResistorName;
  float seriesResistorOhms = 0;
  // The voice coil in place of the resistor k0: Re and Le in series with the moving system's
  // Res, Lces and Cmes in parallel (driver_impedance.h); Le 0 leaves the inductor out.
  std::optional<ThieleSmall> voiceCoil;
};

// The analysis: `pointsPerDecade` points in each decade from `startHz` to `stopHz`.
struct AcSweep {
  int pointsPerDecade = 10;
  double startHz = 10;
  double stopHz = 20000;
};

// The points per decade that are at least as dense as a grid whose neighbours stand `ratio`
// apart (7 for the ratio SQR(2), two points per octave).
int pointsPerDecadeOf(double ratio);

// Why `sections` cannot be written as a circuit ("" when they can): an unknown choice, or a part
// that is zero, negative or not a number, which no simulator takes as an element.
std::string netlistRefusal(std::span<const NetlistSection> sections);

// The circuit text: `title` as its first line, the comments in `notes` below it, then the source,
// the sections, the analysis, one .print line per driver and .end. Lines end in "\n".
std::string spiceNetlist(std::string_view title, std::span<const std::string> notes,
                         std::span<const NetlistSection> sections, const AcSweep& sweep);

// The name of the node across driver `section`'s load: "<label>_load", or "in" for a driver
// without network and without voice coil, which sits on the source itself.
std::string loadNodeOf(const NetlistSection& section);

}  // namespace network
