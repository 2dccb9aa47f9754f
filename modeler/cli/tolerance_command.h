// `zentra tolerance MODEL`: how far builds with real parts land from the model. Every crossover
// part is drawn within its tolerance run after run, and per frequency of the grid the command
// prints the nominal level and phase beside the minimum, the 5th, 50th and 95th percentiles and
// the maximum over the runs.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "modeler/cli/curve_command.h"
#include "modeler/cli/measured_files.h"
#include "modeler/engine/tolerance_sweep.h"
#include "platform/core/result.h"
#include "platform/files/file_layer.h"

namespace modeler {

enum class ToleranceFormat { kTable, kCsv };

constexpr int kMaxToleranceRuns = 100000;  // the runs' responses are all held at once
constexpr double kDefaultTolerancePercent = 5;

struct ToleranceRequest : CurveRequest {
  ToleranceSweep sweep;
  ToleranceFormat format = ToleranceFormat::kTable;
  MeasuredFileArguments
      measured;  // drivers' FRD and ZMA files, read as `zentra response` reads them
  // The chart of the spread behind the nominal curve, as SVG, PDF or PNG by the name's
  // extension; empty: none.
  std::string plotFile;
};

// The tolerances as --tolerance takes them: one percentage for every part ("5", "2.5") or a
// percentage per kind of part ("C=5,L=3,R=2", in any order and case; a kind not named stays
// exact). Each from 0 up to, not including, 100.
platform::Result<PartTolerances> parseTolerances(std::string_view text);

// The tolerances, the distribution and the runs in a few words, as the table's first line gives
// them: "R 5 %, L 5 %, C 5 %, uniform; 1000 runs, seed 1".
std::string sweepSummary(const ToleranceSweep& sweep);

// Writes the envelope as a table (a summary line and a two-line heading) or as CSV (a header
// line), one line per grid point.
void writeEnvelope(const ToleranceEnvelope& envelope, const ToleranceSweep& sweep,
                   ToleranceFormat format, std::ostream& out);

// Loads the model through `files` ("-" is standard input), sweeps it, writes the chart to the
// plot file when one is named and then the envelope to `out`. With measured files each run is the
// response `zentra response` gives with those files, and the files' notes are lines on `err`.
// Returns the exit status: a refused range or measured file option gives one line on `err` naming
// the option and kUsageStatus, a model or measured file that cannot be read or a chart that cannot
// be written one line naming the file and kFailedStatus (and nothing on `out`).
int runTolerance(const ToleranceRequest& request, platform::FileLayer& files, std::ostream& out,
                 std::ostream& err);

}  // namespace modeler
