/*
 * Sends each scalar float function to one of two SLEEF builds, with or without fused multiply-add,
 * picked by a test of the processor. The public functions at the end hold no logic of their own:
 * they fetch one shared table of function pointers and call through it. The table is filled a
 * single time, on first use, so the rounding cannot change in the middle of a run.
 */
#include "network/float_functions.h"

// SLEEF's scalar forms, named here by their symbols: its header declares the FMA forms only to
// code built for FMA, and they are chosen at run time instead.
extern "C" {
// The asm label ties the name to a library symbol, so a misspelt symbol shows up when linking, not
// when compiling.
float sleefAtanFused(float) __asm__("Sleef_atanf1_u10purecfma");
float sleefAtanPlain(float) __asm__("Sleef_atanf1_u10purec");
float sleefAtan2Fused(float, float) __asm__("Sleef_atan2f1_u35purecfma");
float sleefAtan2Plain(float, float) __asm__("Sleef_atan2f1_u35purec");
float sleefTanFused(float) __asm__("Sleef_tanf1_u10purecfma");
float sleefTanPlain(float) __asm__("Sleef_tanf1_u10purec");
float sleefSinFused(float) __asm__("Sleef_sinf1_u10purecfma");
float sleefSinPlain(float) __asm__("Sleef_sinf1_u10purec");
float sleefCosFused(float) __asm__("Sleef_cosf1_u10purecfma");
float sleefCosPlain(float) __asm__("Sleef_cosf1_u10purec");
float sleefLogFused(float) __asm__("Sleef_logf1_u10purecfma");
float sleefLogPlain(float) __asm__("Sleef_logf1_u10purec");
float sleefExpFused(float) __asm__("Sleef_expf1_u10purecfma");
float sleefExpPlain(float) __asm__("Sleef_expf1_u10purec");
float sleefPowFused(float, float) __asm__("Sleef_powf1_u10purecfma");
float sleefPowPlain(float, float) __asm__("Sleef_powf1_u10purec");
}

namespace network::floats {
namespace {

struct Family {
  bool fused;
  float (*atan)(float);
  float (*atan2)(float, float);
  float (*tan)(float);
  float (*sin)(float);
  float (*cos)(float);
  float (*pow)(float, float);
  float (*log)(float);
  float (*exp)(float);
};

bool processorHasFma() {
#if defined(__x86_64__) || defined(__i386__)
  // Fills the data __builtin_cpu_supports reads, needed if the first call comes before
  // constructors have run.
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

const Family& family() {
  // The initialisers are positional and six of the pointers share one type, so a swapped pair
  // would still compile: keep the order of Family's fields.
  static const Family chosen =
      processorHasFma()
          ? Family{true,          sleefAtanFused, sleefAtan2Fused, sleefTanFused, sleefSinFused,
                   sleefCosFused, sleefPowFused,  sleefLogFused,   sleefExpFused}
          : Family{false,         sleefAtanPlain, sleefAtan2Plain, sleefTanPlain, sleefSinPlain,
                   sleefCosPlain, sleefPowPlain,  sleefLogPlain,   sleefExpPlain};
  return chosen;
}

}  // namespace

bool fused() {
  return family().fused;
}
float atan(float x) {
  return family().atan(x);
}
float atan2(float y, float x) {
  return family().atan2(y, x);
}
float tan(float x) {
  return family().tan(x);
}
float sin(float x) {
  return family().sin(x);
}
float cos(float x) {
  return family().cos(x);
}
float pow(float x, float y) {
  return family().pow(x, y);
}
float log(float x) {
  return family().log(x);
}
float exp(float x) {
  return family().exp(x);
}

}  // namespace network::floats
