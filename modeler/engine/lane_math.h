// The response arithmetic's float functions over arrays, many elements at a time: SLEEF's AVX2
// vector functions of the 1.0-ulp family, whose every element is what the scalar form of the
// same family (network/float_functions.h) gives for it. The response curve evaluates its drivers
// over whole grids at once and must give the same bits as one frequency at a time.
#pragma once

#include <cstddef>

namespace modeler::lanes {

// True where the vector functions run: a processor with AVX2 and FMA. Elsewhere every call below
// is a loop over the scalar function, with the same results.
bool vectorised();

// out[i] = network::floats::atan(x[i]) for i < n. x and out may be the same array.
void atan(const float* x, float* out, std::size_t n);
// out[i] = network::floats::atan2(y[i], x[i]), of SLEEF's 3.5-ulp family as that one is.
void atan2(const float* y, const float* x, float* out, std::size_t n);
// out[i] = network::floats::tan(x[i]).
void tan(const float* x, float* out, std::size_t n);
// sine[i] = network::floats::sin(x[i]), cosine[i] = network::floats::cos(x[i]).
void sincos(const float* x, float* sine, float* cosine, std::size_t n);
// out[i] = network::floats::pow(x[i], y[i]).
void pow(const float* x, const float* y, float* out, std::size_t n);

}  // namespace modeler::lanes
