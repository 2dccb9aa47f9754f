/*
 * Computes the impedance of a model's driver networks and of what the amplifier sees, and writes
 * it as a table, CSV or ZMA, with a chart on request. The run loads the model, checks the driver,
 * loads the measured files, builds the frequency grid, and then computes one set of curves that
 * the outputs share. The per-network curves feed the columns of the table and CSV, while the
 * summary, the chart and the ZMA are taken from the total alone. Notes and errors go to the error
 * stream, apart from the results.
 */
#include "modeler/cli/impedance_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numbers>

#include "modeler/model/zma_writer.h"
#include "modeler/plot/response_report.h"
#include "numtext/number_text.h"
#include "numtext/plain_numbers.h"
#include "platform/session/command_line.h"

namespace modeler {
namespace {

using Complex = std::complex<double>;

// std::arg gives radians from -pi to pi, so the phase stays within -180 to 180 degrees and is not
// unwrapped along the curve.
double degreesOf(Complex z) {
  return std::arg(z) * 180 / std::numbers::pi;
}

// The column names of the curves: "Z1" for driver 1's network, "Z" for the parallel sum.
std::vector<std::string> curveNames(const ImpedanceCurves& curves, int driver) {
  std::vector<std::string> names;
  for (int slot : curves.slots) names.push_back("Z" + std::to_string(slot));
  if (driver == 0) names.push_back("Z");
  return names;
}

// The order must match curveNames: one column per slot, then the total when no single driver was
// asked for. The pointers refer into `curves`, so it must outlive the result and its networks must
// not be resized meanwhile.
std::vector<const std::vector<Complex>*> columnsOf(const ImpedanceCurves& curves, int driver) {
  std::vector<const std::vector<Complex>*> columns;
  for (const std::vector<Complex>& network : curves.networks) columns.push_back(&network);
  if (driver == 0) columns.push_back(&curves.total);
  return columns;
}

void writeTable(const ImpedanceCurves& curves, int driver, std::ostream& out) {
  const auto names = curveNames(curves, driver);
  const auto columns = columnsOf(curves, driver);
  out << "    k  frequency Hz";
  for (const std::string& name : names)
    out << numtext::rightAligned(name + " ohms", 10) << numtext::rightAligned(name + " deg", 8);
  out << "\n";
  // Rows are indexed by frequency, so each network curve and the total need as many values as
  // frequencyHz. The printed index starts at 1.
  for (std::size_t i = 0; i < curves.frequencyHz.size(); ++i) {
    out << numtext::rightAligned(std::to_string(i + 1), 5)
        << numtext::rightAligned(numtext::fixedText(curves.frequencyHz[i], 2), 14);
    for (const auto* column : columns)
      out << numtext::rightAligned(numtext::fixedText(std::abs((*column)[i]), 2), 10)
          << numtext::rightAligned(numtext::fixedText(degreesOf((*column)[i]), 1), 8);
    out << "\n";
  }
}

void writeCsv(const ImpedanceCurves& curves, int driver, std::ostream& out) {
  out << "index,frequency_hz";
  // The name is taken by copy because its first letter is changed: "Z1" becomes the headings
  // z1_ohms and z1_deg, and the sum's "Z" becomes z_ohms and z_deg.
  for (std::string name : curveNames(curves, driver)) {
    name[0] = 'z';
    out << "," << name << "_ohms," << name << "_deg";
  }
  out << "\n";
  const auto columns = columnsOf(curves, driver);
  for (std::size_t i = 0; i < curves.frequencyHz.size(); ++i) {
    out << i + 1 << "," << numtext::fixedText(curves.frequencyHz[i], 4);
    for (const auto* column : columns)
      out << "," << numtext::fixedText(std::abs((*column)[i]), 4) << ","
          << numtext::fixedText(degreesOf((*column)[i]), 3);
    out << "\n";
  }
}

// "driver 2 \"TWEETER\"", as the measured data's notes name a driver.
std::string driverTitle(const SpeakerModel& model, int slot) {
  std::string title = "driver " + std::to_string(slot);
  std::string description = model.drivers[slot].description;
  // Cuts the padding blanks at the end. For a description of blanks alone the search gives npos,
  // and npos + 1 wraps to 0, so the whole text is erased and the title stays "driver 2".
  description.erase(description.find_last_not_of(' ') + 1);
  if (!description.empty())
    title += " " + numtext::quotedItem(description, kDriverDescriptionWidth);
  return title;
}

std::string whatIsDriven(int driver) {
  return driver == 0 ? "system (all networks in parallel)"
                     : "driver " + std::to_string(driver) + "'s network";
}

// Pairs each frequency with the total, which for a single driver is that driver's own network.
std::vector<network::ImpedancePoint> drivenCurve(const ImpedanceCurves& curves) {
  std::vector<network::ImpedancePoint> driven;
  for (std::size_t i = 0; i < curves.frequencyHz.size(); ++i)
    driven.push_back({curves.frequencyHz[i], curves.total[i]});
  return driven;
}

platform::ReportCurve reportCurveOf(const ImpedanceCurves& curves, const std::string& name) {
  platform::ReportCurve curve;
  curve.name = name;
  curve.frequencyHz = curves.frequencyHz;
  for (const Complex& z : curves.total) {
    // The chart's level field carries ohms here, not decibels; impedanceReportChart sets the axis
    // title to match.
    curve.levelDb.push_back(std::abs(z));
    curve.phaseDegrees.push_back(degreesOf(z));
  }
  return curve;
}

}  // namespace

std::string drivenSummary(const ImpedanceCurves& curves, int driver) {
  // The summary result can be empty, which is reported as "no points" and not dereferenced.
  const auto summary = network::summarizeImpedance(drivenCurve(curves));
  return whatIsDriven(driver) + ": " + (summary ? impedanceSummaryText(*summary) : "no points");
}

platform::ReportChart impedanceReportChart(const SpeakerModel& model, const ImpedanceCurves& curves,
                                           const std::string& summary, const ImpedanceCurves* more,
                                           const std::string& moreName) {
  platform::ReportChart chart;
  // The summary's subject goes into the title, so that its figures fit the line below.
  const std::size_t colon = summary.find(": ");
  // Splits the text that drivenSummary builds at its first ": ". "driver 2's network: minimum ..."
  // puts "driver 2's network" in the title and "minimum ..." in the subtitle. Without the
  // separator the title says "system" and the whole text becomes the subtitle, so a change to that
  // separator must be made in both places.
  chart.title = reportName(model) + ", impedance of the " +
                (colon == std::string::npos ? std::string("system") : summary.substr(0, colon));
  chart.subtitle = colon == std::string::npos ? summary : summary.substr(colon + 2);
  chart.levelTitle = "Impedance (ohms)";
  chart.curves.push_back(reportCurveOf(curves, reportName(model)));
  if (more) chart.curves.push_back(reportCurveOf(*more, moreName));
  return chart;
}

ImpedanceCurves impedanceCurves(const SpeakerModel& model, const MeasuredDrivers& measured,
                                int driver, std::span<const double> frequencyHz) {
  ImpedanceCurves curves;
  curves.frequencyHz.assign(frequencyHz.begin(), frequencyHz.end());
  // Slots count from 1, and the clamp keeps the loop within kMaxDrivers whatever count the model
  // holds.
  const int count = std::clamp<int>(model.driverCount, 0, kMaxDrivers);
  for (int slot = 1; slot <= count; ++slot) {
    if (driver != 0 && slot != driver) continue;
    // The model keeps no resistor for a driver without a network.
    const MeasuredDriver& data = measured[slot];
    // The note is for a driver with neither a network nor at least one ZMA point. Its curve is
    // still computed and added below, so that slots and networks stay the same length.
    if (model.drivers[slot].crossoverChoice == crossover::kNone &&
        !(data.zma && !data.zma->points.empty()))
      curves.notes.push_back(driverTitle(model, slot) +
                             " has no network and no ZMA: its impedance is not known, and the "
                             "amplifier is taken to see none");
    MeasuredResult z = networkInputImpedance(model, measured, slot, frequencyHz);
    curves.slots.push_back(slot);
    curves.networks.push_back(std::move(z.values));
    curves.notes.insert(curves.notes.end(), z.notes.begin(), z.notes.end());
  }
  // One driver needs no parallel sum: its curve is the total. If no slot matched, the total is
  // filled with zeros to the grid's length, so code that reads it by frequency index stays in
  // range.
  if (driver != 0) {
    curves.total = curves.networks.empty() ? std::vector<Complex>(frequencyHz.size())
                                           : curves.networks.front();
    return curves;
  }
  // In parallel the admittances add; an open network adds none, a short makes the whole a short.
  curves.total.assign(frequencyHz.size(), std::numeric_limits<double>::infinity());
  // Each point starts at infinity and keeps that value when no network adds any admittance, so a
  // system that is open there is reported as open. Two networks of 8 ohms add 1/8 + 1/8 = 0.25,
  // which gives 4 ohms.
  for (std::size_t i = 0; i < frequencyHz.size(); ++i) {
    Complex admittance = 0;
    bool shorted = false;
    for (const std::vector<Complex>& network : curves.networks) {
      const Complex z = network[i];
      // A value that is not finite stands for an open network. It is skipped and not inverted,
      // because complex arithmetic on infinities can give NaN, which would spoil the sum.
      if (!std::isfinite(std::abs(z))) continue;
      // Zero must be caught before the division below. One short settles the point, so the
      // remaining networks need not be looked at.
      if (z == Complex(0)) {
        shorted = true;
        break;
      }
      admittance += 1.0 / z;
    }
    if (shorted)
      curves.total[i] = 0;
    else if (admittance != Complex(0))
      curves.total[i] = 1.0 / admittance;
  }
  return curves;
}

std::string impedanceSummaryText(const network::ImpedanceSummary& s) {
  return "minimum " + numtext::fixedText(s.minimumOhms, 2) + " ohms at " +
         numtext::fixedText(s.minimumHz, 1) + " Hz, largest phase " +
         numtext::fixedText(s.largestPhaseDegrees, 1) + " degrees at " +
         numtext::fixedText(s.largestPhaseHz, 1) + " Hz, EPDR " +
         numtext::fixedText(s.epdrOhms, 2) + " ohms at " + numtext::fixedText(s.epdrHz, 1) + " Hz";
}

int runImpedance(const ImpedanceRequest& request, std::string_view date, platform::FileLayer& files,
                 std::ostream& out, std::ostream& err) {
  ModelerSettings settings;
  SpeakerModel model;
  // Named as the browser would name it, for the picture's title.
  const std::string name =
      "XFILES\\" + std::filesystem::path(request.modelFile).filename().string();
  if (const int opened = openCurveCommand(request, name, files, settings, model, err))
    return opened;
  if (const int refused = refuseMissingDriver(request.driver, model, err)) return refused;
  MeasuredDrivers measured;
  if (const int loaded =
          loadMeasuredFiles(request.measured, request.modelFile, model, files, measured, err))
    return loaded;

  // The grid depends on the range and resolution that openCurveCommand stored in the settings, so
  // it can only be built after that call.
  const std::vector<double> frequencies = curveFrequencies(settings, request.pointsPerOctave);
  const ImpedanceCurves curves = impedanceCurves(model, measured, request.driver, frequencies);
  const std::vector<network::ImpedancePoint> driven = drivenCurve(curves);
  const std::string summaryLine = drivenSummary(curves, request.driver);
  writeMeasuredNotes(curves.notes, err);
  if (!request.plotFile.empty()) {
    // The picture is made before the text output, so a failure here ends the run before any table,
    // CSV or ZMA text is written.
    auto canvas = platform::drawReportChart(impedanceReportChart(model, curves, summaryLine),
                                            request.picture.size);
    if (!canvas) {
      err << "zentra: " << canvas.error() << "\n";
      return platform::kFailedStatus;
    }
    if (auto written = platform::writePicture(canvas.value(), request.plotFile,
                                              request.picture.format, files, out);
        !written) {
      err << "zentra: " << written.error() << "\n";
      return platform::kFailedStatus;
    }
  }

  switch (request.format) {
    case ImpedanceFormat::kTable:
      writeTable(curves, request.driver, out);
      out << summaryLine << "\n";
      break;
    case ImpedanceFormat::kCsv:
      writeCsv(curves, request.driver, out);
      // The summary goes to the error stream so that the CSV output holds only the heading and the
      // data rows.
      err << "zentra: " << summaryLine << "\n";
      break;
    case ImpedanceFormat::kZma: {
      // Building the text can fail, for instance when a point of the total is infinite because the
      // networks are open there; nothing of the ZMA has been written by then.
      auto text = zmaText(driven, "zentra " ZENTRA_VERSION " impedance");
      if (!text) {
        err << "zentra: " << text.error() << "\n";
        return platform::kFailedStatus;
      }
      // The curve's own comment lines go after the program's line, before the columns.
      std::string comments = "* model: " + numtext::shownName(request.modelFile) + "\n" +
                             "* date: " + std::string(date) + "\n" + "* curve: " + summaryLine +
                             "\n";
      for (const MeasuredFileArgument& a : request.measured.zma)
        comments += "* zma " + std::to_string(a.slot) + ": " + numtext::shownName(a.path) + "\n";
      for (const std::string& note : curves.notes) comments += "* note: " + note + "\n";
      std::string whole = text.value();
      // The position after the first line break is the start of the second line, so the program's
      // own line stays first and the added comments follow it.
      whole.insert(whole.find('\n') + 1, comments);
      out << whole;
      break;
    }
  }
  return platform::kDoneStatus;
}

}  // namespace modeler
