// The lane functions' AVX2 loops (modeler/lane_math.h): built for AVX2 and FMA, so called only
// where lanes::vectorised() holds.
#pragma once

#include <cstddef>

namespace modeler::lanes::avx2 {

void atan(const float* x, float* out, std::size_t n);
void atan2(const float* y, const float* x, float* out, std::size_t n);
void tan(const float* x, float* out, std::size_t n);
void sincos(const float* x, float* sine, float* cosine, std::size_t n);
void pow(const float* x, const float* y, float* out, std::size_t n);

}  // namespace modeler::lanes::avx2
