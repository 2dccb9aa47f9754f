#include "network/loaded_ladder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>

#include "tests/network/ladder.h"

namespace network {
namespace {

using testing::Complex;

constexpr double kFloatEpsilon = std::numeric_limits<float>::epsilon();

Complex polynomialAt(const std::array<float, 11>& c, int degree, double w) {
  Complex sum = 0;
  for (int i = degree; i >= 0; --i) sum = sum * Complex(0, w) + double(c[i]);
  return sum;
}

// Sum of |c_i| w^i over |P(jw)|: how much the float coefficients' rounding can move P(jw).
double conditionOf(const std::array<float, 11>& c, int degree, double w) {
  double sum = 0;
  for (int i = 0; i <= degree; ++i) sum += std::fabs(double(c[i])) * std::pow(w, i);
  return sum / std::abs(polynomialAt(c, degree, w));
}

// Component sets that make a crossover: no boost above 6 dB in the audio band.
Components crossoverComponents(int choice, std::mt19937& rng) {
  for (;;) {
    const Components k = testing::randomComponents(choice, rng);
    double f = 10;
    while (f < 50000 && std::abs(testing::ladderResponse(choice, k, 6.28318 * f)) <= 2) f *= 1.004;
    if (f >= 50000) return k;
  }
}

// Into its resistor k0 the walk is the polynomial H = K (jw)^n A / B built from the same parts.
// The polynomial's coefficients are floats, each a few roundings of products of the parts, so
// the two differ by that rounding times the polynomials' condition: the allowance is 1E-6
// relative plus 4 float epsilons times the condition (which is near 1 in a pass band and large
// only in deep stop bands and beside nulls).
TEST(LoadedLadder, ResistiveLoadIsThePolynomial) {
  std::mt19937 rng(2024);
  int points = 0, failures = 0, beyondFlat = 0;
  for (int choice = 1; choice <= 13; ++choice) {
    for (int set = 0; set < 60; ++set) {
      const Components k = crossoverComponents(choice, rng);
      NetworkPolynomial p;
      buildNetworkPolynomial(choice, k, p);
      for (double f = 10; f <= 40000 * 1.0001; f *= std::pow(10.0, 1.0 / 24)) {
        const double w = 6.28318f * float(f);
        const Complex expected = double(p.gain) * std::pow(Complex(0, w), p.sPower) *
                                 polynomialAt(p.numeratorCoeffs, p.numeratorDegree, w) /
                                 polynomialAt(p.denominatorCoeffs, p.denominatorDegree, w);
        const Complex actual = solveLadder(choice, k, w).transfer;
        const double condition = conditionOf(p.numeratorCoeffs, p.numeratorDegree, w) +
                                 conditionOf(p.denominatorCoeffs, p.denominatorDegree, w);
        const double relative = std::abs(actual - expected) / std::abs(expected);
        ++points;
        if (relative > 1E-6) ++beyondFlat;
        if (relative > 1E-6 + 4 * kFloatEpsilon * condition && ++failures <= 10)
          ADD_FAILURE() << "choice " << choice << " set " << set << " f " << f << ": expected "
                        << expected << " ladder " << actual << ", relative " << relative
                        << " at condition " << condition;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  std::printf("%d points, %d beyond 1E-6 relative (all at a high condition)\n", points, beyondFlat);
}

// The ladder in double against the same ladder written out element by element (tests/network):
// the two are the same arithmetic order apart, so they agree to double rounding.
TEST(LoadedLadder, ResistiveLoadIsTheElementReference) {
  std::mt19937 rng(77);
  for (int choice = 1; choice <= 13; ++choice) {
    for (int set = 0; set < 50; ++set) {
      const Components k = testing::randomComponents(choice, rng);
      for (double f = 10; f <= 100000; f *= 1.5) {
        const double w = 6.28318 * f;
        const Complex expected = testing::ladderResponse(choice, k, w);
        const Complex actual = solveLadder(choice, k, w).transfer;
        EXPECT_LT(std::abs(actual - expected), 1E-9 * std::abs(expected))
            << "choice " << choice << " set " << set << " f " << f;
      }
    }
  }
}

// Two choices solved by hand into a voice coil (Re in series with Le): the 2nd order low-pass
// (series L, then C across the load) and the notch (R, C and L in parallel, in series).
TEST(LoadedLadder, HandSolvedIntoAVoiceCoil) {
  const Components lowpass = [] {
    Components k{};
    k[0] = 6.2f, k[1] = 22e-6f, k[2] = 0.8e-3f, k[3] = -1;
    return k;
  }();
  const Components notch = [] {
    Components k{};
    k[0] = 6.2f, k[1] = 4.7f, k[2] = 33e-6f, k[3] = 0.5e-3f, k[4] = -1;
    return k;
  }();
  for (double f : {20.0, 300.0, 1234.5, 1958.0, 5000.0, 19000.0}) {
    SCOPED_TRACE(f);
    const double w = 6.28318 * f;
    const Complex s(0, w);
    const Complex load = 6.2 + s * 0.35e-3;  // Re 6.2 ohm, Le 0.35 mH

    const Complex capacitor = 1.0 / (s * double(lowpass[1]));
    const Complex acrossLoad = load * capacitor / (load + capacitor);
    const Complex inductor = s * double(lowpass[2]);
    const LadderSolution lp = solveLadder(5, lowpass, load, w);
    EXPECT_LT(std::abs(lp.transfer - acrossLoad / (acrossLoad + inductor)), 1E-12);
    EXPECT_LT(std::abs(lp.inputImpedance - (inductor + acrossLoad)),
              1E-12 * std::abs(inductor + acrossLoad));

    const Complex group =
        1.0 / (1.0 / double(notch[1]) + s * double(notch[2]) + 1.0 / (s * double(notch[3])));
    const LadderSolution n = solveLadder(1, notch, load, w);
    EXPECT_LT(std::abs(n.transfer - load / (load + group)), 1E-12);
    EXPECT_LT(std::abs(n.inputImpedance - (load + group)), 1E-12 * std::abs(load + group));
  }
}

// A network of inductors and capacitors dissipates nothing: the power that goes in (Re 1/Zin for
// a 1 V source) is the power the load takes (|H|^2 Re 1/Zload). This ties the transfer and the
// input impedance together, for every choice but the notch and into any load.
TEST(LoadedLadder, LosslessNetworksDeliverAllThePower) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> phase(-1.4, 1.4);
  for (int choice = 2; choice <= 13; ++choice) {
    for (int set = 0; set < 40; ++set) {
      const Components k = testing::randomComponents(choice, rng);
      for (double f = 15; f <= 40000; f *= 1.7) {
        const double w = 6.28318 * f;
        const Complex load = std::polar(std::exp(phase(rng)) * 8, phase(rng));
        const LadderSolution s = solveLadder(choice, k, load, w);
        const double in = (1.0 / s.inputImpedance).real();
        const double out = std::norm(s.transfer) * (1.0 / load).real();
        EXPECT_NEAR(in, out, 1E-9 * std::abs(1.0 / s.inputImpedance))
            << "choice " << choice << " set " << set << " f " << f << " load " << load;
      }
    }
  }
}

// Parts of zero, loads of zero or open, choice 0 and unknown choices: the circuit they stand
// for, never a NaN (within the float parts' own rounding).
TEST(LoadedLadder, DegenerateCircuits) {
  auto parts = [](std::initializer_list<float> values) {
    Components k{};
    int i = 0;
    for (float v : values) k[i++] = v;
    k[i] = -1;
    return k;
  };
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    int choice;
    Components k;
    Complex load;
    double w;
    Complex transfer, inputImpedance;
  };
  const Case cases[] = {
      {"no network passes the load", 0, parts({8}), Complex(3, 4), 1000, 1, Complex(3, 4)},
      {"unknown choice passes nothing", 14, parts({8, 1}), 8, 1000, 0, inf},
      {"negative choice passes nothing", -1, parts({8, 1}), 8, 1000, 0, inf},
      {"series capacitor of 0 F is open", 3, parts({8, 0}), 8, 1000, 0, inf},
      {"series inductor of 0 H is a wire", 2, parts({8, 0}), 8, 1000, 1, 8},
      {"shunt inductor of 0 H shorts the load", 6, parts({8, 0, 1e-5f}), 8, 1000, 0,
       Complex(0, -100)},
      {"shunt capacitor of 0 F is nothing", 5, parts({8, 0, 1e-3f}), 8, 1000,
       Complex(64, -8) / 65.0, Complex(8, 1)},
      {"notch with a resistor of 0 ohm is a wire", 1, parts({8, 0, 1e-4f, 1e-3f}), 8, 1000, 1, 8},
      {"notch with an inductor of 0 H is a wire", 1, parts({8, 10, 1e-4f, 0}), 8, 1000, 1, 8},
      {"a shorted load takes nothing", 2, parts({8, 1e-3f}), 0, 1000, 0, Complex(0, 1)},
      {"an open load draws nothing", 2, parts({8, 1e-3f}), inf, 1000, 1, inf},
      {"at 0 rad/s a high-pass is open", 9, parts({8, 1e-5f, 1e-3f, 1e-5f}), 8, 0, 0, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LadderSolution s = solveLadder(c.choice, c.k, c.load, c.w);
    EXPECT_LT(std::abs(s.transfer - c.transfer), 1E-6) << s.transfer;
    if (std::isinf(c.inputImpedance.real()))
      EXPECT_TRUE(std::isinf(std::abs(s.inputImpedance))) << s.inputImpedance;
    else
      EXPECT_LT(std::abs(s.inputImpedance - c.inputImpedance), 1E-6 * std::abs(c.inputImpedance))
          << s.inputImpedance;
    EXPECT_FALSE(std::isnan(s.transfer.real()) || std::isnan(s.transfer.imag()));
  }
  // Into k0 when no load is given.
  const Components k = parts({4, 1e-3f});
  const LadderSolution s = solveLadder(2, k, 4000.0);
  EXPECT_LT(std::abs(s.transfer - Complex(0.5, -0.5)), 1E-7);
  EXPECT_LT(std::abs(s.inputImpedance - Complex(4, 4)), 1E-6);
}

// A series coil into a resistor, solved by hand: H = R / (R + Rc + jwL), so that at direct
// current the coil's wire takes 20 log10(R / (R + Rc)) off the level, and at the corner
// w = (R + Rc) / L a further 3 dB.
TEST(LoadedLadder, CoilResistanceOfAFirstOrderLowPass) {
  struct Case {
    double r, l, rc;
  };
  const Case cases[] = {{8, 1.2e-3, 0.35}, {4, 4.7e-3, 1.1}, {6, 0.27e-3, 0.09}, {8, 1e-3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "R " << c.r << " L " << c.l << " Rc " << c.rc);
    Components k{};
    k[0] = static_cast<float>(c.r), k[1] = static_cast<float>(c.l), k[2] = -1;
    CoilResistances coil{};
    coil[1] = c.rc;
    const double r = k[0], l = k[1];  // the float parts as the ladder takes them
    const double dc = 20 * std::log10(std::abs(solveLadder(2, k, coil, r, 1E-6).transfer));
    EXPECT_NEAR(dc, 20 * std::log10(r / (r + c.rc)), 1E-9);
    const double corner = (r + c.rc) / l;
    const LadderSolution atCorner = solveLadder(2, k, coil, r, corner);
    EXPECT_NEAR(20 * std::log10(std::abs(atCorner.transfer)),
                20 * std::log10(r / (r + c.rc)) - 10 * std::log10(2.0), 1E-9);
    EXPECT_LT(std::abs(atCorner.inputImpedance - Complex(r + c.rc, corner * l)), 1E-9 * r);
  }
}

// Every choice with a resistance in series with each of its coils (series, shunt and the
// notch's) against the ladder written out element by element, the coil as Rc + sL.
TEST(LoadedLadder, CoilResistanceAgreesWithTheElementReference) {
  std::mt19937 rng(0x5eed);
  std::uniform_real_distribution<double> ohms(0.1, 3);
  for (int choice = 1; choice <= 13; ++choice) {
    for (int set = 0; set < 30; ++set) {
      const Components k = testing::randomComponents(choice, rng);
      CoilResistances coil{};
      // Resistances on every k, inductor or not: only the coils may take them.
      for (int i = 1; i < componentCountOf(choice); ++i) coil[i] = ohms(rng);
      for (double f = 10; f <= 100000; f *= 1.5) {
        const double w = 6.28318 * f;
        const testing::CoilLadder expected = testing::coilLadderResponse(choice, k, coil, w);
        const LadderSolution actual = solveLadder(choice, k, coil, double(k[0]), w);
        EXPECT_LT(std::abs(actual.transfer - expected.transfer), 1E-9 * std::abs(expected.transfer))
            << "choice " << choice << " set " << set << " f " << f;
        EXPECT_LT(std::abs(actual.inputImpedance - expected.inputImpedance),
                  1E-9 * std::abs(expected.inputImpedance))
            << "choice " << choice << " set " << set << " f " << f;
      }
    }
  }
}

}  // namespace
}  // namespace network
