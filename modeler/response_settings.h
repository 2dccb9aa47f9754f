// What the response is computed over and printed with: the grid's resolution and frequency
// range, the display switches and the printer chosen. Held as values; the texts the user sees
// or the files hold are made where they are shown or written.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace modeler {

// The grid's frequency step: 2, 4 or 8 points per octave.
enum class Resolution { kLow, kMed, kHigh };

// The printer Printer setup chose: a PCL page printer at 150 or 100 dpi or a dot-matrix printer;
// kNone until one is set up.
enum class PrinterKind { kNone, kPcl150, kPcl100, kDotMatrix };

// The frequency range the program starts with.
constexpr float kStartLowLimitHz = 11.52001f;
constexpr float kStartHighLimitHz = 40000;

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

// The resolution as the screens and the response files show it: "LOW ", "MED " or "HIGH".
std::string_view resolutionLabel(Resolution resolution);

// The resolution a command line names: "low", "med" or "high" in any case; none for anything
// else.
std::optional<Resolution> resolutionNamed(std::string_view name);

}  // namespace modeler
