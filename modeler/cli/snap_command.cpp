#include "modeler/cli/snap_command.h"

#include <cstdio>

#include "modeler/engine/response_grid.h"
#include "modeler/model/model_file.h"
#include "numtext/number_text.h"

namespace modeler {
namespace {

// Six significant digits, as `zentra show` gives them.
std::string number(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  return buf;
}

std::string componentText(network::ElementKind kind, float value) {
  switch (kind) {
    case network::ElementKind::kInductor:
      return number(static_cast<double>(value) * 1e3) + " mH";
    case network::ElementKind::kCapacitor:
      return number(static_cast<double>(value) * 1e6) + " µF";
    default:
      return number(value) + " ohm";
  }
}

std::string padded(std::string text, std::size_t width) {
  std::size_t shown = 0;
  for (unsigned char c : text) shown += (c & 0xC0) != 0x80;  // a UTF-8 sequence is one
  if (shown < width) text.append(width - shown, ' ');
  return text;
}

std::string listText(const SpeakerModel& model, network::Series series,
                     const std::vector<SnappedComponent>& parts,
                     const network::LevelDeviation& deviation) {
  const std::string name(network::seriesName(series));
  std::string out;
  if (!model.filePath.empty()) out += "File: " + numtext::shownName(model.filePath) + "\n";
  out += "Standard values: " + name + " (ideal -> chosen)\n";
  for (int slot = 1; slot <= model.driverCount && slot <= kMaxDrivers; ++slot) {
    const int choice = model.drivers[slot].crossoverChoice;
    const std::string_view network = network::choiceName(choice);
    out += "\nDriver " + std::to_string(slot) + ": " +
           (choice == 0 || network.empty() ? std::string("no network") : std::string(network)) +
           "\n";
    for (const SnappedComponent& part : parts) {
      if (part.slot != slot) continue;
      std::string line = "  k" + std::to_string(part.k) + " " +
                         std::string(network::placementName(part.element.placement)) + " " +
                         network::letterOf(part.element.kind);
      line = padded(padded(line, 16) + componentText(part.element.kind, part.ideal), 32);
      if (!part.snapped) {
        out += line + "(kept: no standard value)\n";
        continue;
      }
      char change[32];
      std::snprintf(change, sizeof change, "%+.1f %%",
                    (static_cast<double>(part.chosen) / part.ideal - 1) * 100);
      out += line + "-> " + componentText(part.element.kind, part.chosen) + " (" + change + ")\n";
    }
  }
  if (deviation.found) {
    char figures[64];
    std::snprintf(figures, sizeof figures, "%+.2f dB at %.0f Hz", deviation.db,
                  deviation.frequencyHz);
    out += "\nWith " + name +
           " values, the largest deviation of the summed level from the ideal model: " + figures +
           " (20 Hz to 20 kHz).\n";
  } else {
    out += "\nWith " + name +
           " values, the summed level has no point to compare with the ideal model.\n";
  }
  return out;
}

}  // namespace

std::vector<SnappedComponent> snapModel(SpeakerModel& model, network::Series series) {
  std::vector<SnappedComponent> parts;
  for (int slot = 1; slot <= model.driverCount && slot <= kMaxDrivers; ++slot) {
    DriverParams& driver = model.drivers[slot];
    bool changed = false;
    // k0 is the driver itself; the list ends at its first negative value.
    for (int k = 1; k < network::kComponentSlots && driver.components[k] >= 0; ++k) {
      const network::Element element = network::elementOf(driver.crossoverChoice, k);
      if (element.kind == network::ElementKind::kNone) break;
      const float ideal = driver.components[k];
      const network::SnappedValue part = network::snapToSeries(ideal, series);
      const float chosen = part.snapped ? static_cast<float>(part.value) : ideal;
      parts.push_back({slot, k, element, ideal, chosen, part.snapped});
      changed = changed || chosen != ideal;
      driver.components[k] = chosen;
    }
    if (changed) prepareNetwork(driver);
  }
  return parts;
}

network::LevelDeviation modelLevelDeviation(const SpeakerModel& ideal, const SpeakerModel& chosen) {
  const std::vector<float> frequencies = network::comparisonFrequencies();
  const std::size_t n = frequencies.size();
  std::vector<float> idealMagnitude(n), chosenMagnitude(n), phase(n);
  systemResponseGrid(ideal, ideal.driverCount, frequencies.data(), n, idealMagnitude.data(),
                     phase.data());
  systemResponseGrid(chosen, chosen.driverCount, frequencies.data(), n, chosenMagnitude.data(),
                     phase.data());
  return network::largestLevelDeviation(frequencies, idealMagnitude, chosenMagnitude);
}

int runSnap(const SnapRequest& request, platform::FileLayer& files, std::ostream& out,
            std::ostream& err) {
  SpeakerModel ideal;
  clearModel(ideal);
  if (auto loaded = loadModelFile(ideal, request.modelFile, request.modelFile, files); !loaded) {
    err << loaded.error() << "\n";
    return 1;
  }
  SpeakerModel chosen = ideal;
  const std::vector<SnappedComponent> parts = snapModel(chosen, request.series);

  if (!request.outputFile.empty()) {
    auto text = modelFileText(chosen);
    if (!text) {
      err << numtext::shownName(request.outputFile) << ": " << text.error() << "\n";
      return 1;
    }
    if (request.outputFile == "-") {
      out << text.value();
      return 0;
    }
    if (auto written =
            files.replaceFile(request.outputFile, text.value(), platform::FileRole::kNamedStream);
        !written) {
      err << "zentra snap: " << written.error() << "\n";
      return 1;
    }
  }
  out << listText(ideal, request.series, parts, modelLevelDeviation(ideal, chosen));
  if (!request.outputFile.empty() && request.outputFile != "-")
    out << "Written to " << numtext::shownName(request.outputFile) << ".\n";
  return 0;
}

}  // namespace modeler
