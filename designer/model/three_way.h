// The three-way crossover: low-pass (slot 1), high-pass (slot 2) and a band-pass section for the
// mid driver (slot 3) whose excess gain may be absorbed by a series resistor.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "designer/model/alignment_table.h"
#include "designer/model/design_model.h"
#include "platform/core/result.h"

namespace designer {

// What the entry screen does after a calculation.
enum class ThreeWayNext {
  kDesigned,                       // the design is complete: back to the menu
  kEnterFrequenciesAndImpedances,  // order 2 with r <= 2: both groups again, as often as needed
  kEnterFrequenciesOnce,           // orders 3, 4 with r outside 3..31: frequencies once more, then
                                   // call again with ratioReentered
  kEnterFrequencies,               // no real design for these frequencies: ask them again
  kEnterFrequenciesAfresh,         // the table's ratio carries the higher frequency past its
                                   // field's range: both again, the ratio checked again
};

struct ThreeWayOutcome {
  ThreeWayNext next = ThreeWayNext::kDesigned;
  std::string message;  // what the screen shows on row 25; empty when Designed
};

struct ThreeWayOptions {
  // True on the call after the one re-entry of orders 3 and 4: the ratio is not checked again.
  bool ratioReentered = false;
  std::filesystem::path tableDirectory = ".";
};

// The alignment table the design reads: APC orders 3 and 4 only.
std::optional<AlignmentTable> alignmentTableFor(const DesignModel& design);

inline constexpr const char* kOrder2RatioMessage =
    "Higher frequency must be greater than 2 times Lower frequency.";

// Computes slots 1..3, Ra, the band-pass gain, the mid sensitivity, the validity flags, the
// adjusted higher frequency (APC orders 3, 4) and the order-2 terms. Unless the outcome is
// Designed the design is left as it was; so is it when an alignment table cannot be read, or
// when a row of it gives a part that is no part (not finite, not above zero, beyond 1E-12 to
// 1E+06 in H, F or ohms) or a band-pass gain beyond 100 dB either way: the error names the table,
// the row and the part. An adjusted higher frequency above 20000 Hz asks for the frequencies
// afresh, on the screen and on the command line alike. The tables are read through `files`.
platform::Result<ThreeWayOutcome> designThreeWay(DesignModel& design, platform::FileLayer& files,
                                                 const ThreeWayOptions& options = {});

}  // namespace designer
