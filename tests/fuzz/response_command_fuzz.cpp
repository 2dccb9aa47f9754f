// `zentra response` in-process on a fuzzed model file and settings (the words its command line
// hands over): a refused range changes nothing; the points walk the grid upwards from the low
// limit; the FRD text's frequencies rise strictly, as printed; every format is written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "modeler/cli/response_command.h"
#include "modeler/model/model_file.h"
#include "tests/fuzz/fuzz_support.h"

// The input is split into a resolution word, two limits and a flag, and what remains is read as a
// model file. The settings start at their defaults, may take the resolution and the limits, and
// then drive responsePoints over the model. The points it returns go through writeResponse once
// per format. Text that does not read as a model ends the run early, so the later checks see
// readable models only.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static const char* const kResolutions[] = {"low", "MED", "High", "none"};
  const std::optional<modeler::Resolution> resolution =
      modeler::resolutionNamed(kResolutions[input.ConsumeIntegralInRange(0, 3)]);
  // These are finite floats of either sign and any size, so negative, huge and reversed limits
  // reach applyRange, but NaN does not.
  const float low = input.ConsumeFloatingPoint<float>();
  const float high = input.ConsumeFloatingPoint<float>();
  const bool range = input.ConsumeBool();
  modeler::SpeakerModel model;
  // The provider takes numbers from the end of the input, so the model text is its untouched
  // front. This call takes all that is left and has to come last.
  if (!modeler::readModelText(model, input.ConsumeRemainingBytesAsString())) return 0;

  modeler::ModelerSettings settings;
  if (resolution) settings.resolution = *resolution;
  const modeler::ModelerSettings before = settings;
  if (range && !modeler::applyRange(settings, low, high)) {
    fuzz::require(
        settings.lowLimitHz == before.lowLimitHz && settings.highLimitHz == before.highLimitHz,
        "a refused range changes nothing");
  }
  fuzz::require(settings.lowLimitHz >= 11 && settings.highLimitHz <= 40000 &&
                    settings.lowLimitHz < settings.highLimitHz,
                "the range the options box allows");

  const auto points = modeler::responsePoints(model, settings);
  fuzz::require(!points.empty() && points.size() < 100000, "a grid of points");
  for (std::size_t i = 0; i < points.size(); ++i) {
    fuzz::require(points[i].frequencyHz > settings.lowLimitHz,
                  "the grid starts above the low limit");
    if (i > 0) fuzz::require(points[i].frequencyHz > points[i - 1].frequencyHz, "the grid rises");
  }
  // A single point has no predecessor to test, and size() - 2 would wrap around for it.
  fuzz::require(points.size() < 2 || points[points.size() - 2].frequencyHz < settings.highLimitHz,
                "the grid ends at the first point at or above the high limit");

  const modeler::ResponseHeader header{"FUZZ.MOD", "01-01-2000", settings};
  for (auto format : {modeler::ResponseFormat::kTable, modeler::ResponseFormat::kCsv,
                      modeler::ResponseFormat::kFrd}) {
    std::ostringstream out;
    modeler::writeResponse(points, format, header, out);
    fuzz::require(!out.str().empty(), "every format writes");
    if (format != modeler::ResponseFormat::kFrd) continue;
    std::istringstream lines(out.str());
    std::string line;
    // Starting below zero lets a first frequency of 0 pass. A line strtod cannot read also gives
    // 0, which fails anywhere after the first data line.
    double last = -1;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] == '*') continue;
      const double frequency = std::strtod(line.c_str(), nullptr);
      fuzz::require(frequency > last, "FRD frequencies rise strictly", line);
      last = frequency;
    }
  }
  return 0;
}
