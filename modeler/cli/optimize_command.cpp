/*
 * Fits crossover parts to a target curve and reports the outcome. The request passes through
 * checks that end the run at the first failure, then becomes a grid of log-spaced frequencies with
 * a target level, and if asked a weight, at each one. The optimizer works on that grid, and the
 * report, the listing and the impedance minima are computed over the same frequencies, so their
 * figures can be compared. The one state kept outside the calls is an interrupt flag, which a
 * signal handler sets and the search reads.
 */
#include "modeler/cli/optimize_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "modeler/cli/component_text.h"
#include "modeler/cli/snap_command.h"
#include "modeler/model/measurement_file.h"
#include "modeler/model/model_file.h"
#include "modeler/model/response_settings.h"
#include "network/crossover_choice.h"
#include "network/ladder_elements.h"
#include "numtext/number_text.h"
#include "numtext/plain_numbers.h"
#include "platform/graphics/report_chart.h"
#include "platform/session/command_line.h"

namespace modeler {
namespace {

// The format may take up to three values, all of them doubles; arguments it does not use are
// ignored. Text over 127 characters is cut.
std::string printed(const char* format, double a, double b = 0, double c = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

// Needs 0 < low < high, which runOptimize checks first. The step count is rounded up, so
// neighbours are never further apart than the wanted density: 200 to 15000 Hz is 6.23 octaves,
// times 24 is 149.5, giving 150 steps and 151 points.
std::vector<double> logFrequencies(double low, double high) {
  const int steps = std::max(1, int(std::ceil(std::log2(high / low) * kOptimizePointsPerOctave)));
  std::vector<double> f(steps + 1);
  for (int i = 0; i <= steps; ++i) f[i] = low * std::pow(high / low, double(i) / steps);
  // The power can round to just beside the high limit; the exact value is put back because
  // targetText prints the last point as the end of the range.
  f[steps] = high;
  return f;
}

// A curve's value at f, linear in log frequency between its points, its nearest point outside.
double curveAt(const MeasuredCurve& curve, double f) {
  // Needs at least one point, in rising order of frequency. With 80 at 100 Hz and 86 at 400 Hz,
  // 200 Hz lies halfway in log frequency, so t is 0.5 and the result 83.
  const std::vector<MeasuredPoint>& p = curve.points;
  if (f <= p.front().frequencyHz) return p.front().value;
  if (f >= p.back().frequencyHz) return p.back().value;
  // The two returns above leave f strictly inside the curve, so there is a point above it and one
  // before that. The search gives lo <= f < hi even where a frequency is repeated, so the divisor
  // below is never zero.
  const auto above = std::upper_bound(
      p.begin(), p.end(), f, [](double x, const MeasuredPoint& q) { return x < q.frequencyHz; });
  const MeasuredPoint& hi = *above;
  const MeasuredPoint& lo = *(above - 1);
  const double t = std::log(f / lo.frequencyHz) / std::log(hi.frequencyHz / lo.frequencyHz);
  return lo.value + t * (hi.value - lo.value);
}

platform::Result<MeasuredCurve> readCurve(const std::string& file, platform::FileLayer& files) {
  auto text = files.readFile(file, platform::kMaxTextFileBytes, platform::FileRole::kNamedStream);
  if (!text) return platform::failure(text.error());
  return readFrdText(text.value(), file == "-" ? "standard input" : numtext::shownName(file));
}

// Choice 0 and a choice without a name both read "no network".
std::string driverHeading(const SpeakerModel& model, int slot) {
  const int choice = model.drivers[slot].crossoverChoice;
  const std::string_view network = network::choiceName(choice);
  return "Driver " + std::to_string(slot) + ": " +
         (choice == 0 || network.empty() ? std::string("no network") : std::string(network));
}

std::string errorText(const FitError& e) {
  return printed("%.2f dB RMS, largest %+.2f dB at %.0f Hz", e.rmsDb, e.largestDb, e.largestHz);
}

std::string impedanceText(const LowestImpedance& z) {
  return printed("%.2f ohm at %.0f Hz", z.ohms, z.frequencyHz);
}

// "flat at 90.00 dB, 200 to 15000 Hz", or the file's name for the flat level.
std::string targetText(const OptimizeCommandRequest& request, const OptimizeRequest& fit,
                       double flatLevel) {
  // Only a flat target has its level printed; for a file flatLevel is ignored.
  return (request.target == "flat" ? printed("flat at %.2f dB", flatLevel)
                                   : numtext::shownName(request.target)) +
         printed(", %g to %g Hz", fit.frequencyHz.front(), fit.frequencyHz.back());
}

std::string listText(const OptimizeCommandRequest& request, const OptimizeRequest& fit,
                     const SpeakerModel& before, const OptimizeResult& result,
                     const LowestImpedance& zBefore, const LowestImpedance& zAfter,
                     double flatLevel) {
  std::string out;
  if (!before.filePath.empty()) out += "File: " + numtext::shownName(before.filePath) + "\n";
  out += "Target: " + targetText(request, fit, flatLevel);
  if (!request.weightFile.empty()) out += ", weighted by " + numtext::shownName(request.weightFile);
  out += "\n";
  if (request.series)
    out += "Standard values: " + std::string(network::seriesName(*request.series)) + "\n";
  out += "Parts (before -> after):\n";
  for (int slot = 1; slot <= before.driverCount && slot <= kMaxDrivers; ++slot) {
    // The driver's heading waits for its first varied part, so a driver with none leaves no empty
    // section.
    bool any = false;
    for (const PartRef& part : fit.parts) {
      if (part.slot != slot) continue;
      if (!any) out += "\n" + driverHeading(before, slot) + "\n";
      any = true;
      // The network is that of the model before the fit, and both values are read at the same k,
      // so one element kind serves for printing the two.
      const network::Element element =
          network::elementOf(before.drivers[slot].crossoverChoice, part.k);
      const double from = before.drivers[slot].components[part.k];
      const double to = result.model.drivers[slot].components[part.k];
      std::string line = "  k" + std::to_string(part.k) + " " +
                         std::string(network::placementName(element.placement)) + " " +
                         network::letterOf(element.kind);
      // Padding to column 16 and then 32 lines up the old values and the arrows.
      line = numtext::leftAligned(
          numtext::leftAligned(line, 16) + componentText(element.kind, from), 32);
      // The old value can be the divisor because a part of 0 is not among the movable ones. A part
      // going from 4.7 to 5.6 shows +19.1 %.
      out += line + "-> " + componentText(element.kind, to) +
             printed(" (%+.1f %%)\n", (to / from - 1) * 100);
    }
  }
  out += "\nError before: " + errorText(result.before) + "\n";
  out += "Error after:  " + errorText(result.after) + "\n";
  out += "Lowest impedance before: " + impedanceText(zBefore) + "\n";
  out += "Lowest impedance after:  " + impedanceText(zAfter) + "\n";
  out += "Evaluations: " + std::to_string(result.evaluations) +
         (result.stopped ? " (stopped: the best values so far)" : "") + "\n";
  return out;
}

// `measured` must already carry the coil wire resistance for this same model, since before and
// after have different coils. The complex sum at each frequency becomes a level in dB (0.5 gives
// -6.02) and a phase from -180 to 180 degrees.
platform::ReportCurve reportCurve(std::string name, const SpeakerModel& model,
                                  const MeasuredDrivers& measured, std::span<const double> f) {
  platform::ReportCurve curve{std::move(name), std::vector<double>(f.begin(), f.end()), {}, {}};
  const MeasuredResult sum = measuredSystemResponse(model, measured, f);
  for (const std::complex<double>& value : sum.values) {
    curve.levelDb.push_back(20 * std::log10(std::abs(value)));
    curve.phaseDegrees.push_back(std::arg(value) * 180 / 3.141592653589793);
  }
  return curve;
}

// The before and after curves with the target's level (it has no phase).
platform::Status writeReport(const OptimizeCommandRequest& request, const OptimizeRequest& fit,
                             const SpeakerModel& before, const MeasuredDrivers& measuredBefore,
                             const SpeakerModel& after, const MeasuredDrivers& measuredAfter,
                             double flatLevel, platform::FileLayer& files, std::ostream& out) {
  platform::ReportChart chart;
  chart.title =
      "Optimized crossover" +
      (before.filePath.empty() ? std::string() : ": " + numtext::shownName(before.filePath));
  chart.subtitle = "Target: " + targetText(request, fit, flatLevel);
  chart.curves.push_back(reportCurve("after", after, measuredAfter, fit.frequencyHz));
  chart.curves.push_back(reportCurve("before", before, measuredBefore, fit.frequencyHz));
  // The phase is filled with NaN, one for each frequency, so that its length still matches the
  // other columns.
  platform::ReportCurve target{"target", fit.frequencyHz, fit.targetDb,
                               std::vector<double>(fit.frequencyHz.size(), NAN)};
  chart.curves.push_back(std::move(target));
  auto canvas = platform::drawReportChart(chart, platform::PictureSize{});
  if (!canvas) return platform::failure(canvas.error());
  // The format is read without a test here: runOptimize has already refused a report name that has
  // none.
  return platform::writePicture(canvas.value(), request.reportFile,
                                *platform::pictureFormatOf(request.reportFile), files, out);
}

// At file scope because a signal handler is given nothing but the signal number; atomic because
// the handler can run at any moment of the search.
std::atomic<bool> interrupted{false};

void onInterrupt(int) {
  interrupted.store(true);
}

}  // namespace

platform::Result<std::vector<PartRef>> partsNamed(const SpeakerModel& model,
                                                  const std::vector<std::string>& vary) {
  const std::vector<PartRef> movable = movableParts(model);
  if (vary.empty()) return movable;
  std::vector<PartRef> parts;
  for (const std::string& item : vary) {
    // One "all" among the items settles the answer at once: parts named before it are dropped and
    // items after it are not looked at.
    if (item == "all") return movable;
    const std::size_t equals = item.find('=');
    int slot = 0;
    const char* end = item.data() + (equals == std::string::npos ? item.size() : equals);
    // The number must reach right up to the equals sign, so "1x=2" is refused. An empty number, or
    // one too large for an int, leaves slot at 0 and fails the range test instead.
    if (equals == std::string::npos || std::from_chars(item.data(), end, slot).ptr != end ||
        slot < 1 || slot > model.driverCount)
      return platform::failure("--vary " + item +
                               ": expected N=K,K... with N a driver of the model (1.." +
                               std::to_string(model.driverCount) + ") or all");
    std::string_view list = std::string_view(item).substr(equals + 1);
    if (list == "all") {
      // Parts already named by an earlier item are not added twice. A driver without movable parts
      // adds nothing and is no error.
      for (const PartRef& part : movable)
        if (part.slot == slot && std::find(parts.begin(), parts.end(), part) == parts.end())
          parts.push_back(part);
      continue;
    }
    // Takes one number each round: "1,3" gives 1, then 3, and ends where no comma is left. A
    // trailing comma leaves an empty last text, which needs its own test because parsing nothing
    // also stops at the end.
    while (true) {
      const std::size_t comma = list.find(',');
      const std::string_view text = list.substr(0, comma);
      int k = 0;
      if (std::from_chars(text.data(), text.data() + text.size(), k).ptr !=
              text.data() + text.size() ||
          text.empty())
        return platform::failure("--vary " + item + ": '" + std::string(text) +
                                 "' is no part number");
      const PartRef part{slot, k};
      // Checking against the movable list covers a k the network lacks, k0 and parts of value 0 in
      // one test.
      if (std::find(movable.begin(), movable.end(), part) == movable.end())
        return platform::failure("--vary " + item + ": driver " + std::to_string(slot) +
                                 " has no part k" + std::to_string(k) +
                                 " that can move (k0 is the driver; a part of 0 stays)");
      if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  // The order follows driver and part number, however the options were typed.
  std::sort(parts.begin(), parts.end(), [](const PartRef& a, const PartRef& b) {
    return a.slot != b.slot ? a.slot < b.slot : a.k < b.k;
  });
  return parts;
}

int runOptimize(const OptimizeCommandRequest& request, const std::atomic<bool>* stop,
                platform::FileLayer& files, std::ostream& out, std::ostream& err) {
  const std::string me = "zentra optimize: ";
  // Each comparison counts as 0 or 1. Standard input can be read through just once, so a second
  // reader would find it empty.
  int standardInputs =
      (request.modelFile == "-") + (request.target == "-") + (request.weightFile == "-");
  for (const auto* named : {&request.measured.frd, &request.measured.zma})
    for (const MeasuredFileArgument& file : *named) standardInputs += file.path == "-";
  if (standardInputs > 1) {
    err << me
        << "standard input (-) can be one of MODEL, --frd, --zma, --target and --weight, "
           "not more\n";
    return platform::kUsageStatus;
  }
  SpeakerModel model;
  clearModel(model);
  if (auto loaded = loadModelFile(model, request.modelFile, request.modelFile, files); !loaded) {
    err << me << loaded.error() << "\n";
    return platform::kFailedStatus;
  }
  // Each limit has its own default, so a single given limit can still end up on the wrong side of
  // the other's default; the test below catches that.
  const double low = request.lowHz > 0 ? request.lowHz : kStartLowLimitHz;
  const double high = request.highHz > 0 ? request.highHz : kStartHighLimitHz;
  if (!(low > 0 && high > low && std::isfinite(high))) {
    err << me << "--range " << numtext::significantText(low) << " "
        << numtext::significantText(high)
        << ": the high limit must be above the low one, both above 0 Hz\n";
    return platform::kUsageStatus;
  }
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(request.maxPartsChangePercent > 0 && std::isfinite(request.maxPartsChangePercent))) {
    err << me << "--max-parts-change must be above 0 %\n";
    return platform::kUsageStatus;
  }
  // Tested before the fit, so that a mistyped name does not cost a whole search.
  if (!request.reportFile.empty() && !platform::pictureFormatOf(request.reportFile)) {
    err << me << "--report " << numtext::shownName(request.reportFile)
        << ": the name ends in .svg, .pdf or .png\n";
    return platform::kUsageStatus;
  }
  MeasuredDrivers measured{};
  if (const int read =
          loadMeasuredFiles(request.measured, request.modelFile, model, files, measured, err))
    return read;
  if (auto coils = checkGivenCoils(model, request.coilWire); !coils) {
    err << me << coils.error() << "\n";
    return platform::kUsageStatus;
  }
  auto parts = partsNamed(model, request.vary);
  if (!parts) {
    err << me << parts.error() << "\n";
    return platform::kUsageStatus;
  }

  OptimizeRequest fit;
  fit.frequencyHz = logFrequencies(low, high);
  fit.parts = parts.value();
  // The percentage becomes a factor: 50 gives 1.5, and the default 900 gives 10.
  fit.maxRatio = 1 + request.maxPartsChangePercent / 100;
  fit.series = request.series;
  fit.coilWire = request.coilWire;
  fit.stop = stop;
  const double flatLevel = request.levelDb ? *request.levelDb : model.referenceLevel;
  if (request.target == "flat") {
    fit.targetDb.assign(fit.frequencyHz.size(), flatLevel);
  } else {
    auto curve = readCurve(request.target, files);
    if (!curve) {
      err << me << curve.error() << "\n";
      return platform::kFailedStatus;
    }
    // Beyond the curve's ends curveAt holds the end value, so a target file shorter than the range
    // continues level.
    for (double f : fit.frequencyHz) fit.targetDb.push_back(curveAt(curve.value(), f));
  }
  if (!request.weightFile.empty()) {
    auto curve = readCurve(request.weightFile, files);
    if (!curve) {
      err << me << curve.error() << "\n";
      return platform::kFailedStatus;
    }
    // Testing the file's own points is enough, since interpolating between values of 0 or more
    // cannot go below 0. Points outside the range are tested too, and NaN is refused.
    for (const MeasuredPoint& p : curve.value().points)
      if (!(p.value >= 0)) {
        err << me << numtext::shownName(request.weightFile) << ": a weight is below 0 at "
            << numtext::significantText(p.frequencyHz) << " Hz\n";
        return platform::kFailedStatus;
      }
    for (double f : fit.frequencyHz) fit.weight.push_back(curveAt(curve.value(), f));
  }
  // The callback holds `err` by reference, which is sound because `fit` does not outlive this
  // call. A carriage return ends no line, so the flush is what makes the text appear.
  if (request.progress)
    fit.progress = [&err, inPlace = request.progressInPlace](const OptimizeProgress& p) {
      err << "zentra optimize: " << p.evaluations << " evaluations, "
          << printed("%.3f dB RMS", p.bestRmsDb) << (inPlace ? "\r" : "\n") << std::flush;
    };

  const OptimizeResult result = optimizeParts(model, measured, fit);
  // Ends the line that was being rewritten, or the next output would run over it.
  if (request.progress && request.progressInPlace) err << "\n";
  writeMeasuredNotes(result.notes, err);
  // The fit got the measured drivers without the wire, and the wire separately. Here it is applied
  // once for the old model and once for the new.
  const MeasuredDrivers before = withCoilWire(measured, model, request.coilWire);
  const MeasuredDrivers after = withCoilWire(measured, result.model, request.coilWire);

  // The report comes before the model file, so a report that fails leaves the output file
  // untouched.
  if (!request.reportFile.empty())
    if (auto written =
            writeReport(request, fit, model, before, result.model, after, flatLevel, files, out);
        !written) {
      err << me << written.error() << "\n";
      return platform::kFailedStatus;
    }
  if (!request.outputFile.empty()) {
    auto text = modelFileText(result.model);
    if (!text) {
      err << me << numtext::shownName(request.outputFile) << ": " << text.error() << "\n";
      return platform::kFailedStatus;
    }
    // The listing is skipped here, as it would mix with the model text on the same stream.
    if (request.outputFile == "-") {
      out << text.value();
      return platform::kDoneStatus;
    }
    if (auto written =
            files.replaceFile(request.outputFile, text.value(), platform::FileRole::kNamedStream);
        !written) {
      err << me << written.error() << "\n";
      return platform::kFailedStatus;
    }
  }
  // The impedance minima are searched at the fit's frequencies alone, so a lower value outside the
  // range does not show.
  out << listText(request, fit, model, result,
                  lowestSystemImpedance(model, before, fit.frequencyHz),
                  lowestSystemImpedance(result.model, after, fit.frequencyHz), flatLevel);
  if (!request.outputFile.empty())
    out << "Written to " << numtext::shownName(request.outputFile) << ".\n";
  return platform::kDoneStatus;
}

int runOptimizeStoppable(const OptimizeCommandRequest& request, platform::FileLayer& files,
                         std::ostream& out, std::ostream& err) {
  // Cleared before the handler is installed: a stop left from an earlier run must not end this
  // one, and clearing later could lose an early Ctrl+C.
  interrupted.store(false);
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous);
  const int status = runOptimize(request, &interrupted, files, out, err);
  // Puts back whatever handling of Ctrl+C the caller had. Until then each further press just sets
  // the flag again.
  sigaction(SIGINT, &previous, nullptr);
  return status;
}

}  // namespace modeler
