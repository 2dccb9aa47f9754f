#include "modeler/engine/minimum_phase.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>

namespace modeler {
namespace {

// The minimum phase is the Hilbert transform of the log magnitude. Written on the log-frequency
// axis u = ln f (Bode's gain-phase relation) it is a convolution of the level's slope with the
// even kernel K(x) = ln coth(|x| / 2):
//   phase(u0) = 1/pi * integral of dA/du (u) K(u - u0) du,   A the level in nepers.
// On a uniform grid in u a level linear between nodes has a slope constant in each cell, so the
// integral is a sum of the slopes times the kernel's integral over each cell: a discrete
// convolution, done through FFTW. The tails beyond the data, where the level goes on with its
// end slopes, add the kernel's integral from there to infinity, in closed form.

constexpr double kPi = std::numbers::pi;
constexpr double kKernelTotal = kPi * kPi / 4;  // integral of K from 0 to infinity
constexpr double kNodesPerOctave = 192;
constexpr int kMaxNodes = 1 << 16;

// G(x), the integral of K from 0 to x >= 0.
double kernelIntegral(double x) {
  if (!(x > 0)) return 0;
  if (x >= 1) {
    // K(t) = 2 (e^-t + e^-3t / 3 + e^-5t / 5 + ...), so G(inf) - G(x) = 2 sum e^-kx / k^2 over
    // odd k.
    double tail = 0;
    for (int k = 1; k < 200; k += 2) {
      const double term = std::exp(-k * x) / (double(k) * k);
      tail += term;
      if (term < 1E-19) break;
    }
    return kKernelTotal - 2 * tail;
  }
  // K(t) = -ln(t/2) + ln((t/2) coth(t/2)): the logarithm integrates in closed form, the rest is
  // smooth and taken by 8-point Gauss-Legendre.
  static constexpr double kNodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                       0.9602898564975363};
  static constexpr double kWeights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                         0.1012285362903763};
  double smooth = 0;
  for (int i = 0; i < 4; ++i) {
    for (double side : {-1.0, 1.0}) {
      const double y = x / 4 * (1 + side * kNodes[i]);  // t / 2
      smooth += kWeights[i] * std::log(y / std::tanh(y));
    }
  }
  return x - x * std::log(x / 2) + smooth * x / 2;
}

// G of either sign: K is even, so its integral from 0 is odd.
double oddKernelIntegral(double x) {
  return x < 0 ? -kernelIntegral(-x) : kernelIntegral(x);
}

// The least-squares slope of a(u) over the points within a third of an octave of one end (at
// least the two end points).
double endSlope(const std::vector<double>& u, const std::vector<double>& a, bool low) {
  const std::size_t n = u.size();
  const double reach = std::numbers::ln2 / 3;
  std::size_t count = 2;
  while (count < n && std::fabs(u[low ? count : n - 1 - count] - u[low ? 0 : n - 1]) <= reach)
    ++count;
  const std::size_t first = low ? 0 : n - count;
  double mu = 0, ma = 0;
  for (std::size_t i = first; i < first + count; ++i) mu += u[i], ma += a[i];
  mu /= count, ma /= count;
  double suu = 0, sua = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    suu += (u[i] - mu) * (u[i] - mu);
    sua += (u[i] - mu) * (a[i] - ma);
  }
  return suu > 0 ? sua / suu : 0;
}

struct FftwFree {
  void operator()(void* p) const { fftw_free(p); }
};
using RealBuffer = std::unique_ptr<double[], FftwFree>;
using ComplexBuffer = std::unique_ptr<fftw_complex[], FftwFree>;

// c[i] = sum over j of s[j] v[i - j] for i < outputs, with v given as a function of i - j from
// -(s.size() - 1) to outputs - 1.
template <typename Kernel>
std::vector<double> convolve(const std::vector<double>& s, std::size_t outputs, Kernel v) {
  const std::size_t m = s.size();
  std::size_t size = 1;
  while (size < outputs + m - 1) size *= 2;
  const std::size_t spectrum = size / 2 + 1;
  RealBuffer a(fftw_alloc_real(size)), b(fftw_alloc_real(size));
  ComplexBuffer fa(fftw_alloc_complex(spectrum)), fb(fftw_alloc_complex(spectrum));
  std::fill(a.get(), a.get() + size, 0.0);
  std::fill(b.get(), b.get() + size, 0.0);
  std::copy(s.begin(), s.end(), a.get());
  const auto lowest = -static_cast<std::ptrdiff_t>(m) + 1;
  for (std::ptrdiff_t k = lowest; k < static_cast<std::ptrdiff_t>(outputs); ++k)
    b[(k + static_cast<std::ptrdiff_t>(size)) % static_cast<std::ptrdiff_t>(size)] = v(k);
  const int n = static_cast<int>(size);
  fftw_plan forwardA = fftw_plan_dft_r2c_1d(n, a.get(), fa.get(), FFTW_ESTIMATE);
  fftw_plan forwardB = fftw_plan_dft_r2c_1d(n, b.get(), fb.get(), FFTW_ESTIMATE);
  fftw_execute(forwardA);
  fftw_execute(forwardB);
  for (std::size_t i = 0; i < spectrum; ++i) {
    const std::complex<double> x(fa[i][0], fa[i][1]), y(fb[i][0], fb[i][1]);
    const std::complex<double> z = x * y;
    fa[i][0] = z.real();
    fa[i][1] = z.imag();
  }
  fftw_plan backward = fftw_plan_dft_c2r_1d(n, fa.get(), a.get(), FFTW_ESTIMATE);
  fftw_execute(backward);
  fftw_destroy_plan(forwardA);
  fftw_destroy_plan(forwardB);
  fftw_destroy_plan(backward);
  std::vector<double> c(outputs);
  for (std::size_t i = 0; i < outputs; ++i) c[i] = a[i] / double(size);
  return c;
}

}  // namespace

std::vector<double> minimumPhase(std::span<const double> frequencyHz,
                                 std::span<const double> levelDb) {
  const std::size_t points = std::min(frequencyHz.size(), levelDb.size());
  std::vector<double> phase(points, 0.0);
  if (points < 2) return phase;
  std::vector<double> u(points), a(points);
  for (std::size_t i = 0; i < points; ++i) {
    u[i] = std::log(frequencyHz[i]);
    a[i] = levelDb[i] * std::numbers::ln10 / 20;
  }
  const double width = u.back() - u.front();
  if (!(width > 0) || !std::isfinite(width)) return phase;

  const std::size_t nodes = static_cast<std::size_t>(std::clamp(
      std::ceil(width / (std::numbers::ln2 / kNodesPerOctave)) + 1, 2.0, double(kMaxNodes)));
  const double h = width / double(nodes - 1);
  std::vector<double> level(nodes);
  std::size_t segment = 0;
  for (std::size_t i = 0; i < nodes; ++i) {
    const double x = i + 1 == nodes ? u.back() : u.front() + double(i) * h;
    while (segment + 2 < points && u[segment + 1] < x) ++segment;
    const double t = (x - u[segment]) / (u[segment + 1] - u[segment]);
    level[i] = a[segment] + std::clamp(t, 0.0, 1.0) * (a[segment + 1] - a[segment]);
  }
  std::vector<double> slope(nodes - 1);
  for (std::size_t j = 0; j + 1 < nodes; ++j) slope[j] = (level[j + 1] - level[j]) / h;

  // Cell j reaches from u_j to u_j+1; seen from node i its kernel integral is
  // G((j - i + 1) h) - G((j - i) h), a function of k = i - j.
  const std::vector<double> inside = convolve(slope, nodes, [h](std::ptrdiff_t k) {
    return oddKernelIntegral(double(1 - k) * h) - oddKernelIntegral(double(-k) * h);
  });
  // Far from its band a system's level falls by whole orders, 6.02 dB per octave (1 neper per
  // unit of u) each; the slope at the data's end is still on its way there. Taking the whole
  // order for the tail halved the error of a high-pass measured from a third of its corner.
  const double lowSlope = std::round(endSlope(u, a, true));
  const double highSlope = std::round(endSlope(u, a, false));
  std::vector<double> nodePhase(nodes);
  for (std::size_t i = 0; i < nodes; ++i) {
    const double below = kKernelTotal - kernelIntegral(double(i) * h);
    const double above = kKernelTotal - kernelIntegral(double(nodes - 1 - i) * h);
    nodePhase[i] = (inside[i] + lowSlope * below + highSlope * above) / kPi;
  }

  for (std::size_t p = 0; p < points; ++p) {
    const double position = std::clamp((u[p] - u.front()) / h, 0.0, double(nodes - 1));
    const std::size_t i = std::min(static_cast<std::size_t>(position), nodes - 2);
    const double t = position - double(i);
    const double value = nodePhase[i] + t * (nodePhase[i + 1] - nodePhase[i]);
    // Levels beyond any driver (hundreds of dB in a few hertz) overflow: no phase then.
    phase[p] = std::isfinite(value) ? value : 0;
  }
  return phase;
}

}  // namespace modeler
