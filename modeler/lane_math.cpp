#include "modeler/lane_math.h"

#include <gnu/libc-version.h>

#include <cstring>

namespace modeler::lanes {

bool vectorised() {
  static const bool answer = [] {
#if defined(__x86_64__)
    // The lanes follow this C library's float code step by step; another version may compute
    // differently, and then only its own functions give its results.
    if (std::strcmp(gnu_get_libc_version(), "2.36") != 0) return false;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
  }();
  return answer;
}

}  // namespace modeler::lanes
