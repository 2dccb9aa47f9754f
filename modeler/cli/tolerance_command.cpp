/*
 * Turns tolerance options into a sweep over a model's crossover parts and prints the spread per
 * frequency. parseTolerances reads the option text into percentages, and runTolerance takes the
 * finished request: it refuses a bad plot name, loads the settings and model, then the measured
 * files, and computes one envelope, from the model alone or through a MeasuredGrid. The chart is
 * drawn and written before the envelope goes to the output, so a failure up to there leaves that
 * output empty. Table and CSV take their five figures from the same helper, which keeps both in
 * one column order.
 */
#include "modeler/cli/tolerance_command.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "modeler/engine/response_curve.h"
#include "modeler/plot/tolerance_report.h"
#include "numtext/number_text.h"
#include "numtext/plain_numbers.h"
#include "platform/session/command_line.h"

namespace modeler {
namespace {

// %g drops trailing zeros: 5.0 reads "5 %" and 2.5 reads "2.5 %".
std::string percentText(double percent) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g %%", percent);
  return buf;
}

platform::Result<double> percentNamed(std::string_view text, std::string_view what) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // The number must use up the whole text, so "5x" and "5 %" are refused, as is a leading blank or
  // plus sign, which from_chars does not take. It does read "inf" and "nan", hence the test for a
  // finite value.
  if (text.empty() || error != std::errc() || at != end || !std::isfinite(value))
    return platform::failure(std::string(what) + "\"" + std::string(text) +
                             "\" is not a percentage");
  // 0 is allowed and means an exact part; at 100 a part could reach zero, so the upper end is left
  // out.
  if (value < 0 || value >= 100)
    return platform::failure(std::string(what) + std::string(text) +
                             " % is outside 0 to 100 (not included)");
  return value;
}

// The order must match kFigureNames and the CSV header, since both writers print these values by
// position alone.
std::array<double, 5> figures(const Spread& s) {
  return {s.min, s.p5, s.p50, s.p95, s.max};
}

// One group is the nominal column and five figures, 9 + 5 * 8 = 49 characters. The heading and the
// rows use the same widths, so a change here moves both together.
constexpr std::size_t kNominalWidth = 9;
constexpr std::size_t kFigureWidth = 8;
constexpr std::size_t kGroupWidth = kNominalWidth + 5 * kFigureWidth;
constexpr const char* kFigureNames[] = {"min", "5%", "50%", "95%", "max"};

// "  ---- level dB ----" over a group's columns.
std::string groupHeading(const std::string& label) {
  const std::string text = " " + label + " ";
  // The two leading blanks and the label come off the group width, and an odd dash goes to the
  // right: "level dB" with its blanks is 10 long, so 49 - 2 - 10 = 37 dashes split into 18 and 19.
  // The label must be shorter than the group, or this unsigned difference wraps round.
  const std::size_t dashes = kGroupWidth - 2 - text.size();
  return "  " + std::string(dashes / 2, '-') + text + std::string(dashes - dashes / 2, '-');
}

std::string columnHeadings() {
  std::string line = numtext::rightAligned("nominal", kNominalWidth);
  for (const char* name : kFigureNames) line += numtext::rightAligned(name, kFigureWidth);
  return line;
}

void writeTable(const ToleranceEnvelope& e, const ToleranceSweep& sweep, std::ostream& out) {
  out << "Tolerance: " << sweepSummary(sweep) << "\n";
  // The 19 blanks span the index column of 5 and the frequency column of 14 that the rows below
  // print.
  out << std::string(19, ' ') << groupHeading("level dB") << groupHeading("phase deg") << "\n";
  out << "    k  frequency Hz" << columnHeadings() << columnHeadings() << "\n";
  for (std::size_t i = 0; i < e.frequencyHz.size(); ++i) {
    out << numtext::rightAligned(std::to_string(i + 1), 5)
        << numtext::rightAligned(numtext::fixedText(e.frequencyHz[i], 2), 14)
        << numtext::rightAligned(numtext::fixedText(e.levelDb[i], 2), kNominalWidth);
    for (double v : figures(e.level[i]))
      out << numtext::rightAligned(numtext::fixedText(v, 2), kFigureWidth);
    out << numtext::rightAligned(numtext::fixedText(e.phaseDegrees[i], 1), kNominalWidth);
    for (double v : figures(e.phase[i]))
      out << numtext::rightAligned(numtext::fixedText(v, 1), kFigureWidth);
    out << "\n";
  }
}

void writeCsv(const ToleranceEnvelope& e, std::ostream& out) {
  out << "index,frequency_hz,level_db,level_min_db,level_p5_db,level_p50_db,level_p95_db,"
         "level_max_db,phase_deg,phase_min_deg,phase_p5_deg,phase_p50_deg,phase_p95_deg,"
         "phase_max_deg\n";
  for (std::size_t i = 0; i < e.frequencyHz.size(); ++i) {
    // The CSV keeps more decimals than the table: four for frequency and level and three for
    // phase, against two and one.
    out << i + 1 << "," << numtext::fixedText(e.frequencyHz[i], 4) << ","
        << numtext::fixedText(e.levelDb[i], 4);
    for (double v : figures(e.level[i])) out << "," << numtext::fixedText(v, 4);
    out << "," << numtext::fixedText(e.phaseDegrees[i], 3);
    for (double v : figures(e.phase[i])) out << "," << numtext::fixedText(v, 3);
    out << "\n";
  }
}

}  // namespace

platform::Result<PartTolerances> parseTolerances(std::string_view text) {
  PartTolerances tolerances;
  // Without an equals sign the whole text is one number for all three kinds, so "5,3" is refused
  // as a percentage rather than read as a list.
  if (text.find('=') == std::string_view::npos) {
    auto percent = percentNamed(text, "");
    if (!percent) return platform::failure(percent.error());
    tolerances.resistorPercent = tolerances.inductorPercent = tolerances.capacitorPercent =
        percent.value();
    return tolerances;
  }
  bool seen[3] = {false, false, false};
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // An item is one letter, an equals sign and a number. In "c=5" the sign is at position 1, the
    // letter becomes C and index 2 is chosen; "RC=5" has it at 2, so the kind stays 0 and the item
    // is refused. The cast to unsigned char is needed because toupper is undefined for negative
    // values.
    const std::size_t equals = item.find('=');
    const char kind = item.size() > 1 && equals == 1
                          ? static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])))
                          : 0;
    const int index = kind == 'R' ? 0 : kind == 'L' ? 1 : kind == 'C' ? 2 : -1;
    if (index < 0)
      return platform::failure("\"" + std::string(item) +
                               "\" is not a kind of part and its percentage (R=, L= or C=)");
    // A repeated kind is an error rather than the last one winning, whatever the case of its
    // letter: "r=1,R=2" stops here.
    if (seen[index]) return platform::failure(std::string(1, kind) + " is given twice");
    seen[index] = true;
    auto percent = percentNamed(item.substr(2), std::string(1, kind) + ": ");
    if (!percent) return platform::failure(percent.error());
    (index == 0   ? tolerances.resistorPercent
     : index == 1 ? tolerances.inductorPercent
                  : tolerances.capacitorPercent) = percent.value();
    // The end is tested before the comma is cut off, so a trailing comma leaves an empty item for
    // the next round, which is refused.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return tolerances;
}

std::string sweepSummary(const ToleranceSweep& sweep) {
  const PartTolerances& t = sweep.tolerances;
  return "R " + percentText(t.resistorPercent) + ", L " + percentText(t.inductorPercent) + ", C " +
         percentText(t.capacitorPercent) + ", " +
         (sweep.distribution == PartDistribution::kNormal ? "normal (3 sigma)" : "uniform") + "; " +
         std::to_string(sweep.runs) + " runs, seed " + std::to_string(sweep.seed);
}

void writeEnvelope(const ToleranceEnvelope& envelope, const ToleranceSweep& sweep,
                   ToleranceFormat format, std::ostream& out) {
  if (format == ToleranceFormat::kCsv)
    writeCsv(envelope, out);
  else
    writeTable(envelope, sweep, out);
}

int runTolerance(const ToleranceRequest& request, platform::FileLayer& files, std::ostream& out,
                 std::ostream& err) {
  const std::optional<platform::PictureFormat> picture =
      platform::pictureFormatOf(request.plotFile);
  // Checked before anything is loaded or swept, so a mistyped extension does not cost a long run.
  // An empty name asks for no chart and passes.
  if (!request.plotFile.empty() && !picture) {
    err << "zentra: --plot: " << numtext::shownName(request.plotFile)
        << ": the name ends in neither .svg, .pdf nor .png\n";
    return platform::kUsageStatus;
  }
  ModelerSettings settings;
  SpeakerModel model;
  // Named as the browser would name it after loading it from XFILES, as the plots are.
  const std::string name =
      "XFILES\\" + std::filesystem::path(request.modelFile).filename().string();
  // A status other than zero ends the command at once; settings and model are used only after a
  // zero.
  if (const int opened = openCurveCommand(request, name, files, settings, model, err))
    return opened;
  MeasuredDrivers measured;
  if (const int loaded =
          loadMeasuredFiles(request.measured, request.modelFile, model, files, measured, err))
    return loaded;
  ToleranceEnvelope envelope;
  if (request.measured.empty()) {
    envelope = toleranceEnvelope(model, curveFrequencies(settings), request.sweep);
  } else {
    // The grid keeps one value per frequency, so the envelope's points follow this list.
    const std::vector<double> frequencies = curveFrequencies(settings, 0);
    // The files onto the grid once, before the runs' threads start.
    const MeasuredGrid grid(model, measured, frequencies, 1, model.driverCount);
    // The notes are complete once the grid is built, so they can go out before the sweep.
    writeMeasuredNotes(grid.notes(), err);
    envelope = measuredToleranceEnvelope(model, grid, request.sweep);
  }
  if (picture) {
    auto canvas = platform::drawReportChart(
        toleranceReportChart(model, envelope, sweepSummary(request.sweep)), {});
    // A chart that could not be drawn and one that could not be written end in the same status, so
    // both share one error path.
    const platform::Status written = canvas
                                         ? canvas.value().write(request.plotFile, *picture, files)
                                         : platform::Status(platform::failure(canvas.error()));
    if (!written) {
      err << "zentra: " << written.error() << "\n";
      return platform::kFailedStatus;
    }
  }
  writeEnvelope(envelope, request.sweep, request.format, out);
  return platform::kDoneStatus;
}

}  // namespace modeler
