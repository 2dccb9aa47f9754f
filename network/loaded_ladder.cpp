#include "network/loaded_ladder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "network/ladder_elements.h"

namespace network {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// An element as whichever of its impedance and admittance is finite: an inductor or resistor by
// its impedance, a capacitor by its admittance, so that a zero part is a short or an open
// without a division by zero.
struct Immittance {
  bool isImpedance = true;
  ComplexValue value;
};

Immittance immittanceOf(ElementKind kind, double value, double coilResistance, double w) {
  switch (kind) {
    case ElementKind::kResistor:
      return {true, value};
    case ElementKind::kInductor:
      return {true, ComplexValue(coilResistance, w * value)};
    case ElementKind::kCapacitor:
      return {false, ComplexValue(0, w * value)};
    default:
      return {true, 0};
  }
}

// The notch's R, C and L (with its wire's resistance rl) in parallel: an admittance, or a short
// where R or the coil's impedance is zero.
Immittance parallelGroup(double r, double c, double l, double rl, double w) {
  if (rl == 0) {
    if (r == 0 || w * l == 0) return {true, 0};
    return {false, ComplexValue(1 / r, w * c - 1 / (w * l))};
  }
  if (r == 0) return {true, 0};
  return {false, ComplexValue(1 / r, w * c) + 1.0 / ComplexValue(rl, w * l)};
}

// The state walking from the load towards the source, in homogeneous form: the load's voltage,
// the voltage at the current node and the current into the part already walked, all three
// scaled alike at will. Only their ratios are answers.
struct Walk {
  ComplexValue loadVoltage, voltage, current;

  void series(const Immittance& e) {
    if (e.isImpedance) {
      voltage += current * e.value;
    } else {  // V + I / y, everything times y
      loadVoltage *= e.value;
      voltage = voltage * e.value + current;
      current *= e.value;
    }
    rescale();
  }
  void shunt(const Immittance& e) {
    if (!e.isImpedance) {
      current += voltage * e.value;
    } else {  // I + V / z, everything times z
      loadVoltage *= e.value;
      current = current * e.value + voltage;
      voltage *= e.value;
    }
    rescale();
  }
  // A ladder of many reactive parts grows as w^8 in its stop band: kept near 1.
  void rescale() {
    double size = 0;
    for (const ComplexValue& x : {loadVoltage, voltage, current})
      size = std::max({size, std::fabs(x.real()), std::fabs(x.imag())});
    if (size > 0 && std::isfinite(size)) {
      loadVoltage /= size;
      voltage /= size;
      current /= size;
    }
  }
};

}  // namespace

LadderSolution solveLadder(int choice, const Components& k, const CoilResistances& coil,
                           ComplexValue load, double w) {
  if (!isKnownChoice(choice)) return {0, kInfinity};
  if (choice == crossover::kNone) return {1, load};
  Walk walk;
  if (std::isfinite(load.real()) && std::isfinite(load.imag()))
    walk = {load, load, 1};
  else
    walk = {1, 1, 0};  // an open load
  const int count = componentCountOf(choice);
  for (int i = 1; i < count; ++i) {
    const Element e = elementOf(choice, i);
    if (e.placement == Placement::kParallelGroup) {
      // k1, k2, k3: R, C and L of the one group; it lies in series.
      walk.series(parallelGroup(k[1], k[2], k[3], coil[3], w));
      i += 2;
    } else if (e.placement == Placement::kSeries) {
      walk.series(immittanceOf(e.kind, k[i], coil[i], w));
    } else if (e.placement == Placement::kShunt) {
      walk.shunt(immittanceOf(e.kind, k[i], coil[i], w));
    }
  }
  LadderSolution solution;
  if (walk.voltage == ComplexValue(0))
    solution.transfer = walk.loadVoltage == ComplexValue(0) ? 0 : kInfinity;
  else
    solution.transfer = walk.loadVoltage / walk.voltage;
  solution.inputImpedance =
      walk.current == ComplexValue(0) ? ComplexValue(kInfinity) : walk.voltage / walk.current;
  return solution;
}

LadderSolution solveLadder(int choice, const Components& k, ComplexValue load, double w) {
  return solveLadder(choice, k, CoilResistances{}, load, w);
}

LadderSolution solveLadder(int choice, const Components& k, double w) {
  return solveLadder(choice, k, ComplexValue(k[0]), w);
}

}  // namespace network
