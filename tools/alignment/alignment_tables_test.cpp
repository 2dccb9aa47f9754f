/*
 * Holds the alignment solver, the ladder model and the table files under share against one
 * another. The files are read as raw bytes, compared with freshly solved tables, then parsed into
 * rows and built into ladders whose summed response must stay flat. A third calculation evaluates
 * the section formulas directly, and both the solver's polynomials and the ladders must match it.
 * Most checks record a failure and move on, so that one run reports on the remaining tables too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/alignment/alignment_solver.h"
#include "tools/alignment/three_way_sections.h"

namespace alignment {
namespace {

using Complex = std::complex<double>;

// Binary mode keeps the CR LF line ends, which the tests compare byte for byte. A file that cannot
// be opened gives an empty string.
std::string shippedText(const TableKind& kind) {
  std::ifstream in(std::string(ZENTRA_SOURCE_DIR) + "/share/" + std::string(kind.fileName),
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A parse failure is recorded with EXPECT because ASSERT cannot be used in a function that returns
// a value; the caller then gets an empty vector.
std::vector<AlignmentRow> shippedRows(const TableKind& kind) {
  auto rows = parseTable(kind, shippedText(kind));
  EXPECT_TRUE(rows.ok()) << (rows.ok() ? "" : rows.error());
  return rows.ok() ? rows.value() : std::vector<AlignmentRow>{};
}

// Horner's rule from the highest coefficient down: {1, 2, 3} at s = 2 gives 3, then 3 * 2 + 2 = 8,
// then 8 * 2 + 1 = 17. An empty polynomial gives 0.
Complex evaluate(const std::vector<double>& p, Complex s) {
  Complex sum = 0;
  for (std::size_t k = p.size(); k-- > 0;) sum = sum * s + p[k];
  return sum;
}

// The sections as the designer's formulas intend them, with x = s / wL and y = wH / s:
// low-pass 1 / DL(x), high-pass 1 / DL'(y), band-pass / G = g p^n over the product of both
// denominators written as polynomials in s with constant term 1 (p = s / w0).
struct IntendedSections {
  Complex lowPass, highPass, bandPassOverG;
};
IntendedSections intendedSections(const TableKind& kind, const AlignmentRow& row, double lowerHz,
                                  double frequencyHz) {
  const double wL = 6.28318 * lowerHz, wH = wL * row.ratio, w0 = wL * std::sqrt(row.ratio);
  const Complex s(0, 6.28318 * frequencyHz);
  const std::vector<double> d = kind.order == 3 ? std::vector<double>{1, row.b, row.a, 1}
                                                : std::vector<double>{1, row.c, row.b, row.a, 1};
  const Complex dl = evaluate(d, s / wL), dh = evaluate(d, wH / s);
  // Multiplying by (s / wH)^n turns the polynomial in wH / s into one in s / wH with constant term
  // 1. For order 3, 1 + b y + a y^2 + y^3 becomes 1 + a / y + b / y^2 + 1 / y^3.
  const Complex dhOverS = dh * std::pow(s / wH, kind.order);
  return {1.0 / dl, 1.0 / dh, row.g * std::pow(s / w0, kind.order) / (dl * dhOverS)};
}

TEST(AlignmentTables, ShippedFilesAreTheGeneratorsOutput) {
  for (const TableKind& kind : kTableKinds) {
    auto rows = solveTable(kind);
    EXPECT_TRUE(rows.ok()) << kind.fileName << ": " << (rows.ok() ? "" : rows.error());
    if (!rows.ok()) continue;
    EXPECT_EQ(tableText(kind, rows.value()), shippedText(kind)) << kind.fileName;
  }
}

// The ratios can be compared with exact equality because multiples of 0.5 in this range have exact
// binary values.
TEST(AlignmentTables, OneRowALineForEveryRatioOfTheRange) {
  for (const TableKind& kind : kTableKinds) {
    SCOPED_TRACE(kind.fileName);
    const std::string text = shippedText(kind);
    const std::vector<AlignmentRow> rows = shippedRows(kind);
    EXPECT_EQ(rows.size(), 59u);
    if (rows.size() != 59u) continue;
    // The ratios 3.0, 3.5, ... 32.0 that the generator writes, one row each.
    for (int i = 0; i < 59; ++i) EXPECT_EQ(rows[i].ratio, 3.0 + 0.5 * i) << "row " << i + 1;
    EXPECT_EQ(rows.back().ratio, 32.0);

    std::istringstream lines(text);
    std::string line;
    int count = 0;
    // getline removes the LF and leaves the CR, so a line with the right ending still has '\r' as
    // its last character.
    while (std::getline(lines, line)) {
      ++count;
      EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line " << count << ": no CR LF";
      // Each value starts at a 14-character print zone: a sign or a blank there, a digit or a
      // point after it.
      for (int k = 0; k < kind.order + 1; ++k) {
        // A row holds order + 1 values, so order 4 has zones starting at 0, 14, 28, 42 and 56.
        const std::size_t at = 14 * k;
        EXPECT_LT(at + 1, line.size()) << "line " << count << " zone " << k;
        if (at + 1 >= line.size()) break;
        EXPECT_TRUE(line[at] == ' ' || line[at] == '-') << "line " << count << " zone " << k;
        // isdigit is undefined for negative values, hence the cast from char.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[at + 1])) || line[at + 1] == '.')
            << "line " << count << " zone " << k;
      }
    }
    EXPECT_EQ(count, 59);
  }
}

TEST(AlignmentTables, EveryShippedRowMakesAnAllPassWithPositiveComponents) {
  for (const TableKind& kind : kTableKinds) {
    for (const AlignmentRow& shipped : shippedRows(kind)) {
      // The designer holds the values as 32-bit floats.
      const AlignmentRow row = roundedToFloat(kind, shipped);
      for (double lowerHz : {20.0, 300.0, 1000.0}) {
        SCOPED_TRACE(std::string(kind.fileName) + ", ratio " + std::to_string(row.ratio) + ", fL " +
                     std::to_string(lowerHz));
        const ThreeWaySections sections = designSections(kind, row, lowerHz, 8);
        EXPECT_EQ(firstNonPositive(sections), "");
        // Ra = (G - 1) RM is a real resistor only when G exceeds 1: with 8 ohms, G = 1.25 gives 2
        // ohms.
        EXPECT_GT(sections.excessGain, 1);
        EXPECT_LT(worstSumDeviationDb(sections, 10, 100000, 100), 0.001);
      }
    }
  }
}

TEST(AlignmentTables, ApproachTheTwoWayAlignmentsAsTheRatioGrows) {
  for (const TableKind& kind : kTableKinds) {
    SCOPED_TRACE(kind.fileName);
    const AlignmentRow last = shippedRows(kind).back();
    const AlignmentRow limit = largeRatioLimit(kind, last.ratio);
    const double near = kind.order == 3 ? 0.05 : 0.005;
    EXPECT_NEAR(last.a, limit.a, near);
    EXPECT_NEAR(last.b, limit.b, near);
    EXPECT_NEAR(last.c, limit.c, near);
    // g is compared as a quotient because its size depends on the order: at ratio 32 the limit is
    // about 181 for order 3 and 1024 for order 4.
    EXPECT_NEAR(last.g / limit.g, 1, 0.001);

    // Far beyond the table the same branch of solutions closes in on the limit.
    AlignmentRow start = last;
    AlignmentRow previous = last;
    bool solved = true;
    for (double ratio : {320.0, 3200.0, 32000.0}) {
      // The factor needs the old ratio, so g is scaled before start.ratio is replaced. Going from
      // 32 to 320 multiplies g by about 31.6 for order 3 and by 100 for order 4, which keeps
      // Newton's starting point near the next solution.
      start.g *= std::pow(ratio / start.ratio, kind.order / 2.0);  // g grows as r^(n/2)
      start.ratio = ratio;
      auto far = solveAlignment(kind, start);
      EXPECT_TRUE(far.ok()) << ratio << ": " << (far.ok() ? "" : far.error());
      if (!far.ok()) {
        solved = false;  // the next start needs this solution
        break;
      }
      const AlignmentRow target = largeRatioLimit(kind, ratio);
      // Each step must land strictly closer to the limit than the one before; previous still holds
      // the last accepted row here.
      EXPECT_LT(std::fabs(far.value().a - target.a), std::fabs(previous.a - target.a)) << ratio;
      EXPECT_LT(std::fabs(far.value().b - target.b), std::fabs(previous.b - target.b)) << ratio;
      start = previous = far.value();
    }
    // The break above leaves only the ratio loop, so the flag is what skips the final comparison
    // for this table.
    if (!solved) continue;
    EXPECT_NEAR(previous.a, largeRatioLimit(kind, 1).a, 0.01);
    EXPECT_NEAR(previous.b, largeRatioLimit(kind, 1).b, 0.01);
    EXPECT_NEAR(previous.c, largeRatioLimit(kind, 1).c, 0.01);
  }
}

// The solver's polynomials, the designer's ladders and the intended section functions are three
// views of one sum; any row shows whether they agree, a solution or not.
TEST(ThreeWaySections, LaddersAndSolverPolynomialsMatchTheIntendedSections) {
  const struct {
    TableKind kind;
    AlignmentRow row;
  } cases[] = {
      {kInPhaseThirdOrder, {3.0, 1.6, 1.8, 0, 5.0}},
      {kInvertedThirdOrder, {10.0, 2.2, 2.1, 0, 30.0}},
      {kInPhaseThirdOrder, {25.5, 1.9, 2.0, 0, 100.0}},
      {kFourthOrder, {3.5, 2.7, 3.9, 2.8, 12.0}},
      {kFourthOrder, {20.0, 2.9, 4.1, 2.7, 350.0}},
  };
  for (const auto& [kind, row] : cases) {
    const double lowerHz = 250;
    const ThreeWaySections sections = designSections(kind, row, lowerHz, 6);
    const SumPolynomials sum = sumPolynomials(kind, row);
    const double w0 = 6.28318 * lowerHz * std::sqrt(row.ratio);
    for (double f : {3.0, 90.0, 250.0, 777.0, 2500.0, 9000.0, 60000.0}) {
      SCOPED_TRACE(std::string(kind.fileName) + ", ratio " + std::to_string(row.ratio) + ", " +
                   std::to_string(f) + " Hz");
      const IntendedSections intended = intendedSections(kind, row, lowerHz, f);
      // The shortened constant has to match the one the ladders are designed with. Full 2 pi would
      // shift w by about 8 parts in 10 million, far more than the 1e-9 allowed below.
      const double w = 6.28318 * f;
      // The tolerance is absolute for responses up to 1 and relative above that, so a wanted 0.001
      // may be off by 1e-9 and a wanted 5 by 5e-9.
      auto near = [](Complex got, Complex want) {
        return std::abs(got - want) <= 1e-9 * std::max(1.0, std::abs(want));
      };
      EXPECT_PRED2(near, ladderResponse(sections.lowPass, w), intended.lowPass);
      EXPECT_PRED2(near, ladderResponse(sections.highPass, w), intended.highPass);
      // The band-pass ladder is designed with the excess gain still in it, so its response is
      // divided by G before it is compared.
      EXPECT_PRED2(near, ladderResponse(sections.bandPass, w) / sections.excessGain,
                   intended.bandPassOverG);
      const Complex want =
          intended.lowPass + intended.highPass + double(kind.midSign) * intended.bandPassOverG;
      EXPECT_PRED2(near, sectionSum(sections, f), want);
      // The solver's polynomials are written in s / w0, so the frequency is normalized to the band
      // centre first.
      const Complex p(0, w / w0);
      EXPECT_PRED2(near, evaluate(sum.numerator, p) / evaluate(sum.denominator, p), want);
    }
  }
}

TEST(ThreeWaySections, SumCheckCatchesAWrongPolarityOrGain) {
  const AlignmentRow inPhase = shippedRows(kInPhaseThirdOrder)[14];  // ratio 10
  ASSERT_EQ(inPhase.ratio, 10.0);
  EXPECT_GT(worstSumDeviationDb(designSections(kInvertedThirdOrder, inPhase, 300, 8), 10, 1e5, 50),
            1.0);
  AlignmentRow offGain = shippedRows(kFourthOrder)[14];
  // g enters the sum through G = E / g, so this raises the mid driver's share by 1 %. Where that
  // share is nearly the whole sum the error is about 20 log10(1.01) = 0.086 dB, well above the
  // limit.
  offGain.g *= 1.01;
  EXPECT_GT(worstSumDeviationDb(designSections(kFourthOrder, offGain, 300, 8), 10, 1e5, 50), 0.01);
}

TEST(AllPassResidual, SquaredMagnitudeOfKnownPolynomials) {
  // Worked by hand: Re^2 + Im^2 of p(jw) multiplied out, as coefficients of w^0, w^2, w^4 ...
  const struct {
    // For {1, 2, 2, 1} the real part is 1 - 2 w^2 and the imaginary part 2 w - w^3; in the sum of
    // their squares the w^2 and w^4 terms cancel and 1 + w^6 remains.
    std::vector<double> p, want;
  } cases[] = {
      {{1, 1}, {1, 1}},              // 1 + w^2
      {{1, 2, 2, 1}, {1, 0, 0, 1}},  // third-order Butterworth: 1 + w^6
      {{1, -1, 1}, {1, -1, 1}},      // 1 - w^2 + w^4
      {{2, 0, 3}, {4, -12, 9}},      // (2 - 3 w^2)^2
      {{1, 1.414, 1}, {1, 1.414 * 1.414 - 2, 1}},
  };
  for (const auto& c : cases) {
    const std::vector<double> got = squaredMagnitudeCoefficients(c.p);
    EXPECT_EQ(got.size(), c.want.size()) << "p[1] " << c.p[1];
    if (got.size() != c.want.size()) continue;
    for (std::size_t m = 0; m < got.size(); ++m)
      EXPECT_NEAR(got[m], c.want[m], 1e-12) << "p[1] " << c.p[1] << ", w^" << 2 * m;
  }
}

TEST(AlignmentTables, ParseNamesTheRowThatFallsShort) {
  // The first row is complete and the second has four of the five values order 4 needs, so the
  // error must count rows from 1 and name the second.
  auto rows = parseTable(kFourthOrder, " 3  2.6  3.8  2.7  9.3\r\n 3.5  2.6  3.8  2.7\r\n");
  ASSERT_FALSE(rows.ok());
  EXPECT_NE(rows.error().find("FSGP.DTA, row 2"), std::string::npos) << rows.error();
  auto bad = parseTable(kInPhaseThirdOrder, " 3, 1.6, x, 5");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("row 1"), std::string::npos) << bad.error();
}

}  // namespace
}  // namespace alignment
