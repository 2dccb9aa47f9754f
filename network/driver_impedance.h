// What a driver's voice coil shows the crossover and the amplifier: its impedance from the
// Thiele-Small parameters, the two networks that make it resistive (the Zobel against the coil's
// inductance, the series notch against the resonance peak), and the figures of an impedance curve
// that say how hard it is to drive. In double precision; frequencies in Hz, all above 0.
#pragma once

#include <complex>
#include <optional>
#include <span>

namespace network {

using Impedance = std::complex<double>;

// The small-signal parameters of a driver on its electrical side.
struct ThieleSmall {
  double reOhms = 0;     // voice coil resistance
  double leHenries = 0;  // voice coil inductance
  double fsHz = 0;       // free-air resonance
  double qms = 0;        // mechanical Q at fs
  double qes = 0;        // electrical Q at fs
};

// The moving system as it appears at the terminals: a resistor, an inductor and a capacitor in
// parallel, in series with the voice coil's Re and Le.
struct MotionalCircuit {
  double resOhms = 0;      // Re Qms / Qes: the peak's height above Re
  double lcesHenries = 0;  // Res / (2 pi fs Qms): the suspension's compliance
  double cmesFarads = 0;   // Qms / (2 pi fs Res): the moving mass
};

MotionalCircuit motionalCircuit(const ThieleSmall& driver);

// Re + j w Le + (Res || j w Lces || 1 / (j w Cmes)).
Impedance driverImpedance(const ThieleSmall& driver, double frequencyHz);

// The series R and C across the terminals whose current makes up for the coil's inductance:
// with R = Re and C = Le / Re^2, (Re + j w Le) in parallel with it is exactly Re.
struct ZobelNetwork {
  double rOhms = 0;
  double cFarads = 0;
};

ZobelNetwork zobelNetwork(double reOhms, double leHenries);

Impedance zobelImpedance(const ZobelNetwork& zobel, double frequencyHz);

// The series R, L and C across the terminals that flattens the resonance peak: the dual of the
// motional circuit, so that Re + the motional circuit in parallel with it is exactly Re.
//   R = Re + Re^2 / Res = Re (1 + Qes / Qms),  L = Re^2 Cmes = Re Qes / (2 pi fs),
//   C = Lces / Re^2 = 1 / (2 pi fs Qes Re).
// Le is not part of it: with a Zobel beside it the coil's inductance is taken care of apart.
struct ResonanceNotch {
  double rOhms = 0;
  double lHenries = 0;
  double cFarads = 0;
};

ResonanceNotch resonanceNotch(const ThieleSmall& driver);

Impedance notchImpedance(const ResonanceNotch& notch, double frequencyHz);

// Two impedances side by side; either one a short circuit shorts the pair.
Impedance inParallel(Impedance a, Impedance b);

struct ImpedancePoint {
  double frequencyHz = 0;
  Impedance ohms;
};

// The resistance that would make a class-B output device dissipate as much at its worst moment
// as the load `z` does, both driven by a sine of any amplitude up to the supply rail.
double equivalentPeakDissipationResistance(Impedance z);

// What the amplifier meets over a curve: the lowest |Z|, the phase angle farthest from zero (with
// its sign), and the lowest equivalent peak dissipation resistance (EPDR), each with the
// frequency where it falls first; figures within a billionth of each other count as equal.
struct ImpedanceSummary {
  double minimumOhms = 0;
  double minimumHz = 0;
  double largestPhaseDegrees = 0;
  double largestPhaseHz = 0;
  double epdrOhms = 0;
  double epdrHz = 0;
};

// Nothing for an empty curve.
std::optional<ImpedanceSummary> summarizeImpedance(std::span<const ImpedancePoint> curve);

}  // namespace network
