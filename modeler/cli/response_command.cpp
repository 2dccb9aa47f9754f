/*
 * Computes a model's frequency response and writes it as a table, CSV or FRD. A plain request goes
 * through responsePoints, which runs the float engine behind the plot; a request with measured
 * files, a single driver or its own grid goes through measuredResponsePoints, which works in
 * double on a given list of frequencies. Both produce the same point records, so the writers need
 * not know which way was taken. Notes gathered on the measured way go to the error stream and into
 * the header's remarks, which the FRD writer prints.
 */
#include "modeler/cli/response_command.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "modeler/engine/response_curve.h"
#include "modeler/model/model_file.h"
#include "numtext/number_text.h"
#include "numtext/plain_numbers.h"
#include "platform/session/command_line.h"

namespace modeler {
namespace {

// Five decimals, used for the float curve, while the measured curve uses std::numbers::pi. The two
// conversions differ by about 0.00015 degrees at 180 degrees, so swapping one for the other can
// change a last printed digit.
constexpr float kPi = 3.14159f;

// The column widths 5, 14, 10 and 11 match the heading text, so a change to one needs a change to
// the other.
void writeTable(const std::vector<ResponsePoint>& points, std::ostream& out) {
  out << "    k  frequency Hz  level dB  phase deg\n";
  for (const ResponsePoint& p : points)
    out << numtext::rightAligned(std::to_string(p.index), 5)
        << numtext::rightAligned(numtext::fixedText(p.frequencyHz, 2), 14)
        << numtext::rightAligned(numtext::fixedText(p.levelDb, 2), 10)
        << numtext::rightAligned(numtext::fixedText(p.phaseDegrees, 1), 11) << "\n";
}

// Every point is written here, even where two frequencies print alike; the FRD writer drops such
// repeats.
void writeCsv(const std::vector<ResponsePoint>& points, std::ostream& out) {
  out << "index,frequency_hz,level_db,phase_deg\n";
  for (const ResponsePoint& p : points)
    out << p.index << "," << numtext::fixedText(p.frequencyHz, 4) << ","
        << numtext::fixedText(p.levelDb, 4) << "," << numtext::fixedText(p.phaseDegrees, 3) << "\n";
}

void writeFrd(const std::vector<ResponsePoint>& points, const ResponseHeader& header,
              std::ostream& out) {
  const ModelerSettings& settings = header.settings;
  out << "* zentra " ZENTRA_VERSION " response\n";
  out << "* model: " << numtext::shownName(header.modelFile) << "\n";
  out << "* date: " << header.date << "\n";
  const std::string range =
      "range " + limitText(settings.lowLimitHz) + " to " + limitText(settings.highLimitHz) + " Hz";
  // The grid is named by whichever setting made it: the points per octave when positive, otherwise
  // the resolution label.
  if (header.pointsPerOctave > 0) {
    out << "* grid: " << header.pointsPerOctave << " points per octave, " << range << "\n";
  } else {
    std::string resolution(resolutionLabel(settings.resolution));
    // Removes a single trailing space, which would otherwise stand before the comma.
    if (resolution.ends_with(' ')) resolution.pop_back();
    out << "* resolution: " << resolution << ", " << range << "\n";
  }
  for (const std::string& remark : header.remarks) out << "* " << remark << "\n";
  out << "* columns: frequency (Hz), level (dB), phase (degrees)\n";
  // Readers of this format want strictly rising frequencies, as printed.
  double last = -1;
  for (const ResponsePoint& p : points) {
    const std::string f = numtext::fixedText(p.frequencyHz, 4);
    // The comparison uses the printed text read back, not the full value: 20.00001 and 20.00004
    // both print as 20.0000, so the second is skipped. Starting from -1 lets a first frequency of
    // 0 through.
    const double value = std::strtod(f.c_str(), nullptr);
    if (value <= last) continue;
    last = value;
    out << f << " " << numtext::fixedText(p.levelDb, 4) << " "
        << numtext::fixedText(p.phaseDegrees, 3) << "\n";
  }
}

// "2 \"TWEETER\"": a driver's number and its description.
std::string driverLabel(const SpeakerModel& model, int slot) {
  std::string title = std::to_string(slot);
  std::string description = model.drivers[slot].description;
  // For a description of blanks alone, find_last_not_of returns npos, and npos + 1 wraps to 0, so
  // the whole text is erased and the label is just the number.
  description.erase(description.find_last_not_of(' ') + 1);
  if (!description.empty())
    title += " " + numtext::quotedItem(description, kDriverDescriptionWidth);
  return title;
}

// The FRD's lines on what the curve is and what it was made from.
std::vector<std::string> remarksOf(const ResponseRequest& request, const SpeakerModel& model) {
  std::vector<std::string> remarks;
  if (request.driver > 0) {
    bool measured = false;
    // Only an FRD for this driver counts as measured. With just a ZMA the remark still says
    // parametric driver, and the ZMA is listed on its own line further down.
    for (const MeasuredFileArgument& a : request.measured.frd) measured |= a.slot == request.driver;
    remarks.push_back("driver: " + driverLabel(model, request.driver) +
                      (measured ? ", its FRD" : ", the model's parametric driver") +
                      (request.alone ? " alone, without its network, depth and polarity"
                                     : ", after its network"));
  }
  for (const MeasuredFileArgument& a : request.measured.frd)
    remarks.push_back("frd " + std::to_string(a.slot) + ": " + numtext::shownName(a.path));
  for (const MeasuredFileArgument& a : request.measured.zma)
    remarks.push_back("zma " + std::to_string(a.slot) + ": " + numtext::shownName(a.path));
  return remarks;
}

}  // namespace

std::vector<ResponsePoint> responsePoints(const SpeakerModel& model,
                                          const ModelerSettings& settings) {
  std::vector<ResponsePoint> points;
  // The engine calls back once per grid point with the index, frequency, magnitude and phase in
  // radians. A magnitude of 1 becomes 0 dB and 0.5 becomes about -6.02 dB.
  computeResponseCurve(model, settings, [&](int k, float f, float m, float p) {
    const float levelDb = 20 * std::log10(m), phaseDegrees = p * 180 / kPi;
    points.push_back({k, f, levelDb, phaseDegrees});
  });
  return points;
}

std::vector<ResponsePoint> measuredResponsePoints(const SpeakerModel& model,
                                                  const MeasuredDrivers& measured, int driver,
                                                  bool alone, std::span<const double> frequencyHz,
                                                  std::vector<std::string>& notes) {
  MeasuredResult result;
  // Driver 0 is tested first, so `alone` has no effect on the system sum.
  if (driver == 0) {
    result = measuredSystemResponse(model, measured, frequencyHz);
  } else if (alone) {
    // The driver as its file or its model has it: nothing in front of it, at the baffle.
    SpeakerModel bare = model;
    // The network, depth and polarity are neutralised in a copy, since the caller's model is const
    // and is still needed as it was. The measured data is passed on unchanged under the same
    // driver number.
    DriverParams& d = bare.drivers[driver];
    d.crossoverChoice = crossover::kNone;
    d.depthInches = 0;
    d.polarity = "N";
    result = measuredDriverResponse(bare, measured, driver, frequencyHz);
  } else {
    result = measuredDriverResponse(model, measured, driver, frequencyHz);
  }
  // Notes are appended, so what the caller already collected stays in place.
  notes.insert(notes.end(), result.notes.begin(), result.notes.end());
  std::vector<ResponsePoint> points;
  for (std::size_t i = 0; i < frequencyHz.size(); ++i) {
    // The floor keeps a complete cancellation from reaching log10 as 0, which would give minus
    // infinity as the level. The phase is taken from the unclamped value.
    const double m = std::max(std::abs(result.values[i]), double(kSilentMagnitude));
    points.push_back({int(i) + 1, frequencyHz[i], 20 * std::log10(m),
                      std::arg(result.values[i]) * 180 / std::numbers::pi});
  }
  return points;
}

void writeResponse(const std::vector<ResponsePoint>& points, ResponseFormat format,
                   const ResponseHeader& header, std::ostream& out) {
  switch (format) {
    case ResponseFormat::kTable:
      writeTable(points, out);
      break;
    case ResponseFormat::kCsv:
      writeCsv(points, out);
      break;
    case ResponseFormat::kFrd:
      writeFrd(points, header, out);
      break;
  }
}

int runResponse(const ResponseRequest& request, std::string_view date, platform::FileLayer& files,
                std::ostream& out, std::ostream& err) {
  ModelerSettings settings;
  SpeakerModel model;
  if (const int opened = openCurveCommand(request, request.modelFile, files, settings, model, err))
    return opened;

  // This check needs the loaded model, and it runs before the measured files are read, so a wrong
  // driver number is reported ahead of any trouble with those files.
  if (const int refused = refuseMissingDriver(request.driver, model, err)) return refused;
  MeasuredDrivers measured;
  if (const int loaded =
          loadMeasuredFiles(request.measured, request.modelFile, model, files, measured, err))
    return loaded;

  // The header copies the settings, so it must be built after openCurveCommand has filled them.
  ResponseHeader header{request.modelFile, std::string(date), settings, request.pointsPerOctave};
  // With nothing special requested the points come from the plot's own engine. Setting any one of
  // these three options moves the whole computation to the measured way, even when no file was
  // given.
  if (request.measured.empty() && request.driver == 0 && request.pointsPerOctave == 0) {
    writeResponse(responsePoints(model, settings), request.format, header, out);
    return platform::kDoneStatus;
  }
  std::vector<std::string> notes;
  const std::vector<double> frequencies = curveFrequencies(settings, request.pointsPerOctave);
  const std::vector<ResponsePoint> points =
      measuredResponsePoints(model, measured, request.driver, request.alone, frequencies, notes);
  // This assignment replaces the remarks, so the notes have to be added after it. They also go to
  // `err` because the table and the CSV have no comment lines to carry them.
  header.remarks = remarksOf(request, model);
  for (const std::string& note : notes) header.remarks.push_back("note: " + note);
  writeMeasuredNotes(notes, err);
  writeResponse(points, request.format, header, out);
  return platform::kDoneStatus;
}

}  // namespace modeler
