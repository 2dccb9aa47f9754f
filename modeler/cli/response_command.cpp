#include "modeler/cli/response_command.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "modeler/engine/response_curve.h"
#include "modeler/model/model_file.h"
#include "numtext/number_text.h"
#include "platform/session/command_line.h"

namespace modeler {
namespace {

constexpr float kPi = 3.14159f;

// A fixed-point number with `decimals` places and '.' as the point; a value that rounds to zero
// has no minus sign.
std::string fixed(float value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
  std::string text = buf;
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void writeTable(const std::vector<ResponsePoint>& points, std::ostream& out) {
  out << "    k  frequency Hz  level dB  phase deg\n";
  for (const ResponsePoint& p : points)
    out << padded(std::to_string(p.index), 5) << padded(fixed(p.frequencyHz, 2), 14)
        << padded(fixed(p.levelDb, 2), 10) << padded(fixed(p.phaseDegrees, 1), 11) << "\n";
}

void writeCsv(const std::vector<ResponsePoint>& points, std::ostream& out) {
  out << "index,frequency_hz,level_db,phase_deg\n";
  for (const ResponsePoint& p : points)
    out << p.index << "," << fixed(p.frequencyHz, 4) << "," << fixed(p.levelDb, 4) << ","
        << fixed(p.phaseDegrees, 3) << "\n";
}

void writeFrd(const std::vector<ResponsePoint>& points, const ResponseHeader& header,
              std::ostream& out) {
  const ModelerSettings& settings = header.settings;
  out << "* zentra " ZENTRA_VERSION " response\n";
  out << "* model: " << numtext::shownName(header.modelFile) << "\n";
  out << "* date: " << header.date << "\n";
  std::string resolution(resolutionLabel(settings.resolution));
  if (resolution.ends_with(' ')) resolution.pop_back();
  out << "* resolution: " << resolution << ", range " << limitText(settings.lowLimitHz) << " to "
      << limitText(settings.highLimitHz) << " Hz\n";
  out << "* columns: frequency (Hz), level (dB), phase (degrees)\n";
  // Readers of this format want strictly rising frequencies, as printed.
  double last = -1;
  for (const ResponsePoint& p : points) {
    const std::string f = fixed(p.frequencyHz, 4);
    const double value = std::strtod(f.c_str(), nullptr);
    if (value <= last) continue;
    last = value;
    out << f << " " << fixed(p.levelDb, 4) << " " << fixed(p.phaseDegrees, 3) << "\n";
  }
}

}  // namespace

std::vector<ResponsePoint> responsePoints(const SpeakerModel& model,
                                          const ModelerSettings& settings) {
  std::vector<ResponsePoint> points;
  computeResponseCurve(model, settings, [&](int k, float f, float m, float p) {
    points.push_back({k, f, 20 * std::log10(m), p * 180 / kPi});
  });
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

  writeResponse(responsePoints(model, settings), request.format,
                {request.modelFile, std::string(date), settings}, out);
  return platform::kDoneStatus;
}

}  // namespace modeler
