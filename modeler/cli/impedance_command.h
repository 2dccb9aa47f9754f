// `zentra impedance MODEL`: the impedance the amplifier sees, each network's input impedance into
// its driver (the driver's ZMA where given, else its resistor k0) and the system's, all networks
// in parallel as the amplifier drives them, with the figures that say how hard it is to drive.
#pragma once

#include <complex>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/cli/curve_command.h"
#include "modeler/cli/measured_files.h"
#include "modeler/engine/measured_response.h"
#include "modeler/model/speaker_model.h"
#include "network/driver_impedance.h"
#include "platform/files/file_layer.h"
#include "platform/graphics/report_chart.h"
#include "platform/session/picture_choice.h"

namespace modeler {

enum class ImpedanceFormat { kTable, kCsv, kZma };

struct ImpedanceRequest : CurveRequest {
  ImpedanceFormat format = ImpedanceFormat::kTable;
  MeasuredFileArguments measured;  // its ZMAs; FRDs play no part in an impedance
  int driver = 0;                  // 1..9: that driver's network alone; 0: every one and the sum
  int pointsPerOctave = 0;         // above 0: this grid over the range instead of the resolution's
  std::string plotFile;            // the curve as a report picture there too; empty: none
  platform::PictureChoice picture;
};

struct ImpedanceCurves {
  std::vector<double> frequencyHz;
  std::vector<int> slots;  // the drivers whose networks are shown, in rising order
  std::vector<std::vector<std::complex<double>>> networks;  // one curve per slot, in ohms
  // What the amplifier drives: all networks in parallel, or driver N's network alone.
  std::vector<std::complex<double>> total;
  std::vector<std::string> notes;  // the measured data's lines, without the program's name
};

// Each network's input impedance at `frequencyHz` and what the amplifier sees, for `driver` 0
// every driver of the model, else that one. A network that draws no current leaves the parallel
// sum alone; one that is a short shorts it.
ImpedanceCurves impedanceCurves(const SpeakerModel& model, const MeasuredDrivers& measured,
                                int driver, std::span<const double> frequencyHz);

// "minimum 3.21 ohms at 180.2 Hz, largest phase -45.3 degrees at 60.1 Hz, EPDR 2.10 ohms at
// 95.0 Hz".
std::string impedanceSummaryText(const network::ImpedanceSummary& summary);

// The impedance chart of `curves` for documents: what the amplifier drives, in ohms and degrees,
// titled with the model's name and `summary` below it; `more` (when not null) is drawn beside,
// named `moreName`.
platform::ReportChart impedanceReportChart(const SpeakerModel& model, const ImpedanceCurves& curves,
                                           const std::string& summary,
                                           const ImpedanceCurves* more = nullptr,
                                           const std::string& moreName = {});

// The summary line of what `curves` has the amplifier drive: "system (all networks in parallel):
// minimum ..." or "driver N's network: ...".
std::string drivenSummary(const ImpedanceCurves& curves, int driver);

// Loads the model and its ZMAs through `files` and writes the curves to `out`: a table (with the
// summary line of what the amplifier drives at its end), CSV (the summary line on `err`) or a ZMA
// of what the amplifier drives (the summary among its comment lines); `date` goes into the ZMA's
// comments. With a plotFile the chart goes there as well (through `files`). The notes on files
// that do not cover the grid are lines on `err`. Returns the exit status as runResponse does; a
// curve that is not finite everywhere cannot be a ZMA, and a picture that cannot be written: one
// line and kFailedStatus.
int runImpedance(const ImpedanceRequest& request, std::string_view date, platform::FileLayer& files,
                 std::ostream& out, std::ostream& err);

}  // namespace modeler
