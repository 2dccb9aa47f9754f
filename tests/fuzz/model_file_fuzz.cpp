// The model file reader: what loads stays inside the model's limits, can be saved (unless a text
// holds a control character, which the writer names), and loads back from the saved text to the
// same values (numbers compared in their seven-digit file form, texts without trailing blanks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "modeler/cli/show_command.h"
#include "modeler/model/model_file.h"
#include "numtext/number_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using modeler::DriverParams;
using modeler::SpeakerModel;

// Only blanks are cut, not tabs or line ends. "AB  " has its last non-blank at index 1, so 2
// characters stay. For an empty or all-blank text the search gives npos, and npos + 1 wraps to 0,
// which yields an empty string.
std::string trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Splits at CR LF and ends each piece with a bare "\n", the last one too, so a text with and
// without its final CR LF compares equal. An empty text stays empty.
std::string linesTrimmed(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    out += trimmed(text.substr(start, end - start)) + "\n";
    // Steps over the CR LF. After an unterminated last line this lands past the end and stops the
    // loop: in "a  \r\nb" start goes 0, 5, 8 with a size of 6.
    start = end + 2;
  }
  return out;
}

// Two floats that differ only beyond the digits formatNumber keeps count as the same, since the
// file cannot hold the difference.
void requireSameNumber(float a, float b, std::string_view what) {
  fuzz::require(numtext::formatNumber(a) == numtext::formatNumber(b), what,
                numtext::formatNumber(a) + "vs" + numtext::formatNumber(b));
}

// Decides whether a failed save is excusable. It looks at the model's texts in the slots in use,
// which count from 1.
bool holdsControlCharacter(const SpeakerModel& model) {
  auto control = [](const std::string& text) {
    // The unsigned type matters: with a signed char, bytes from 128 up would be negative and pass
    // for control characters.
    for (unsigned char c : text)
      if (c < 32) return true;
    return false;
  };
  if (control(model.description)) return true;
  for (int slot = 1; slot <= model.driverCount; ++slot)
    if (control(model.drivers[slot].description) || control(model.drivers[slot].polarity))
      return true;
  return false;
}

// Runs before the other checks on a loaded model, because their loops index drivers by
// driverCount.
void requireLimits(const SpeakerModel& model) {
  fuzz::require(model.driverCount >= 0 && model.driverCount <= modeler::kMaxDrivers,
                "driver count 0..9");
  fuzz::require(model.description.size() <= modeler::kModelDescriptionWidth, "model description");
  for (int slot = 1; slot <= model.driverCount; ++slot) {
    const DriverParams& d = model.drivers[slot];
    fuzz::require(d.description.size() <= modeler::kDriverDescriptionWidth, "driver description");
    fuzz::require(d.polarity.size() <= 1, "polarity is one letter");
    fuzz::require(d.crossoverChoice >= 0 && d.crossoverChoice <= modeler::crossover::kLast,
                  "crossover choice 0..13");
    // Without a crossover the component list needs no terminator, so it is not examined.
    if (d.crossoverChoice == 0) continue;
    bool terminated = false;
    for (float k : d.components) terminated = terminated || k < 0;
    fuzz::require(terminated, "a component list ends in a negative value within 17 entries");
  }
}

// The first model's driver count bounds the loop for both, so the counts are compared first.
void requireSame(const SpeakerModel& a, const SpeakerModel& b) {
  fuzz::require(a.driverCount == b.driverCount, "driver count survives a save");
  fuzz::require(trimmed(a.description) == trimmed(b.description), "model description survives",
                a.description + "|" + b.description);
  for (int slot = 1; slot <= a.driverCount; ++slot) {
    const DriverParams& x = a.drivers[slot];
    const DriverParams& y = b.drivers[slot];
    fuzz::require(trimmed(x.description) == trimmed(y.description), "driver description survives",
                  x.description + "|" + y.description);
    // These are compared exactly, with no detour through the seven-digit text.
    fuzz::require(x.lowCornerHz == y.lowCornerHz && x.highCornerHz == y.highCornerHz &&
                      x.highRolloffOrder == y.highRolloffOrder &&
                      x.stepFrequencyHz == y.stepFrequencyHz &&
                      x.crossoverChoice == y.crossoverChoice,
                  "integer fields survive a save");
    // Unlike the descriptions, polarity is not trimmed: a single blank and an empty text count as
    // different.
    fuzz::require(x.polarity == y.polarity, "polarity survives", x.polarity + "|" + y.polarity);
    requireSameNumber(x.lowDamping, y.lowDamping, "low damping");
    requireSameNumber(x.highDamping, y.highDamping, "high damping");
    requireSameNumber(x.sensitivityDb, y.sensitivityDb, "sensitivity");
    requireSameNumber(x.depthInches, y.depthInches, "depth");
    requireSameNumber(x.stepHeightDb, y.stepHeightDb, "step height");
    // Covers the whole array, including entries behind the negative terminator, so those must
    // survive a save as well.
    for (std::size_t k = 0; k < x.components.size(); ++k)
      requireSameNumber(x.components[k], y.components[k], "component");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SpeakerModel model;
  // A recognisable text, so that a refused read which had already overwritten the description
  // shows up below.
  model.description = "kept when the file ends early";
  const SpeakerModel before = model;
  // Found without its namespace through the type of its model argument.
  if (!readModelText(model, text)) {
    fuzz::require(model.description == before.description && model.driverCount == 0,
                  "a refused file leaves the model untouched");
    return 0;
  }
  requireLimits(model);
  (void)modeler::describeModel(model);

  auto saved = modeler::modelFileText(model);
  if (!saved) {
    // A text with a control character loads (zentra show makes it visible) but cannot be
    // written; the writer says so, and nothing else may stop it.
    fuzz::require(holdsControlCharacter(model) &&
                      saved.error().find("holds the control character") != std::string::npos,
                  "a model that loads can be saved", saved.error());
    return 0;
  }
  // A fresh model, so a value missing from the saved text cannot be masked by one left from the
  // first load.
  SpeakerModel again;
  auto reloaded = readModelText(again, saved.value());
  fuzz::require(reloaded.ok(), "the saved text loads", saved.value());
  requireSame(model, again);
  // A second save also catches differences in whatever the writer puts out but requireSame does
  // not compare.
  auto savedAgain = modeler::modelFileText(again);
  // Strings are written as they are, blank padding included, and read without it.
  fuzz::require(savedAgain.ok() && linesTrimmed(savedAgain.value()) == linesTrimmed(saved.value()),
                "saving the reloaded model gives the same text", saved.value());
  return 0;
}
