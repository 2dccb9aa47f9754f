// What the response is computed over and printed with: the grid's resolution and frequency
// range, the display switches and the printer chosen. Held as values; the texts the user sees
// or the files hold are made where they are shown or written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace modeler {

// The grid's frequency step: 2, 4 or 8 points per octave.
enum class Resolution { kLow, kMed, kHigh };

// The printer Printer setup chose: a PCL page printer at 150 or 100 dpi or a dot-matrix printer;
// kNone until one is set up.
enum class PrinterKind { kNone, kPcl150, kPcl100, kDotMatrix };

// The frequency range the program starts with, and the bounds of every range.
constexpr float kStartLowLimitHz = 11.52001f;
constexpr float kStartHighLimitHz = 40000;
constexpr float kLowestLowLimitHz = 11;
constexpr float kHighestHighLimitHz = 40000;

// The settings of the running program (changed by the options box and the printer setup).
struct ModelerSettings {
  bool qMode = false;        // damping shown as Q, else as DR; the model always stores DR
  bool interpolate = false;  // INTERP switch of the plot
  Resolution resolution = Resolution::kLow;
  float lowLimitHz = kStartLowLimitHz;
  float highLimitHz = kStartHighLimitHz;
  int16_t printerPort = 0;  // 1..3; 0 when none, -1 after a printer error
  PrinterKind printerKind = PrinterKind::kNone;
};

// A plotted level curve holds at most this many grid points (slots 1..kCurveSlots).
constexpr int kCurveSlots = 100;

// The frequency range's rule, wherever a range is typed. The low limit taken is the typed value
// plus 0.00001 and must be at least 11 Hz; the high limit must be at most 40000 Hz and above
// the low one. Written as what is accepted, so that a value that is not a number is refused.
inline float lowLimitFromTyped(float typedLow) {
  return typedLow + 0.00001f;
}
inline bool lowLimitAllowed(float low) {
  return low >= kLowestLowLimitHz;
}
inline bool highLimitAllowed(float high, float low) {
  return high <= kHighestHighLimitHz && high > low;
}

// Sets the range by that rule from the values as typed. Nothing changes when either is
// refused; the message says which and why.
platform::Status applyRange(ModelerSettings& settings, float typedLow, float typedHigh);

// A limit as the messages and the response files write it: up to seven significant digits.
std::string limitText(float hz);

// The resolution as the screens and the response files show it: "LOW ", "MED " or "HIGH".
std::string_view resolutionLabel(Resolution resolution);

// The resolution a command line names: "low", "med" or "high" in any case; none for anything
// else.
std::optional<Resolution> resolutionNamed(std::string_view name);

}  // namespace modeler
