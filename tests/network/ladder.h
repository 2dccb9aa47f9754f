// Reference for the network tests: each crossover choice as its ladder of elements, solved
// directly from the element impedances in double precision.
#pragma once

#include <array>
#include <complex>
#include <random>
#include <vector>

#include "network/network_polynomial.h"

namespace network::testing {

using Complex = std::complex<double>;

enum class Kind { kR, kL, kC, kNotch };  // Notch: R(k1), C(k2) and L(k3) in parallel

struct Element {
  Kind kind;
  int k;        // component index (k1 for the notch group)
  bool series;  // in the signal line; else a shunt to the return line
};

// Elements from the source towards the load; k0 is the load resistor across the output.
inline std::vector<Element> ladderOf(int choice) {
  constexpr bool S = true, P = false;
  using enum Kind;
  switch (choice) {
    case 1:
      return {{kNotch, 1, S}};
    case 2:
      return {{kL, 1, S}};
    case 3:
      return {{kC, 1, S}};
    case 4:
      return {{kL, 2, S}, {kC, 1, S}};
    case 5:
      return {{kL, 2, S}, {kC, 1, P}};
    case 6:
      return {{kC, 2, S}, {kL, 1, P}};
    case 7:
      return {{kC, 4, S}, {kL, 3, P}, {kL, 2, S}, {kC, 1, P}};
    case 8:
      return {{kL, 3, S}, {kC, 2, P}, {kL, 1, S}};
    case 9:
      return {{kC, 3, S}, {kL, 2, P}, {kC, 1, S}};
    case 10:
      return {{kL, 6, S}, {kC, 5, P}, {kL, 4, S}, {kC, 3, S}, {kL, 2, P}, {kC, 1, S}};
    case 11:
      return {{kL, 4, S}, {kC, 3, P}, {kL, 2, S}, {kC, 1, P}};
    case 12:
      return {{kC, 4, S}, {kL, 3, P}, {kC, 2, S}, {kL, 1, P}};
    case 13:
      return {{kC, 8, S}, {kL, 7, P}, {kC, 6, S}, {kL, 5, P},
              {kL, 4, S}, {kC, 3, P}, {kL, 2, S}, {kC, 1, P}};
    default:
      return {};
  }
}

// Impedance of an element at the complex frequency s.
inline Complex impedance(Kind kind, double value, Complex s) {
  switch (kind) {
    case Kind::kR:
      return value;
    case Kind::kL:
      return s * value;
    default:
      return 1.0 / (s * value);
  }
}

// V(load) / V(source) at the complex frequency s: walk from the load (V = 1) back to the source.
inline Complex ladderResponseAt(int choice, const Components& k, Complex s) {
  Complex v = 1, i = 1.0 / double(k[0]);
  const auto ladder = ladderOf(choice);
  for (auto e = ladder.rbegin(); e != ladder.rend(); ++e) {
    Complex z;
    if (e->kind == Kind::kNotch) {
      const Complex y = 1.0 / double(k[1]) + 1.0 / impedance(Kind::kC, k[2], s) +
                        1.0 / impedance(Kind::kL, k[3], s);
      z = 1.0 / y;
    } else {
      z = impedance(e->kind, k[e->k], s);
    }
    if (e->series)
      v += i * z;
    else
      i += v / z;
  }
  return 1.0 / v;
}

// The ladder into k0 with `coil[k]` ohms in series with each inductor k (the notch's too), at
// angular frequency w: V(load) / V(source) and the impedance the source sees.
struct CoilLadder {
  Complex transfer, inputImpedance;
};
inline CoilLadder coilLadderResponse(int choice, const Components& k,
                                     const std::array<double, kComponentSlots>& coil, double w) {
  const Complex s(0, w);
  auto coilAt = [&](int i) { return coil[i] + s * double(k[i]); };
  Complex v = 1, current = 1.0 / double(k[0]);
  const auto ladder = ladderOf(choice);
  for (auto e = ladder.rbegin(); e != ladder.rend(); ++e) {
    Complex z;
    if (e->kind == Kind::kNotch)
      z = 1.0 / (1.0 / double(k[1]) + s * double(k[2]) + 1.0 / coilAt(3));
    else if (e->kind == Kind::kL)
      z = coilAt(e->k);
    else
      z = impedance(e->kind, k[e->k], s);
    if (e->series)
      v += current * z;
    else
      current += v / z;
  }
  return {1.0 / v, v / current};
}

// The same on the frequency axis, at angular frequency w.
inline Complex ladderResponse(int choice, const Components& k, double w) {
  return ladderResponseAt(choice, k, Complex(0, w));
}

// Realistic random values, log-uniform: loads 2..50 ohm, inductors 0.05..20 mH, capacitors
// 0.5..1000 uF, resistors 0.5..50 ohm. The list ends with -1 as the model keeps it.
inline Components randomComponents(int choice, std::mt19937& rng) {
  auto logUniform = [&](double lo, double hi) {
    std::uniform_real_distribution<double> u(std::log(lo), std::log(hi));
    return float(std::exp(u(rng)));
  };
  Components k;
  k.fill(0);
  k[0] = logUniform(2, 50);
  for (const Element& e : ladderOf(choice)) {
    if (e.kind == Kind::kNotch) {
      k[1] = logUniform(0.5, 50);
      k[2] = logUniform(0.5e-6, 1000e-6);
      k[3] = logUniform(0.05e-3, 20e-3);
    } else {
      k[e.k] = e.kind == Kind::kL ? logUniform(0.05e-3, 20e-3) : logUniform(0.5e-6, 1000e-6);
    }
  }
  k[componentCountOf(choice)] = -1;
  return k;
}

// The network's H(jw) = K (jw)^n A/B as the programs form it from evaluateNetwork.
inline Complex programResponse(const NetworkPolynomial& p, float w) {
  const NetworkFactor f = evaluateNetwork(p, w);
  const double magnitude = double(p.gain) * std::pow(double(w), p.sPower) * f.magnitude;
  const double phase = p.sPower * 1.570795 + f.angle;
  return std::polar(magnitude, phase);
}

}  // namespace network::testing
