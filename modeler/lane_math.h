// The C library's float functions over arrays, many elements at a time, each element exactly
// what the library's own function gives for it: the response curve evaluates its drivers over
// whole grids at once and must give the same bits as one frequency at a time.
#pragma once

#include <cstddef>

namespace modeler::lanes {

// True where the vector code runs: a processor with AVX2 and FMA (where the C library runs its
// own FMA code) and the C library whose float functions the lanes were built and checked against.
// Elsewhere every call below is a loop over the library's function, with the same results.
bool vectorised();

// out[i] = std::atan(x[i]) for i < n. x and out may be the same array.
void atan(const float* x, float* out, std::size_t n);
// out[i] = std::tan(x[i]).
void tan(const float* x, float* out, std::size_t n);
// sine[i] = std::sin(x[i]), cosine[i] = std::cos(x[i]): the library's separate sinf and cosf,
// which give the same bits as its sincosf (into which the compiler may merge the two calls) for
// every float.
void sincos(const float* x, float* sine, float* cosine, std::size_t n);
// out[i] = std::pow(x[i], y[i]).
void pow(const float* x, const float* y, float* out, std::size_t n);

}  // namespace modeler::lanes
