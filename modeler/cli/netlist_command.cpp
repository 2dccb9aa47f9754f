/*
 * Turns a loaded model into the text of a SPICE circuit, with one section per driver and an AC
 * sweep that follows the response curve's grid. Voice coil loads from the command line are parsed
 * on their own and matched to drivers by slot number; a driver without one keeps its load
 * resistor. The run loads the model, checks the loads against its driver count, asks whether the
 * sections can be written, and only then composes the text. The same sections are built once for
 * that check and again for the text, so both see the same circuit.
 */
#include "modeler/cli/netlist_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "modeler/engine/response_curve.h"
#include "network/ladder_elements.h"
#include "numtext/number_text.h"
#include "numtext/plain_numbers.h"
#include "platform/core/cp437.h"
#include "platform/session/command_line.h"

namespace modeler {
namespace {

// Text of blanks alone, or none at all, gives an empty string; leading blanks are kept.
std::string trimmed(const std::string& text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// A plain decimal number and nothing else: no blanks, no hex, no "inf".
bool readNumber(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // All three tests are needed: the conversion accepts "4x" up to the x, and it reads "inf" and
  // "nan" without an error.
  return error == std::errc() && at == end && std::isfinite(value);
}

// The pointer refers into the caller's loads, and null means that the driver has no voice coil
// given. With duplicates the first would win, but runNetlist refuses them beforehand.
const ThieleSmallLoad* loadOf(std::span<const ThieleSmallLoad> loads, int slot) {
  for (const ThieleSmallLoad& load : loads)
    if (load.slot == slot) return &load;
  return nullptr;
}

// Le is held in henries and shown in millihenries, the unit in which it is typed.
std::string coilText(const network::ThieleSmall& coil) {
  return "Re " + numtext::significantText(coil.reOhms) + " ohm, Le " +
         numtext::significantText(coil.leHenries * 1000) + " mH, fs " +
         numtext::significantText(coil.fsHz) + " Hz, Qms " + numtext::significantText(coil.qms) +
         ", Qes " + numtext::significantText(coil.qes);
}

// The model as the circuit's comments and the messages name it.
std::string shownModel(std::string_view name) {
  return name == platform::kStandardStreamName ? "standard input" : numtext::shownName(name);
}

}  // namespace

platform::Result<ThieleSmallLoad> parseThieleSmallLoad(std::string_view text) {
  // The message quotes the whole argument before the reason, so the user can tell which one was
  // refused.
  const auto fail = [text](const std::string& why) {
    return platform::failure(numtext::quotedItem(text) + ": " + why);
  };
  const auto equals = text.find('=');
  if (equals == std::string_view::npos)
    return fail("give the driver and its voice coil as N=RE,LE_MH,FS,QMS,QES");
  ThieleSmallLoad load;
  const std::string_view slot = text.substr(0, equals);
  const char* slotEnd = slot.data() + slot.size();
  if (auto [at, error] = std::from_chars(slot.data(), slotEnd, load.slot);
      error != std::errc() || at != slotEnd || load.slot < 1 || load.slot > kMaxDrivers)
    return fail("the driver number must be 1 to 9");
  double leMillihenries = 0;
  network::ThieleSmall& coil = load.driver;
  // The two arrays run in parallel, in the order the numbers are typed. The pointers store each
  // number straight into its field, except Le, which waits in a local until it is converted.
  double* fields[] = {&coil.reOhms, &leMillihenries, &coil.fsHz, &coil.qms, &coil.qes};
  const char* names[] = {"RE", "LE_MH", "FS", "QMS", "QES"};
  std::string_view rest = text.substr(equals + 1);
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    const auto comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    // A comma must follow each number but the last. With four numbers the fourth has no comma
    // after it and is refused; with six the fifth still has one and is refused.
    if ((comma == std::string_view::npos) != (i + 1 == std::size(fields)))
      return fail("give five numbers after the driver: RE,LE_MH,FS,QMS,QES");
    if (!readNumber(item, *fields[i]))
      return fail(std::string(names[i]) + " " + numtext::quotedItem(item) + " is not a number");
    // A coil without inductance is a coil; no other part may vanish.
    if (i == 1 ? *fields[i] < 0 : !(*fields[i] > 0))
      return fail(std::string(names[i]) + " must be " + (i == 1 ? "0 or more" : "above 0"));
    // After the last number there is no comma, and npos + 1 would wrap to 0 and keep the same
    // text, so that case is set to empty.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  // Typed in millihenries and held in henries: 0.5 becomes 0.0005.
  coil.leHenries = leMillihenries / 1000;
  return load;
}

std::vector<network::NetlistSection> modelNetlistSections(const SpeakerModel& model,
                                                          std::span<const ThieleSmallLoad> loads) {
  std::vector<network::NetlistSection> sections;
  for (int slot = 1; slot <= model.driverCount && slot <= kMaxDrivers; ++slot) {
    const DriverParams& driver = model.drivers[slot];
    // The reference points into the vector and is valid only until the next section is added, so
    // the section must be completed within this pass.
    network::NetlistSection& section = sections.emplace_back();
    const std::string n = std::to_string(slot);
    // The driver number goes into the label, the message name and the name suffix, which keeps the
    // sections apart: driver 2 gives "d2", "driver 2" and "_d2".
    section.label = "d" + n;
    section.who = "driver " + n;
    section.nameSuffix = "_d" + n;
    section.crossoverChoice = driver.crossoverChoice;
    section.components = driver.components;
    const std::string_view name = network::choiceName(driver.crossoverChoice);
    section.heading =
        "Driver " + n + ": " +
        (driver.crossoverChoice == crossover::kNone || name.empty() ? std::string("no network")
                                                                    : std::string(name));
    // The description is trimmed first, so one made of blanks adds no empty parentheses to the
    // heading, and then converted from code page 437 to UTF-8.
    if (const std::string description = trimmed(driver.description); !description.empty())
      section.heading += " (" + platform::cp437ToUtf8(description) + ")";
    for (int k = 0; k < network::kComponentSlots; ++k) {
      // A slot whose element has no letter keeps an empty part name. The number is the component's
      // slot k, counted from 0, so names may skip numbers where slots are unused.
      const char letter = network::letterOf(network::elementOf(driver.crossoverChoice, k).kind);
      if (letter != 0) section.partNames[k] = std::string(1, letter) + std::to_string(k);
    }
    // A given voice coil takes precedence over the load resistor, and it is also used for a driver
    // without a network. A driver with neither gets no load note.
    if (const ThieleSmallLoad* load = loadOf(loads, slot)) {
      section.voiceCoil = load->driver;
      section.loadNote = "into its voice coil, " + coilText(load->driver) +
                         ": Re and Le in series with the moving system Res || Lces || Cmes";
    } else if (driver.crossoverChoice != crossover::kNone) {
      section.loadNote = "into its load resistor k0, R0";
    }
  }
  return sections;
}

network::AcSweep modelSweep(const ModelerSettings& settings) {
  // The grid as the response curve walks it; a model's drivers do not move it.
  const SpeakerModel empty;
  double first = 0, last = 0;
  // The walk's index starts at 1, so the first call sets the start; the end is overwritten on each
  // call and keeps the last frequency. This takes the limits from the grid itself and not from the
  // typed range.
  computeResponseCurve(empty, settings, [&](int index, float frequencyHz, float, float) {
    if (index == 1) first = frequencyHz;
    last = frequencyHz;
  });
  return {network::pointsPerDecadeOf(resolutionStep(settings.resolution)), first, last};
}

std::string modelNetlist(const SpeakerModel& model, const ModelerSettings& settings,
                         std::span<const ThieleSmallLoad> loads, std::string_view modelName) {
  const network::AcSweep sweep = modelSweep(settings);
  std::string resolution(resolutionLabel(settings.resolution));
  // The label may end in a blank, which would leave two blanks before "grid" in the note.
  if (resolution.ends_with(' ')) resolution.pop_back();
  const std::string shown = shownModel(modelName);
  const std::vector<std::string> notes = {
      "Written by zentra " ZENTRA_VERSION " from " + shown + ".",
      "Vsrc (1 V) drives every driver's network in parallel, as the amplifier does.",
      "V(dN_load) is the voltage across driver N: its network's voltage transfer.",
      "I(Vin_dN) is the current into network N: V(in) / I(Vin_dN) is its input impedance,",
      "and V(in) / -I(Vsrc) the impedance the amplifier sees.",
      "The drivers' acoustic responses are not in the circuit: zentra's summed response is the",
      "sum over N of V(dN_load) times driver N's own response.",
      "The analysis spans the " + resolution + " grid, " + numtext::significantText(sweep.startHz) +
          " to " + numtext::significantText(sweep.stopHz) + " Hz, at least as densely.",
  };
  const std::vector<network::NetlistSection> sections = modelNetlistSections(model, loads);
  return network::spiceNetlist("* ZENTRA model " + shown + ": crossover networks", notes, sections,
                               sweep);
}

int runNetlist(const NetlistRequest& request, platform::FileLayer& files, std::ostream& out,
               std::ostream& err) {
  ModelerSettings settings;
  SpeakerModel model;
  // The path as typed also serves as the model's name here, and shownModel turns "-" into
  // "standard input" for the messages and comments.
  if (const int status =
          openCurveCommand(request.curve, request.curve.modelFile, files, settings, model, err))
    return status;
  const std::string shown = shownModel(request.curve.modelFile);
  // These checks need the driver count, so they come after the model is loaded. Parsing has
  // already held the slot to 1 or more.
  for (std::size_t i = 0; i < request.loads.size(); ++i) {
    const int slot = request.loads[i].slot;
    if (slot > model.driverCount) {
      err << "zentra netlist: --ts " << slot << ": " << shown << " has "
          << (model.driverCount == 1 ? "1 driver" : std::to_string(model.driverCount) + " drivers")
          << "\n";
      return platform::kUsageStatus;
    }
    for (std::size_t j = 0; j < i; ++j)
      if (request.loads[j].slot == slot) {
        err << "zentra netlist: --ts " << slot << ": given twice\n";
        return platform::kUsageStatus;
      }
  }
  // Checked on its own because a model without drivers gives an empty list of sections, and the
  // sweep alone is no circuit.
  if (model.driverCount == 0) {
    err << "zentra netlist: " << shown << " has no drivers: there is no circuit to write\n";
    return platform::kFailedStatus;
  }
  if (const std::string refusal =
          network::netlistRefusal(modelNetlistSections(model, request.loads));
      !refusal.empty()) {
    err << "zentra netlist: " << shown << ": " << refusal << "\n";
    return platform::kFailedStatus;
  }
  // The text is complete before any output is opened, so a refused model leaves an existing output
  // file as it was.
  const std::string text = modelNetlist(model, settings, request.loads, request.curve.modelFile);
  // No file name and "-" both mean the output stream.
  if (request.outputFile.empty() || request.outputFile == platform::kStandardStreamName) {
    out << text;
    return platform::kDoneStatus;
  }
  if (auto written = files.replaceFile(request.outputFile, text, platform::FileRole::kNamedStream);
      !written) {
    err << "zentra netlist: " << written.error() << "\n";
    return platform::kFailedStatus;
  }
  return platform::kDoneStatus;
}

}  // namespace modeler
