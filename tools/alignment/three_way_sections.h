// The three sections of an APC three-way design of order 3 or 4 built from an alignment row
// with the designer's own component formulas, in double, and their responses computed from the
// element impedances of the ladders: the independent check that a row does what it should.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "tools/alignment/alignment_solver.h"

namespace alignment {

// A crossover choice's ladder terminated by its load k0; what each k is comes from the
// network's own element table.
struct Ladder {
  int choice = 0;
  std::vector<double> components;  // k0 (the load), k1 .. kn in ohms, henries and farads
};

// V(load) / V(source) at angular frequency w, the ladder driven by an ideal voltage source.
std::complex<double> ladderResponse(const Ladder& ladder, double w);

struct ThreeWaySections {
  Ladder lowPass;           // crossover choice 8 or 11
  Ladder highPass;          // 9 or 12
  Ladder bandPass;          // 10 or 13, designed for the load R' = Ra + RM
  double excessGain = 0;    // G = E / g
  double midImpedance = 0;  // RM
  double absorberOhms = 0;  // Ra = (G - 1) RM
  int midSign = 1;
};

// The design at lowerHz with every driver impedance `ohms`, the excess gain absorbed in Ra.
ThreeWaySections designSections(const TableKind& kind, const AlignmentRow& row, double lowerHz,
                                double ohms);

// Low-pass + high-pass + midSign * (what the mid driver receives: RM / R' of the band-pass).
std::complex<double> sectionSum(const ThreeWaySections& sections, double frequencyHz);

// Every k of the three ladders and Ra above zero; otherwise names the first that is not.
std::string firstNonPositive(const ThreeWaySections& sections);

// The largest |20 log10 |sum|| over a logarithmic sweep, in dB.
double worstSumDeviationDb(const ThreeWaySections& sections, double fromHz, double toHz,
                           int pointsPerDecade);

}  // namespace alignment
