// The three-way section formulas of orders 3 and 4 on any number type: the designer computes them
// in float, the alignment tool in double to check its tables against the very same formulas.
// Header-only and free of the designer, so that the tool needs none of the designer's libraries.
// Every expression keeps the designer's order of operations: its float results depend on it.
#pragma once

#include <array>

namespace designer::sections {

// The crossover choices of the low-pass, high-pass and band-pass sections of an order.
struct SectionChoices {
  int lowPass;
  int highPass;
  int bandPass;
};
inline constexpr SectionChoices kOrder3Choices{8, 9, 10};
inline constexpr SectionChoices kOrder4Choices{11, 12, 13};

// The band-pass terms of order 3 from the ratio r = fH / fL, q = SQR(r) and the alignment's
// a and b; e is the band-pass's gain before absorption (G = e / g).
template <typename T>
struct Order3Terms {
  T ka, b0, d, kc, m, e, n;
};

template <typename T>
Order3Terms<T> order3Terms(T r, T q, T a, T b) {
  Order3Terms<T> t;
  t.ka = b * q + a / q;
  t.b0 = a * r + a * b + b / r;
  t.d = q * r + a * a * q + b * b / q + 1 / (r * q);
  t.kc = t.b0 - t.d / t.ka;
  t.m = (1 - 1 / t.kc) * t.ka;
  t.e = t.d - (t.b0 - 1) * t.ka / t.kc;
  t.n = (t.b0 - 1) - t.e / t.m - t.kc * t.m / t.e;
  return t;
}

// k1..k3 of the order-3 low-pass (choice 8) for the load rl, wL = 2 pi fL.
template <typename T>
std::array<T, 3> order3LowPass(T a, T b, T rl, T wL) {
  const T h = b - 1 / a;
  return {rl / (wL * a), a / (h * rl * wL), h * rl / wL};
}

// k1..k3 of the order-3 high-pass (choice 9) for the load rh, wH = 2 pi fH.
template <typename T>
std::array<T, 3> order3HighPass(T a, T b, T rh, T wH) {
  const T h = b - 1 / a;
  return {a / (rh * wH), h * rh / (wH * a), 1 / (h * rh * wH)};
}

// k1..k6 of the order-3 band-pass (choice 10) for its load R', w0 = 2 pi SQR(fL fH).
template <typename T>
std::array<T, 6> order3BandPass(const Order3Terms<T>& t, T load, T w0) {
  return {t.ka / (load * w0), t.kc * load / (w0 * t.ka), t.e / (t.kc * load * w0),
          load / (w0 * t.m),  t.m / (t.n * load * w0),   t.n * load / (w0 * t.e)};
}

// The band-pass terms of order 4 from r, q and the alignment's a, b and c.
template <typename T>
struct Order4Terms {
  T ka, b0, d, kb, kc, m, n, e, u, w, x, y, z;
};

template <typename T>
Order4Terms<T> order4Terms(T r, T q, T a, T b, T c) {
  Order4Terms<T> t;
  t.ka = c * q + a / q;
  t.b0 = b * r + a * c + b / r;
  t.d = a * q * r + a * b * q + b * c / q + c / (r * q);
  t.kb = r * r + a * a * r + b * b + c * c / r + 1 / (r * r);
  t.kc = t.b0 - t.d / t.ka;
  t.m = t.kb - t.d / t.ka;
  t.n = t.d - t.ka * t.m / t.kc;
  t.e = (t.m - t.d * t.kc / t.n) + (t.b0 - 1) * t.ka / t.n;
  t.u = (t.b0 - 1) - t.ka * t.kc / t.n + t.ka / t.n;
  t.w = (t.d - (t.b0 - 1) * t.ka / t.kc) - t.n * t.u / t.e;
  t.x = (t.ka - t.ka / t.kc) - t.n / t.e;
  t.y = t.u - t.w / t.x;
  t.z = t.w - t.x * t.e / t.y;
  return t;
}

// k1..k4 of the order-4 low-pass (choice 11).
template <typename T>
std::array<T, 4> order4LowPass(T a, T b, T c, T rl, T wL) {
  const T h = b - c / a;
  const T v = c - a / h;
  return {1 / (a * rl * wL), a * rl / (wL * h), h / (v * rl * wL), v * rl / wL};
}

// k1..k4 of the order-4 high-pass (choice 12).
template <typename T>
std::array<T, 4> order4HighPass(T a, T b, T c, T rh, T wH) {
  const T h = b - c / a;
  const T v = c - a / h;
  return {a * rh / wH, h / (a * rh * wH), v * rh / (wH * h), 1 / (v * rh * wH)};
}

// k1..k8 of the order-4 band-pass (choice 13) for its load R'.
template <typename T>
std::array<T, 8> order4BandPass(const Order4Terms<T>& t, T load, T w0) {
  return {1 / (t.ka * load * w0),  t.ka * load / (w0 * t.kc), t.kc / (t.n * load * w0),
          t.n * load / (w0 * t.e), t.x * load / w0,           t.y / (t.x * load * w0),
          t.z * load / (w0 * t.y), t.e / (load * w0 * t.z)};
}

}  // namespace designer::sections
