/*
 * Builds the readable parts list of a computed design: heading, one block per section, notes and,
 * where standard values were chosen, those values with their effect on the summed level.
 * partsListText joins the pieces; partsListSections delivers the parts as data, which the netlist
 * uses as well, so names and order are settled in one place. The note on cancelling drivers comes
 * from a sweep over the audio band that adds the drivers' outputs as complex numbers. The design
 * is only read here, so its networks, polarities and sensitivities must be set beforehand.
 */
#include "designer/model/parts_list.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "network/ladder_elements.h"
#include "numtext/number_text.h"

namespace designer {
namespace {

// screenNumber keeps one leading position for the sign; it is dropped unless it holds a minus, so
// the text can follow a label directly.
std::string number(float value) {
  return numtext::screenNumber(value).substr(value < 0 ? 0 : 1);
}

// Components are held in henries and farads: an L of 0.0004268 prints as 0.4268 mH, a C of
// 0.0000047 as 4.70 µF.
std::string valueText(char kind, float value) {
  if (kind == 'L') return builderNumber(value * 1000) + " mH";
  if (kind == 'C')
    return builderNumber(static_cast<float>(static_cast<double>(value) * 1000000)) + " µF";
  return builderNumber(value) + " ohm";
}

constexpr double kNullDb = -10;  // a sum this far below the loudest driver is a cancellation

// The sum at each grid frequency over the loudest single driver there, in dB; slot `flipped`
// (0 for none) taken in the other polarity. The lowest such point and its frequency.
struct Dip {
  double db = 0;
  double frequencyHz = 0;
};

Dip deepestDip(const DesignModel& design, int flipped) {
  // The start value lies above any real level, so the first usable point replaces it. If no point
  // is usable it stays, and cancellationNote finds no dip.
  Dip deepest{1E300, 0};
  // Twenty-four steps to the octave give 240 points, the last near 19.9 kHz; the next would be
  // 20480 Hz.
  const double step = std::pow(2.0, 1.0 / 24);
  for (double f = 20; f <= 20000 * 1.0001; f *= step) {
    const double w = 6.28318 * f;
    std::complex<double> sum = 0;
    double loudest = 0;
    for (int slot = 1; slot <= design.driverCount; ++slot) {
      const DesignDriver& driver = design.drivers[slot];
      const network::NetworkPolynomial& p = driver.network;
      const network::NetworkFactor factor = network::evaluateNetwork(p, static_cast<float>(w));
      // Decibels become an amplitude ratio, 20 dB being a factor of 10. The factor s^sPower adds
      // w^sPower to the magnitude and sPower quarter turns to the angle below. A sensitivity
      // shared by all drivers cancels in the division by the loudest, so only differences between
      // them count.
      const double magnitude = std::pow(10.0, driver.sensitivityDb / 20.0) * p.gain *
                               std::pow(w, p.sPower) * factor.magnitude;
      // The two tests act as an exclusive or: the flipped slot trades its polarity, the others
      // keep theirs. Slots start at 1, so 0 flips none.
      const bool inverted = (driver.polarity == "Y") != (slot == flipped);
      const double angle = p.sPower * 1.570795 + factor.angle + (inverted ? 3.14159265 : 0);
      sum += std::polar(magnitude, angle);
      loudest = std::max(loudest, std::abs(magnitude));
    }
    // Where no driver has any output there is no reference level, and the division below would be
    // by zero.
    if (!(loudest > 0)) continue;
    const double db = 20 * std::log10(std::abs(sum) / loudest);
    // An exact cancellation gives minus infinity, which still compares as the lowest; of equal
    // dips the one at the lowest frequency stays.
    if (db < deepest.db) deepest = {db, f};
  }
  return deepest;
}

// The value in the unit the list shows it in.
double shownValue(char kind, float value) {
  // The factors must match those in valueText and the units in unitOf: partLine prints the ideal
  // value through valueText and the chosen one through these two.
  if (kind == 'L') return static_cast<double>(value) * 1000;
  if (kind == 'C') return static_cast<double>(value) * 1000000;
  return value;
}

const char* unitOf(char kind) {
  return kind == 'L' ? " mH" : kind == 'C' ? " µF" : " ohm";
}

// Characters as the terminal shows them: a UTF-8 sequence is one.
std::size_t shownWidth(const std::string& text) {
  std::size_t width = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so µ, two bytes in UTF-8,
  // takes one column and the C lines align with the L lines.
  for (unsigned char c : text) width += (c & 0xC0) != 0x80;
  return width;
}

// A coil's resistance to three significant digits, as a builder reads it ("0.36", "1.2").
std::string resistanceText(double ohms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", ohms);
  return buf;
}

// "  L2 = 0.4268 mH", and with a chosen part "-> 0.39 mH (-8.6 %)" beside it in one column;
// with `coils` a coil's wire after it (", 0.12 ohm").
std::string partLine(const std::string& name, char kind, float ideal, const SnappedPart* part,
                     bool coils) {
  std::string line = "  " + name + " = " + valueText(kind, ideal);
  // Without a chosen part the line ends after the ideal value, as it does in a list without
  // standard values.
  if (part == nullptr) return line + "\n";
  const std::string coil =
      coils && kind == 'L' ? ", " + resistanceText(part->coilResistance) + " ohm" : "";
  constexpr std::size_t kChosenColumn = 22;
  // "  L2 = 0.4268 mH" is 16 characters wide and gets six blanks, so the arrow starts in the same
  // column on each line that is padded.
  if (shownWidth(line) < kChosenColumn) line.append(kChosenColumn - shownWidth(line), ' ');
  if (!part->snapped) return line + "  (kept: no standard value)" + coil + "\n";
  char change[32];
  // The ratio uses the unrounded values, so it can differ slightly from one worked out from the
  // printed figures. Both are in the same base unit, which cancels.
  std::snprintf(change, sizeof change, "%+.1f %%",
                (static_cast<double>(part->chosen) / part->ideal - 1) * 100);
  return line + "-> " + standardNumber(static_cast<float>(shownValue(kind, part->chosen))) +
         unitOf(kind) + " (" + change + ")" + coil + "\n";
}

// Descriptions are stored padded with blanks; one that is all blanks comes back empty, and
// partsListText then leaves its line out.
std::string trimmed(const std::string& text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

}  // namespace

std::string builderNumber(float value) {
  // Infinity and NaN print without an exponent, so the search for 'e' below would return null.
  if (!std::isfinite(value)) return number(value);
  char buf[64];
  // Below 1 four significant digits (0.4268), from 1 on two decimals (66.02, 1.78); the exponent
  // of the value rounded to four digits decides, so 0.99996 is 1.00.
  std::snprintf(buf, sizeof buf, "%.3e", static_cast<double>(value));
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  // 0.04268 has exponent -2 and gets 5 decimals, which keeps four significant digits. The cap of
  // 12 limits the length for very small values, at the cost of digits.
  const int decimals = value != 0 && exponent < 0 ? std::min(12, 3 - exponent) : 2;
  // The largest float takes 39 digits, a point, two decimals and perhaps a sign, 43 characters,
  // which buf holds.
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
  std::string text = buf;
  if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-')
    text.erase(0, 1);  // a tiny negative is 0.00, not -0.00
  return text;
}

std::string standardNumber(float value) {
  // Zero and negative values have no logarithm to take the exponent from, so they go to the
  // general form along with the non-finite ones.
  if (!(value > 0) || !std::isfinite(value)) return builderNumber(value);
  // Two significant digits, the most any series value has.
  const int exponent = static_cast<int>(std::floor(std::log10(static_cast<double>(value))));
  char buf[64];
  // 0.39 has exponent -1 and gets two decimals, 4.7 has 0 and gets one, and 220 has 2, where the
  // max keeps the decimals from going negative.
  std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 1 - exponent), static_cast<double>(value));
  return buf;
}

// An empty result means no advice; partsListHeading then adds no line.
std::string_view phaseAdvice(const DesignModel& design) {
  if (design.driverCount != 2) return "";
  if (design.order == 1) return "Connect drivers IN phase.";
  if (design.order == 2) return "Connect drivers OUT of phase.";
  return "";
}

// Sweeps the design as it stands and, only if that shows a cancellation, once more for each driver
// with that one inverted. The inversion whose deepest dip is shallowest is the one suggested.
std::string cancellationNote(const DesignModel& design) {
  const Dip given = deepestDip(design, 0);
  if (!(given.db < kNullDb)) return "";
  const bool three = design.driverCount == 3;
  int best = 0;
  double bestDb = given.db;
  // The order decides ties: mid, high, low for three ways. With two ways, inverting either driver
  // only changes the sign of the whole sum, so both give the same dip and driver 2 is named.
  for (int slot : three ? std::vector<int>{3, 2, 1} : std::vector<int>{2, 1}) {
    const double db = deepestDip(design, slot).db;
    // Among inversions that differ only by rounding (either driver of two ways), the first.
    if (db > bestDb + 0.01) best = slot, bestDb = db;
  }
  const std::string where = "Note: the drivers cancel near " +
                            std::to_string(static_cast<long>(std::lround(given.frequencyHz))) +
                            " Hz; ";
  // An inversion must lift the dip to the limit, not merely improve it: from -30 dB to -15 dB
  // still counts as cancelling.
  if (best == 0 || !(bestDb >= kNullDb)) return where + "no one driver inverted mends it.";
  const char* role = best == 1   ? (three ? "low" : "low-pass")
                     : best == 2 ? (three ? "high" : "high-pass")
                                 : "mid";
  // The note gives the letter to enter, the opposite of the present one; an empty polarity counts
  // as normal and so yields "Y".
  const bool nowInverted = design.drivers[best].polarity == "Y";
  return where + "invert driver " + std::to_string(best) + " (" + role + "): polarity " +
         (nowInverted ? "N" : "Y") + ".";
}

bool order4PolarityNoteApplies(const DesignModel& design) {
  return design.driverCount == 3 && design.order == 4 && design.family == TopologyFamily::kApc &&
         design.drivers[3].polarity == "Y";
}

char componentKind(int crossoverChoice, int k) {
  // The notch's parallel group is no section of a design.
  const network::Element element = network::elementOf(crossoverChoice, k);
  // The 0 stands for no letter. componentName would put it into the name as a null character, so
  // it is to be called with k from 1 on a ladder part.
  if (k < 1 || element.placement == network::Placement::kParallelGroup) return 0;
  return network::letterOf(element.kind);
}

std::string componentName(const DesignModel& design, int slot, int k) {
  const char kind = componentKind(design.drivers[slot].crossoverChoice, k);
  std::string name(1, kind);
  // The digit numbers the sections by frequency, not by slot: low 1, mid 2, high 3. A capacitor at
  // k 4 of the mid driver, slot 3, is C24; with two ways it would be C4.
  if (design.driverCount == 3) name += slot == 1 ? '1' : slot == 3 ? '2' : '3';
  return name + std::to_string(k);
}

std::vector<PartsListSection> partsListSections(const DesignModel& design) {
  const bool three = design.driverCount == 3;
  struct Section {
    int slot;
    const char* role;
    const char* load;
  };
  const Section twoWay[] = {{1, "Low-pass", "Rw"}, {2, "High-pass", "Rt"}};
  // Listed from low to high frequency, which takes the slots in the order 1, 3, 2.
  const Section threeWay[] = {
      {1, "Low-pass", "Rw"}, {3, "Band-pass", "Rm"}, {2, "High-pass", "Rt"}};
  constexpr network::Element kLoad{network::ElementKind::kResistor, network::Placement::kLoad};
  std::vector<PartsListSection> sections;
  // The arrays differ in length and so in type; as spans they can share one conditional
  // expression.
  for (const Section& section :
       three ? std::span<const Section>(threeWay) : std::span<const Section>(twoWay)) {
    const DesignDriver& driver = design.drivers[section.slot];
    // The reference holds only until the next emplace_back, so it is not kept beyond this pass of
    // the loop.
    PartsListSection& out = sections.emplace_back();
    out.slot = section.slot;
    out.role = section.role;
    // The count includes the load at index 0, so a count of 3 lists k 2 and then k 1, with the
    // load added last. A slot without a network has count 0 and lists no ladder parts.
    for (int k = driver.componentCount() - 1; k >= 1; --k)
      out.parts.push_back(
          {componentName(design, section.slot, k),
           valueText(componentKind(driver.crossoverChoice, k), driver.components[k]),
           network::elementOf(driver.crossoverChoice, k), k,
           componentKind(driver.crossoverChoice, k), driver.components[k]});
    // Ra carries k 0, the index of its sum with Rm; the netlist recognises it by that, and
    // partsListText looks up its chosen value with it.
    if (section.slot == 3) {
      // k0 holds Ra + Rm: the list shows the two apart, Ra in series before the driver.
      out.parts.push_back({"Ra",
                           valueText('R', design.attenuationResistance),
                           {network::ElementKind::kResistor, network::Placement::kSeries},
                           0,
                           'R',
                           design.attenuationResistance});
      out.parts.push_back({"Rm", valueText('R', design.midImpedance), kLoad});
    } else {
      out.parts.push_back({section.load, valueText('R', driver.components[0]), kLoad});
    }
  }
  return sections;
}

std::vector<std::string> partsListHeading(const DesignModel& design,
                                          float enteredHigherFrequencyHz) {
  std::vector<std::string> lines = {"VANTOREX design: " + std::to_string(design.driverCount) +
                                    " ways, order " + std::to_string(design.order) + ", " +
                                    std::string(familyName(design.family))};
  if (design.driverCount == 3) {
    lines.push_back("Lower frequency: " + number(design.lowerFrequencyHz) + " Hz");
    std::string higher = "Higher frequency: " + number(design.higherFrequencyHz) + " Hz";
    // An entered frequency of 0 means none was given. If 3000 was entered and the design holds
    // 2800, the line ends with "(adjusted from 3000 Hz)".
    if (enteredHigherFrequencyHz != 0 && enteredHigherFrequencyHz != design.higherFrequencyHz)
      higher += " (adjusted from " + number(enteredHigherFrequencyHz) + " Hz)";
    lines.push_back(higher);
  } else {
    lines.push_back("Crossover frequency: " + std::to_string(design.crossoverFrequencyHz) + " Hz");
    if (const std::string_view advice = phaseAdvice(design); !advice.empty())
      lines.emplace_back(advice);
  }
  return lines;
}

std::string sectionHeading(const DesignModel& design, const PartsListSection& section) {
  const DesignDriver& driver = design.drivers[section.slot];
  // An empty polarity is shown as N, in line with deepestDip, which inverts only for "Y".
  return std::string(section.role) + ", driver " + std::to_string(section.slot) + " (polarity " +
         (driver.polarity.empty() ? "N" : driver.polarity) +
         "): " + std::string(network::choiceName(driver.crossoverChoice));
}

std::vector<std::string> partsListNotes(const DesignModel& design) {
  std::vector<std::string> lines;
  if (design.driverCount == 3)
    lines.push_back("Band-pass gain: " + builderNumber(design.bandpassGainDb) + " dB");
  if (order4PolarityNoteApplies(design)) lines.emplace_back(kOrder4PolarityNote);
  if (std::string note = cancellationNote(design); !note.empty()) lines.push_back(note);
  return lines;
}

// A null snapped gives the plain list of ideal values. Otherwise each ladder part and Ra also
// shows its chosen value, and the deviation, if computed, closes the text.
std::string partsListText(const DesignModel& design, float enteredHigherFrequencyHz,
                          const SnappedDesign* snapped) {
  std::string text;
  for (const std::string& line : partsListHeading(design, enteredHigherFrequencyHz))
    text += line + "\n";
  const std::string seriesName =
      snapped == nullptr ? "" : std::string(network::seriesName(snapped->series));
  // Coil resistance is printed only if a figure per millihenry was supplied, so the later
  // dereference of that optional is guarded by this flag.
  const bool coils = snapped != nullptr && snapped->coilOhmPerMillihenry.has_value();
  if (snapped != nullptr) text += "Standard values: " + seriesName + " (ideal -> chosen)\n";
  if (coils)
    text += "Coil resistance: " + resistanceText(*snapped->coilOhmPerMillihenry) +
            " ohm per mH, in series with each chosen coil\n"
            "(in the deviation only: the export, the plot and the schematic hold no coil "
            "resistance)\n";
  const std::string values =
      coils ? seriesName + " values and the coils' resistance" : seriesName + " values";
  for (const PartsListSection& section : partsListSections(design)) {
    text += "\n" + sectionHeading(design, section) + "\n";
    const std::string description = trimmed(design.drivers[section.slot].description);
    if (!description.empty()) text += "  " + description + "\n";
    // The loads are the drivers themselves, with no standard value to choose; their negative k
    // keeps them on the plain form.
    for (const PartsListEntry& part : section.parts)
      text += part.k < 0 || snapped == nullptr
                  ? "  " + part.name + " = " + part.value + "\n"
                  : partLine(part.name, part.kind, part.ideal,
                             snappedPartOf(*snapped, section.slot, part.k), coils);
  }
  // For three ways the notes begin with the band-pass gain, so this blank line has text after it.
  if (design.driverCount == 3) text += "\n";
  for (const std::string& line : partsListNotes(design)) text += line + "\n";
  // No deviation leaves the closing sentence out; one that was computed without finding a
  // comparable point is reported as such, not as 0 dB.
  if (snapped != nullptr && snapped->deviation) {
    const network::LevelDeviation& deviation = *snapped->deviation;
    if (deviation.found) {
      char figures[64];
      std::snprintf(figures, sizeof figures, "%+.2f dB at %.0f Hz", deviation.db,
                    deviation.frequencyHz);
      text += "\nWith " + values +
              ", the largest deviation of the summed level from the ideal design: " + figures +
              " (20 Hz to 20 kHz).\n";
    } else {
      text += "\nWith " + values +
              ", the summed level has no point to compare with the ideal design.\n";
    }
  }
  return text;
}

}  // namespace designer
