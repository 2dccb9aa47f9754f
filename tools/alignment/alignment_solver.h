// Solves for the three-way APC alignments of orders 3 and 4: the low-pass and high-pass
// coefficients and the band-pass reference gain that make the three sections add up to an
// all-pass at a given ratio of the band frequencies. Double precision throughout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "numtext/result.h"

namespace alignment {

// One alignment table: its file, the filter order and the sign with which the band-pass
// section enters the sum (-1 when the mid driver is connected inverted).
struct TableKind {
  std::string_view fileName;
  int order;
  int midSign;
};

inline constexpr TableKind kInPhaseThirdOrder{"TSGPP.DTA", 3, +1};
inline constexpr TableKind kInvertedThirdOrder{"TSGPN.DTA", 3, -1};
inline constexpr TableKind kFourthOrder{"FSGP.DTA", 4, +1};
inline constexpr TableKind kTableKinds[] = {kInPhaseThirdOrder, kInvertedThirdOrder, kFourthOrder};

// The ratios a table covers: 3.0, 3.5, ... 32.0.
inline constexpr double kFirstRatio = 3.0;
inline constexpr double kRatioStep = 0.5;
inline constexpr int kRowCount = 59;

// One row. Order 3 uses a, b and g; order 4 also c. The low-pass section is
// 1 / (1 + b x + a x^2 + x^3) or 1 / (1 + c x + b x^2 + a x^3 + x^4) with x = s / wL.
struct AlignmentRow {
  double ratio = 0;
  double a = 0;
  double b = 0;
  double c = 0;
  double g = 0;
};

// The numerator and denominator of low-pass + high-pass + midSign * band-pass / G, in
// p = s / w0 (w0 the band centre), coefficients of p^0 upwards.
struct SumPolynomials {
  std::vector<double> numerator;
  std::vector<double> denominator;
};
SumPolynomials sumPolynomials(const TableKind& kind, const AlignmentRow& row);

// Coefficients of w^0, w^2, w^4 ... of |P(jw)|^2.
std::vector<double> squaredMagnitudeCoefficients(const std::vector<double>& p);

// The conditions of an all-pass: the coefficients of t = w^2, t^1 .. t^order, of
// |N(jw)|^2 - |D(jw)|^2, each divided by the size of the terms that make it up (so that 1E-15
// means equal to rounding). The remaining coefficients vanish by the symmetry of the sections.
std::vector<double> allPassResidual(const TableKind& kind, const AlignmentRow& row);

// The two-way alignment of the order, which the three-way alignment approaches as the ratio
// grows, with g = ratio^(order/2), the band-pass gain it then approaches.
AlignmentRow largeRatioLimit(const TableKind& kind, double ratio);

// Newton's method on allPassResidual from `start` (its ratio is the one solved for).
numtext::Result<AlignmentRow> solveAlignment(const TableKind& kind, const AlignmentRow& start);

// Every row of a table, ascending ratio, continued from the two-way alignment at a large ratio
// down to the first ratio.
numtext::Result<std::vector<AlignmentRow>> solveTable(const TableKind& kind);

// The values a row holds in a file, in order: ratio, a, b, (c,) g.
std::vector<double> rowValues(const TableKind& kind, const AlignmentRow& row);
// The inverse: a row from those values.
AlignmentRow rowFromValues(const TableKind& kind, const std::vector<double>& values);

// The row as the designer holds it: every value rounded to a 32-bit float.
AlignmentRow roundedToFloat(const TableKind& kind, const AlignmentRow& row);

// The file text: one row a line in the number text form, values at the 14-character print
// zones, CR LF line ends.
std::string tableText(const TableKind& kind, const std::vector<AlignmentRow>& rows);

// Reads a table's text with the item rules; every value must be present.
numtext::Result<std::vector<AlignmentRow>> parseTable(const TableKind& kind, std::string_view text);

}  // namespace alignment
