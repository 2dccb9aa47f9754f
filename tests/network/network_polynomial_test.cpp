#include "network/network_polynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>

#include "tests/network/ladder.h"

namespace network {
namespace {

using testing::Complex;

// Sum of |c_i| w^i: what the float evaluation of P(jw) rounds against.
double absoluteSum(const std::array<float, 11>& c, int degree, double w) {
  double sum = 0;
  for (int i = 0; i <= degree; ++i) sum += std::fabs(double(c[i])) * std::pow(w, i);
  return sum;
}

Complex exactPolynomial(const std::array<float, 11>& c, int degree, double w) {
  Complex sum = 0;
  for (int i = degree; i >= 0; --i) sum = sum * Complex(0, w) + double(c[i]);
  return sum;
}

TEST(NetworkPolynomial, MatchesLadderForRandomComponents) {
  // Float rounding of A(jw) and B(jw) is relative to the sum of the magnitudes of their terms,
  // not to the value: near a resonance the terms cancel. The tolerance is therefore
  // 64 float epsilons times that condition number (plus 1 for the final divisions), relative to
  // |H|, with a floor of 1E-9 (-180 dB) for values deep in the stop band.
  constexpr double eps = std::numeric_limits<float>::epsilon();
  std::mt19937 rng(1234);
  double worstRatio = 0;
  int failures = 0;  // every one counted, the first few shown
  for (int choice = 1; choice <= 13; ++choice) {
    for (int set = 0; set < 300; ++set) {
      const Components k = testing::randomComponents(choice, rng);
      NetworkPolynomial p;
      buildNetworkPolynomial(choice, k, p);
      for (double f = 10; f <= 100000 * 1.0001; f *= std::pow(10.0, 1.0 / 20)) {
        const float w = 6.28318f * float(f);
        const Complex expected = testing::ladderResponse(choice, k, w);
        const Complex actual = testing::programResponse(p, w);
        const double condition =
            1 +
            absoluteSum(p.numeratorCoeffs, p.numeratorDegree, w) /
                std::abs(exactPolynomial(p.numeratorCoeffs, p.numeratorDegree, w)) +
            absoluteSum(p.denominatorCoeffs, p.denominatorDegree, w) /
                std::abs(exactPolynomial(p.denominatorCoeffs, p.denominatorDegree, w));
        const double error = std::abs(actual - expected);
        const double allowed = 64 * eps * condition * std::abs(expected) + 1E-9;
        worstRatio = std::max(worstRatio, (error - 1E-9) / (eps * condition * std::abs(expected)));
        if (error > allowed && ++failures <= 10)
          ADD_FAILURE() << "choice " << choice << " set " << set << " f " << f << " expected "
                        << expected << " actual " << actual << " condition " << condition
                        << ": error " << error << " above " << allowed;
      }
    }
  }
  EXPECT_EQ(failures, 0) << "points beyond the tolerance";
  std::printf("worst error: %.2f epsilons times the condition number\n", worstRatio);
}

TEST(NetworkPolynomial, ChoiceTable) {
  struct Case {
    int choice, components, aDegree, bDegree, sPower;
    const char* listText;
  };
  // Counts and degrees read off each ladder of ladder.h (components with the load k0; one degree
  // of B per reactive element, of s^n per series capacitor or shunt inductor); the names are
  // the network list's texts.
  const Case cases[] = {
      {0, 0, 0, 0, 0, "None"},    {1, 4, 2, 2, 0, "Notch"},   {2, 2, 0, 1, 0, "1st LP"},
      {3, 2, 0, 1, 1, "1st HP"},  {4, 3, 0, 2, 1, "1st BP"},  {5, 3, 0, 2, 0, "2nd LP"},
      {6, 3, 0, 2, 2, "2nd HP"},  {7, 5, 0, 4, 2, "2nd BP"},  {8, 4, 0, 3, 0, "3rd LP"},
      {9, 4, 0, 3, 3, "3rd HP"},  {10, 7, 0, 6, 3, "3rd BP"}, {11, 5, 0, 4, 0, "4th LP"},
      {12, 5, 0, 4, 4, "4th HP"}, {13, 9, 0, 8, 4, "4th BP"},
  };
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "choice " << c.choice);
    EXPECT_EQ(componentCountOf(c.choice), c.components);
    EXPECT_EQ(choiceListText(c.choice), c.listText);
    NetworkPolynomial p;
    buildNetworkPolynomial(c.choice, testing::randomComponents(c.choice, rng), p);
    EXPECT_EQ(p.numeratorDegree, c.aDegree);
    EXPECT_EQ(p.denominatorDegree, c.bDegree);
    EXPECT_EQ(p.sPower, c.sPower);
    EXPECT_EQ(p.denominatorCoeffs[0], 1.0f);
  }
  for (int unknown : {-1, 14}) {
    EXPECT_EQ(componentCountOf(unknown), 0);
    EXPECT_EQ(choiceListText(unknown), "");
    EXPECT_EQ(choiceName(unknown), "");
  }
}

Components componentsOf(std::initializer_list<float> values) {
  Components k;
  k.fill(0);
  int i = 0;
  for (float v : values) k[i++] = v;
  k[i] = -1;
  return k;
}

TEST(NetworkPolynomial, KnownPoints) {
  struct Case {
    const char* what;
    int choice;
    Components k;
    float w;
    double magnitude;  // |K (jw)^n A/B|
    double phase;      // n pi/2 + angle, radians
  };
  // Each worked out by hand on the circuit: the first-order low-pass (series L, load R) at
  // w = R / L gives 1/sqrt 2 at -45 degrees; the notch's L and C in parallel are open at
  // w = 1 / sqrt(LC) = 3162.28, leaving R = 10 in series with the 8-ohm load: 8 / 18; the
  // band-pass's L and C resonate at 1 / sqrt(LC) = 7071.07 and pass everything.
  const Case cases[] = {
      {"no network", 0, componentsOf({8}), 1234, 1, 0},
      {"no network, low w", 0, componentsOf({8}), 1, 1, 0},
      {"1st LP at its corner", 2, componentsOf({8, 0.001f}), 8000, 1 / std::sqrt(2.0),
       -3.14159265 / 4},
      {"notch at resonance", 1, componentsOf({8, 10, 0.0001f, 0.001f}), 3162.2777f, 8.0 / 18, 0},
      {"1st BP at resonance", 4, componentsOf({8, 10e-6f, 2e-3f}), 7071.0678f, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetworkPolynomial p;
    buildNetworkPolynomial(c.choice, c.k, p);
    const NetworkFactor f = evaluateNetwork(p, c.w);
    const double magnitude = p.gain * std::pow(double(c.w), p.sPower) * f.magnitude;
    const double phase = p.sPower * 1.570795 + f.angle;
    EXPECT_NEAR(magnitude, c.magnitude, 1E-5 * c.magnitude);
    EXPECT_NEAR(phase, c.phase, 1E-4);
  }
}

TEST(NetworkPolynomial, UnknownChoiceLeavesPolynomialAlone) {
  NetworkPolynomial before;
  buildNetworkPolynomial(7, componentsOf({8, 1e-5f, 1e-3f, 2e-3f, 3e-5f}), before);
  for (int choice : {14, 99, -1, -13}) {
    SCOPED_TRACE(choice);
    NetworkPolynomial p = before;
    buildNetworkPolynomial(choice, componentsOf({4, 1, 1, 1, 1, 1, 1, 1, 1}), p);
    EXPECT_EQ(p.gain, before.gain);
    EXPECT_EQ(p.sPower, before.sPower);
    EXPECT_EQ(p.numeratorDegree, before.numeratorDegree);
    EXPECT_EQ(p.numeratorCoeffs, before.numeratorCoeffs);
    EXPECT_EQ(p.denominatorDegree, before.denominatorDegree);
    EXPECT_EQ(p.denominatorCoeffs, before.denominatorCoeffs);
  }
  // A fresh polynomial is all zeros: an unknown choice in a new model gives silence.
  NetworkPolynomial fresh;
  buildNetworkPolynomial(14, componentsOf({8}), fresh);
  const NetworkFactor f = evaluateNetwork(fresh, 1000);
  EXPECT_EQ(f.magnitude, 0);
  EXPECT_EQ(f.angle, 0);
}

// Zero loads, zero components and absurd values: always a finite response, never NaN.
TEST(NetworkPolynomial, DegenerateValuesStayFinite) {
  std::mt19937 rng(99);
  for (int choice = 0; choice <= 13; ++choice) {
    Components shortedLoad = testing::randomComponents(choice, rng);
    shortedLoad[0] = 0;
    Components allZero = componentsOf({0, 0, 0, 0, 0, 0, 0, 0, 0});
    Components huge = componentsOf({1e30f, 1e30f, 1e30f, 1e30f, 1e30f, 1e30f, 1e30f, 1e30f, 1e30f});
    Components negativeZero =
        componentsOf({-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f});
    const struct {
      const char* what;
      const Components& k;
    } cases[] = {{"shorted load", shortedLoad},
                 {"all zero", allZero},
                 {"huge", huge},
                 {"negative zero", negativeZero}};
    for (const auto& c : cases) {
      NetworkPolynomial p;
      buildNetworkPolynomial(choice, c.k, p);
      for (float w : {0.0f, 1.0f, 62.8f, 6283.18f, 628318.0f, 1e9f}) {
        const NetworkFactor f = evaluateNetwork(p, w);
        EXPECT_TRUE(std::isfinite(f.magnitude) && std::isfinite(f.angle))
            << "choice " << choice << " " << c.what << " w " << w;
        EXPECT_GE(f.magnitude, 0) << "choice " << choice << " " << c.what << " w " << w;
        if (&c.k == &shortedLoad && choice != 0 && w > 1) {
          const double h = p.gain * std::pow(double(w), p.sPower) * f.magnitude;
          EXPECT_LT(h, 1e-3) << "a shorted load passes no signal: choice " << choice << " w " << w;
        }
      }
    }
  }
}

}  // namespace
}  // namespace network
