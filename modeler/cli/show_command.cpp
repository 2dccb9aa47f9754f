/*
 * Prints a model file either as a readable description or as the text the program would save. Both
 * ways start from the same loaded model: describeModel builds the whole description as one string
 * from small text helpers, while the file form comes from modelFileText, which can fail. Output is
 * written only once its text is complete, so a failure leaves `out` untouched. Text that came from
 * the file passes through shownText or numtext::shownName before it is shown.
 */
#include "modeler/cli/show_command.h"

#include <cstdio>
#include <string_view>

#include "modeler/cli/component_text.h"
#include "modeler/model/model_file.h"
#include "network/ladder_elements.h"
#include "numtext/number_text.h"
#include "numtext/plain_numbers.h"
#include "platform/core/cp437.h"
#include "platform/session/command_line.h"

namespace modeler {
namespace {

// Q is 1 / (2 DR), so a DR of 0.5 gives a Q of 1. At DR 0 the Q is left out, as the division has
// no finite result.
std::string damping(float dr) {
  std::string text = "DR " + numtext::significantText(dr);
  if (dr != 0) text += ", Q " + numtext::significantText(1 / (2 * dr));
  return text;
}

// "load", "series L", "shunt C", "parallel R"; "not used" past the choice's list.
std::string roleText(const network::Element& element) {
  if (element.placement == network::Placement::kNone) return "not used";
  if (element.placement == network::Placement::kLoad) return "load";
  return std::string(network::placementName(element.placement)) + " " +
         network::letterOf(element.kind);
}

// Text from the file for the terminal: its CP437 as UTF-8, control codes as \xNN so that none
// of them acts on the terminal (or hides in a glyph that looks like text).
std::string shownText(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) {
    // Codes below 32 and code 127 are written out as four characters: an escape byte, 27, becomes
    // \x1B. The buffer of 8 holds these and the closing zero.
    if (c < 32 || c == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      platform::appendUtf8(out, platform::cp437ToUnicode(c));
    }
  }
  return out;
}

// Values start at column 28, counting the two spaces of indent. A longer label is not cut, and its
// value then follows without a gap, so new labels should stay under 26 characters.
void row(std::string& out, std::string_view label, const std::string& value) {
  std::string line = "  " + std::string(label);
  if (line.size() < 28) line.append(28 - line.size(), ' ');
  out += line + value + "\n";
}

}  // namespace

std::string describeModel(const SpeakerModel& model) {
  std::string out;
  if (!model.filePath.empty()) out += "File: " + numtext::shownName(model.filePath) + "\n";
  out +=
      "Model: " +
      (model.description.empty() ? std::string("(no description)") : shownText(model.description)) +
      "\n";
  out += "Drivers: " + std::to_string(model.driverCount) + "\n";
  out += "Reference level: " + numtext::significantText(model.referenceLevel) + " dB\n";
  // Drivers are numbered from 1. The second bound keeps the index within kMaxDrivers even if the
  // stored count is larger.
  for (int slot = 1; slot <= model.driverCount && slot <= kMaxDrivers; ++slot) {
    const DriverParams& d = model.drivers[slot];
    out += "\nDriver " + std::to_string(slot) + ": " +
           (d.description.empty() ? std::string("(no description)") : shownText(d.description)) +
           "\n";
    // A corner of 0 Hz stands for no corner, and its damping is then not shown. The high corner
    // and the response step below follow the same rule.
    row(out, "Low frequency corner",
        d.lowCornerHz == 0 ? "none"
                           : std::to_string(d.lowCornerHz) + " Hz, " + damping(d.lowDamping));
    row(out, "High frequency corner",
        d.highCornerHz == 0 ? "none"
                            : std::to_string(d.highCornerHz) + " Hz, " + damping(d.highDamping) +
                                  ", roll-off order " + std::to_string(d.highRolloffOrder));
    row(out, "Polarity inverted", d.polarity.empty() ? "(not set)" : shownText(d.polarity));
    row(out, "Sensitivity", numtext::significantText(d.sensitivityDb) + " dB");
    row(out, "Depth displacement", numtext::significantText(d.depthInches) + " in");
    row(out, "Response step",
        d.stepFrequencyHz == 0 ? "none"
                               : std::to_string(d.stepFrequencyHz) + " Hz, " +
                                     numtext::significantText(d.stepHeightDb) + " dB");
    const int choice = d.crossoverChoice;
    // Choices outside the known range are shown as "none" and never reach choiceName or elementOf.
    if (choice <= 0 || choice >= network::kChoiceCount) {
      row(out, "Crossover", "none");
      continue;
    }
    row(out, "Crossover",
        std::string(network::choiceName(choice)) + " (choice " + std::to_string(choice) + ")");
    // The list as stored, up to its closing negative value.
    for (int k = 0; k < network::kComponentSlots && d.components[k] >= 0; ++k) {
      const network::Element element = network::elementOf(choice, k);
      row(out, "  k" + std::to_string(k) + " " + roleText(element),
          componentText(element.kind, d.components[k]));
    }
  }
  return out;
}

int runShow(const std::string& hostFile, bool asFile, platform::FileLayer& files, std::ostream& out,
            std::ostream& err) {
  SpeakerModel model;
  // The model is cleared before loading, so that anything the loader does not set has a defined
  // starting state.
  clearModel(model);
  auto status = loadModelFile(model, hostFile, hostFile, files);
  if (!status) {
    err << "zentra: " << status.error() << "\n";
    return platform::kFailedStatus;
  }
  if (!asFile) {
    out << describeModel(model);
    return platform::kDoneStatus;
  }
  // The text is made anew from the loaded model rather than copied from the file, so it can differ
  // from the input in layout.
  auto text = modelFileText(model);
  if (!text) {
    err << "zentra: " << numtext::shownName(hostFile) << ": " << text.error() << "\n";
    return platform::kFailedStatus;
  }
  out << text.value();
  return platform::kDoneStatus;
}

}  // namespace modeler
