#include "tools/alignment/alignment_solver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "numtext/number_text.h"

namespace alignment {
namespace {

// Coefficients of w^(2m) of |P(jw)|^2 = P(s) P(-s) at s = jw, and beside them the sum of the
// magnitudes of the products that make each one.
void squaredMagnitude(const std::vector<double>& p, std::vector<double>& value,
                      std::vector<double>& size) {
  const int n = static_cast<int>(p.size()) - 1;
  value.assign(n + 1, 0.0);
  size.assign(n + 1, 0.0);
  for (int m = 0; m <= n; ++m) {
    for (int i = std::max(0, 2 * m - n); i <= std::min(n, 2 * m); ++i) {
      const int j = 2 * m - i;
      const double term = p[i] * p[j];
      value[m] += (j % 2 == 0 ? term : -term);
      size[m] += std::fabs(term);
    }
    if (m % 2 == 1) value[m] = -value[m];
  }
}

// The unknowns of a row, in the order Newton's method sees them.
std::vector<double> unknowns(const TableKind& kind, const AlignmentRow& row) {
  if (kind.order == 3) return {row.a, row.b, row.g};
  return {row.a, row.b, row.c, row.g};
}

AlignmentRow withUnknowns(const TableKind& kind, double ratio, const std::vector<double>& u) {
  AlignmentRow row;
  row.ratio = ratio;
  row.a = u[0];
  row.b = u[1];
  if (kind.order == 3) {
    row.g = u[2];
  } else {
    row.c = u[2];
    row.g = u[3];
  }
  return row;
}

// The coefficients t^1 .. t^order of |N(jw)|^2 - |D(jw)|^2 as they are, and the size of the
// terms that make up each one.
std::vector<double> allPassDifference(const TableKind& kind, const AlignmentRow& row,
                                      std::vector<double>& size) {
  const SumPolynomials sum = sumPolynomials(kind, row);
  std::vector<double> n, nSize, d, dSize;
  squaredMagnitude(sum.numerator, n, nSize);
  squaredMagnitude(sum.denominator, d, dSize);
  std::vector<double> difference;
  size.clear();
  for (int m = 1; m <= kind.order; ++m) {
    difference.push_back(n[m] - d[m]);
    size.push_back(nSize[m] + dSize[m]);
  }
  return difference;
}

// Solves J x = f in place by Gaussian elimination with partial pivoting; false when singular.
bool solveLinear(std::vector<std::vector<double>> j, std::vector<double>& f) {
  const std::size_t n = f.size();
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < n; ++r)
      if (std::fabs(j[r][col]) > std::fabs(j[pivot][col])) pivot = r;
    if (j[pivot][col] == 0) return false;
    std::swap(j[pivot], j[col]);
    std::swap(f[pivot], f[col]);
    for (std::size_t r = col + 1; r < n; ++r) {
      const double factor = j[r][col] / j[col][col];
      for (std::size_t k = col; k < n; ++k) j[r][k] -= factor * j[col][k];
      f[r] -= factor * f[col];
    }
  }
  for (std::size_t col = n; col-- > 0;) {
    for (std::size_t k = col + 1; k < n; ++k) f[col] -= j[col][k] * f[k];
    f[col] /= j[col][col];
  }
  return true;
}

std::string ratioText(double ratio) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", ratio);
  return buf;
}

}  // namespace

SumPolynomials sumPolynomials(const TableKind& kind, const AlignmentRow& row) {
  const double r = row.ratio;
  const double q = std::sqrt(r);
  const double a = row.a, b = row.b, c = row.c, g = row.g;
  const double s = kind.midSign;
  // With p = s / w0: x = q p and y = q / p. The high-pass over the low-pass denominator
  // normalised to a constant term of 1 gives the first half of the numerator; the low-pass
  // over that denominator the mirrored second half; the band-pass / G adds g p^order.
  if (kind.order == 3) {
    const double ka = b * q + a / q;
    const double b0 = a * r + a * b + b / r;
    const double d = q * r + a * a * q + b * b / q + 1 / (r * q);
    return {{1, a / q, b / r, 2 / (r * q) + s * g, b / r, a / q, 1}, {1, ka, b0, d, b0, ka, 1}};
  }
  const double ka = c * q + a / q;
  const double b0 = b * r + a * c + b / r;
  const double d = a * q * r + a * b * q + b * c / q + c / (r * q);
  const double kb = r * r + a * a * r + b * b + c * c / r + 1 / (r * r);
  const double c3 = c / (r * q);
  return {{1, a / q, b / r, c3, 2 / (r * r) + s * g, c3, b / r, a / q, 1},
          {1, ka, b0, d, kb, d, b0, ka, 1}};
}

std::vector<double> squaredMagnitudeCoefficients(const std::vector<double>& p) {
  std::vector<double> value, size;
  squaredMagnitude(p, value, size);
  return value;
}

std::vector<double> allPassResidual(const TableKind& kind, const AlignmentRow& row) {
  std::vector<double> size;
  std::vector<double> residual = allPassDifference(kind, row, size);
  for (std::size_t m = 0; m < residual.size(); ++m) residual[m] /= size[m];
  return residual;
}

AlignmentRow largeRatioLimit(const TableKind& kind, double ratio) {
  AlignmentRow row;
  row.ratio = ratio;
  if (kind.order == 3) {
    row.a = 2;
    row.b = 2;
  } else {
    row.a = 2 * std::sqrt(2.0);
    row.b = 4;
    row.c = row.a;
  }
  row.g = std::pow(ratio, kind.order / 2.0);
  return row;
}

numtext::Result<AlignmentRow> solveAlignment(const TableKind& kind, const AlignmentRow& start) {
  std::vector<double> u = unknowns(kind, start);
  const std::size_t n = u.size();
  for (int iteration = 0; iteration < 60; ++iteration) {
    // Newton's method on the plain polynomial differences: scaled by the size of their terms they
    // would flatten out far from the solution. Central differences give the Jacobian of a
    // polynomial to about ten digits, which keeps the convergence all but quadratic.
    std::vector<double> sizes;
    std::vector<double> f = allPassDifference(kind, withUnknowns(kind, start.ratio, u), sizes);
    std::vector<std::vector<double>> jacobian(n, std::vector<double>(n));
    for (std::size_t k = 0; k < n; ++k) {
      const double h = 1e-6 * std::max(1.0, std::fabs(u[k]));
      std::vector<double> up = u, down = u;
      up[k] += h;
      down[k] -= h;
      const auto fUp = allPassDifference(kind, withUnknowns(kind, start.ratio, up), sizes);
      const auto fDown = allPassDifference(kind, withUnknowns(kind, start.ratio, down), sizes);
      for (std::size_t i = 0; i < n; ++i) jacobian[i][k] = (fUp[i] - fDown[i]) / (2 * h);
    }
    if (!solveLinear(jacobian, f))
      return numtext::failure(std::string(kind.fileName) + ", ratio " + ratioText(start.ratio) +
                              ": singular system");
    double step = 0;
    for (std::size_t k = 0; k < n; ++k) {
      u[k] -= f[k];
      if (!std::isfinite(u[k]))
        return numtext::failure(std::string(kind.fileName) + ", ratio " + ratioText(start.ratio) +
                                ": diverged");
      step = std::max(step, std::fabs(f[k]) / std::max(1.0, std::fabs(u[k])));
    }
    if (step < 1e-14) {
      const AlignmentRow row = withUnknowns(kind, start.ratio, u);
      double worst = 0;
      for (double value : allPassResidual(kind, row)) worst = std::max(worst, std::fabs(value));
      if (worst > 1e-12)
        return numtext::failure(std::string(kind.fileName) + ", ratio " + ratioText(start.ratio) +
                                ": stalled off the solution");
      return row;
    }
  }
  return numtext::failure(std::string(kind.fileName) + ", ratio " + ratioText(start.ratio) +
                          ": no convergence");
}

numtext::Result<std::vector<AlignmentRow>> solveTable(const TableKind& kind) {
  const double lastRatio = kFirstRatio + kRatioStep * (kRowCount - 1);
  // Far above the table the two-way alignment is an excellent start; from there the path runs
  // down in small steps, each solution the start of the next.
  double ratio = 64 * lastRatio;
  auto current = solveAlignment(kind, largeRatioLimit(kind, ratio));
  if (!current) return numtext::failure(current.error());
  while (ratio > lastRatio) {
    ratio = std::max(lastRatio, ratio / 1.25);
    AlignmentRow start = current.value();
    start.ratio = ratio;
    current = solveAlignment(kind, start);
    if (!current) return numtext::failure(current.error());
  }
  std::vector<AlignmentRow> rows(kRowCount);
  rows[kRowCount - 1] = current.value();
  constexpr int kSubsteps = 10;
  for (int index = kRowCount - 2; index >= 0; --index) {
    const double from = kFirstRatio + kRatioStep * (index + 1);
    for (int sub = 1; sub <= kSubsteps; ++sub) {
      AlignmentRow start = current.value();
      start.ratio = from - kRatioStep * sub / kSubsteps;
      current = solveAlignment(kind, start);
      if (!current) return numtext::failure(current.error());
    }
    current.value().ratio = kFirstRatio + kRatioStep * index;  // exact, not summed steps
    rows[index] = current.value();
  }
  return rows;
}

std::vector<double> rowValues(const TableKind& kind, const AlignmentRow& row) {
  if (kind.order == 3) return {row.ratio, row.a, row.b, row.g};
  return {row.ratio, row.a, row.b, row.c, row.g};
}

AlignmentRow rowFromValues(const TableKind& kind, const std::vector<double>& values) {
  return withUnknowns(kind, values[0], std::vector<double>(values.begin() + 1, values.end()));
}

AlignmentRow roundedToFloat(const TableKind& kind, const AlignmentRow& row) {
  std::vector<double> values = rowValues(kind, row);
  for (double& value : values) value = static_cast<float>(value);
  return rowFromValues(kind, values);
}

std::string tableText(const TableKind& kind, const std::vector<AlignmentRow>& rows) {
  std::string text;
  for (const AlignmentRow& row : rows) {
    std::string line;
    for (double value : rowValues(kind, row))
      numtext::appendZoned(line, numtext::formatNumber(static_cast<float>(value)));
    text += line + "\r\n";
  }
  return text;
}

numtext::Result<std::vector<AlignmentRow>> parseTable(const TableKind& kind,
                                                      std::string_view text) {
  numtext::ItemReader reader(text);
  std::vector<AlignmentRow> rows;
  const std::size_t perRow = kind.order + 1;  // ratio, the coefficients, g
  while (!reader.atEnd()) {
    std::vector<double> values;
    while (values.size() < perRow) {
      auto number = reader.readNumber();
      if (!number)
        return numtext::failure(std::string(kind.fileName) + ", row " +
                                std::to_string(rows.size() + 1) + ": " + number.error());
      values.push_back(number.value());
    }
    rows.push_back(rowFromValues(kind, values));
  }
  return rows;
}

}  // namespace alignment
