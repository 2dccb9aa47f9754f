/*
 * Replaces the component values of a model's networks by standard ones and reports what that does
 * to the summed level. The loaded model is kept as the ideal, and a copy is snapped; snapModel
 * changes that copy and returns a record of each component, which listText prints beside the
 * deviation between the two models. Coil resistance takes part in the deviation and the list but
 * is not stored in the model. Given coils are checked first, so a wrong one stops the run before
 * any output is made.
 */
#include "modeler/cli/snap_command.h"

#include <complex>
#include <cstdio>

#include "modeler/cli/component_text.h"
#include "modeler/engine/measured_response.h"
#include "modeler/engine/response_grid.h"
#include "modeler/model/model_file.h"
#include "numtext/number_text.h"
#include "numtext/plain_numbers.h"
#include "platform/session/command_line.h"

namespace modeler {
namespace {

// What the coils' resistance is, in one line; "" for ideal coils.
std::string coilLine(const network::CoilWire& wire) {
  if (wire.empty()) return "";
  std::string line = "Coil resistance: ";
  if (wire.perMillihenryGiven)
    line += numtext::significantText(wire.ohmPerMillihenry) + " ohm per mH";
  // With both a rate and single values the line reads "... ohm per mH, or as given"; with single
  // values alone it reads "as given".
  if (!wire.given.empty()) line += wire.perMillihenryGiven ? ", or as given" : "as given";
  return line +
         ", in series with each chosen coil\n"
         "(in the deviation only: a model file holds no coil resistance)\n";
}

// `model` is the ideal one; the chosen values come from `parts`. The parts are scanned once for
// each driver, which groups them under its heading and keeps their order by k.
std::string listText(const SpeakerModel& model, network::Series series,
                     const network::CoilWire& wire, const std::vector<SnappedComponent>& parts,
                     const network::LevelDeviation& deviation) {
  const std::string name(network::seriesName(series));
  const std::string values =
      wire.empty() ? name + " values" : name + " values and the coils' resistance";
  std::string out;
  if (!model.filePath.empty()) out += "File: " + numtext::shownName(model.filePath) + "\n";
  out += "Standard values: " + name + " (ideal -> chosen)\n";
  out += coilLine(wire);
  for (int slot = 1; slot <= model.driverCount && slot <= kMaxDrivers; ++slot) {
    const int choice = model.drivers[slot].crossoverChoice;
    // Either choice 0 or a choice without a name is shown as "no network".
    const std::string_view network = network::choiceName(choice);
    out += "\nDriver " + std::to_string(slot) + ": " +
           (choice == 0 || network.empty() ? std::string("no network") : std::string(network)) +
           "\n";
    for (const SnappedComponent& part : parts) {
      if (part.slot != slot) continue;
      std::string line = "  k" + std::to_string(part.k) + " " +
                         std::string(network::placementName(part.element.placement)) + " " +
                         network::letterOf(part.element.kind);
      // The role is padded to column 16 and the ideal value to column 32, so that the arrows line
      // up below each other.
      line = numtext::leftAligned(
          numtext::leftAligned(line, 16) + componentText(part.element.kind, part.ideal), 32);
      const std::string coil = wire.empty() || part.element.kind != network::ElementKind::kInductor
                                   ? ""
                                   : ", " + numtext::significantText(part.coilResistance) + " ohm";
      // A component that could not be snapped has the same chosen and ideal value, so no change is
      // worked out. Its coil resistance is still shown.
      if (!part.snapped) {
        out += line + "(kept: no standard value)" + coil + "\n";
        continue;
      }
      char change[32];
      // The change is relative to the ideal: 1.07 replaced by 1.00 gives -6.5 %. The cast makes
      // the division run in double, and the sign is printed for increases too.
      std::snprintf(change, sizeof change, "%+.1f %%",
                    (static_cast<double>(part.chosen) / part.ideal - 1) * 100);
      out += line + "-> " + componentText(part.element.kind, part.chosen) + " (" + change + ")" +
             coil + "\n";
    }
  }
  if (deviation.found) {
    char figures[64];
    std::snprintf(figures, sizeof figures, "%+.2f dB at %.0f Hz", deviation.db,
                  deviation.frequencyHz);
    out += "\nWith " + values +
           ", the largest deviation of the summed level from the ideal model: " + figures +
           " (20 Hz to 20 kHz).\n";
  } else {
    out +=
        "\nWith " + values + ", the summed level has no point to compare with the ideal model.\n";
  }
  return out;
}

}  // namespace

// Works in place, so a caller that wants to compare must copy the model first. The returned
// records hold both values of each component, including those that were kept.
std::vector<SnappedComponent> snapModel(SpeakerModel& model, network::Series series,
                                        const network::CoilWire& wire) {
  std::vector<SnappedComponent> parts;
  for (int slot = 1; slot <= model.driverCount && slot <= kMaxDrivers; ++slot) {
    DriverParams& driver = model.drivers[slot];
    bool changed = false;
    // k0 is the driver itself; the list ends at its first negative value.
    for (int k = 1; k < network::kComponentSlots && driver.components[k] >= 0; ++k) {
      const network::Element element = network::elementOf(driver.crossoverChoice, k);
      // Values stored beyond the choice's own components are left as they are and get no record.
      if (element.kind == network::ElementKind::kNone) break;
      const float ideal = driver.components[k];
      const network::SnappedValue part = network::snapToSeries(ideal, series);
      const float chosen = part.snapped ? static_cast<float>(part.value) : ideal;
      // The resistance is worked out from the chosen inductance, not the ideal one, because the
      // chosen coil is the one that will be in the circuit.
      const double coil = element.kind == network::ElementKind::kInductor
                              ? network::coilResistanceOf(wire, slot, k, chosen)
                              : 0;
      parts.push_back({slot, k, element, ideal, chosen, part.snapped, coil});
      changed = changed || chosen != ideal;
      driver.components[k] = chosen;
    }
    // Called once per driver after its whole list is final, so that the network is prepared from
    // the new values and not from a mixture. A driver whose values all stayed the same is skipped.
    if (changed) prepareNetwork(driver);
  }
  return parts;
}

// Both models are computed on the same frequencies, so equal indexes can be compared. One phase
// buffer serves both calls, the second overwriting the first, because only levels matter here.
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

// Without coil data this falls back to the plain comparison. Otherwise the ideal model still goes
// through the float grid, while the chosen one needs measuredSystemResponse, as that takes series
// resistances.
network::LevelDeviation modelLevelDeviation(const SpeakerModel& ideal, const SpeakerModel& chosen,
                                            const network::CoilWire& wire) {
  if (wire.empty()) return modelLevelDeviation(ideal, chosen);
  const std::vector<float> frequencies = network::comparisonFrequencies();
  const std::size_t n = frequencies.size();
  std::vector<float> idealMagnitude(n), chosenMagnitude(n), phase(n);
  systemResponseGrid(ideal, ideal.driverCount, frequencies.data(), n, idealMagnitude.data(),
                     phase.data());
  MeasuredDrivers coils;
  for (int slot = 1; slot <= chosen.driverCount && slot <= kMaxDrivers; ++slot) {
    const DriverParams& driver = chosen.drivers[slot];
    // Nothing but the coil resistance is set, so no measured curves enter the sum. The resistances
    // follow from the chosen model's components, which must therefore be snapped already.
    coils[slot].coilResistance =
        network::coilResistancesOf(wire, slot, driver.crossoverChoice, driver.components);
  }
  const std::vector<double> grid(frequencies.begin(), frequencies.end());
  const MeasuredResult sum = measuredSystemResponse(chosen, coils, grid);
  // The sum is complex and in double; its absolute value is narrowed to float to match the ideal
  // magnitudes in the comparison.
  for (std::size_t i = 0; i < n; ++i)
    chosenMagnitude[i] = static_cast<float>(std::abs(sum.values[i]));
  return network::largestLevelDeviation(frequencies, idealMagnitude, chosenMagnitude);
}

platform::Status checkGivenCoils(const SpeakerModel& model, const network::CoilWire& wire) {
  for (const network::GivenCoil& coil : wire.given) {
    const std::string name =
        "driver " + std::to_string(coil.slot) + "'s k" + std::to_string(coil.k);
    // Tested first because the driver number is used as an index just below. Asking for driver 3
    // in a model of two gives "driver 3's k2: the model has 2 drivers". The first coil that does
    // not fit ends the check.
    if (coil.slot > model.driverCount || coil.slot > kMaxDrivers)
      return platform::failure("--coil-resistance: " + name + ": the model has " +
                               std::to_string(model.driverCount) +
                               (model.driverCount == 1 ? " driver" : " drivers"));
    const network::Element element =
        network::elementOf(model.drivers[coil.slot].crossoverChoice, coil.k);
    if (element.kind == network::ElementKind::kInductor) continue;
    if (element.kind == network::ElementKind::kNone)
      return platform::failure("--coil-resistance: driver " + std::to_string(coil.slot) +
                               "'s network has no k" + std::to_string(coil.k));
    return platform::failure(
        "--coil-resistance: " + name + " is a " +
        (element.kind == network::ElementKind::kCapacitor ? "capacitor" : "resistor") +
        ", not a coil");
  }
  return platform::success();
}

int runSnap(const SnapRequest& request, platform::FileLayer& files, std::ostream& out,
            std::ostream& err) {
  SpeakerModel ideal;
  clearModel(ideal);
  if (auto loaded = loadModelFile(ideal, request.modelFile, request.modelFile, files); !loaded) {
    err << loaded.error() << "\n";
    return 1;
  }
  if (auto coils = checkGivenCoils(ideal, request.coilWire); !coils) {
    err << "zentra snap: " << coils.error() << "\n";
    return platform::kUsageStatus;
  }
  // From here on `ideal` must stay unchanged: the list and the deviation both compare against it.
  SpeakerModel chosen = ideal;
  const std::vector<SnappedComponent> parts = snapModel(chosen, request.series, request.coilWire);

  if (!request.outputFile.empty()) {
    // The text is made before the output is touched, so a model that cannot be written as text
    // leaves an existing file alone.
    auto text = modelFileText(chosen);
    if (!text) {
      err << numtext::shownName(request.outputFile) << ": " << text.error() << "\n";
      return 1;
    }
    // On standard output the model text stands alone: returning here keeps the list from being
    // mixed into it.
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
  // Printed after the file is written, so a failed write gives an error line and no list.
  out << listText(ideal, request.series, request.coilWire, parts,
                  modelLevelDeviation(ideal, chosen, request.coilWire));
  if (!request.outputFile.empty() && request.outputFile != "-")
    out << "Written to " << numtext::shownName(request.outputFile) << ".\n";
  return 0;
}

}  // namespace modeler
