/*
 * Turns a computed design into a plain-text parts list. The text opens with the design's size and
 * frequencies, then takes the sections from low to high frequency, naming each component by its
 * kind and position and scaling its value to a builder's unit. The list reads the design without
 * changing it, so the networks must have been computed beforehand.
 */
#include "designer/parts_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "network/ladder_elements.h"
#include "numtext/number_text.h"

namespace designer {
namespace {

std::string number(float value) {
  // Drops the first character of the screen text unless the value is negative, when the whole text
  // with its sign is kept.
  return numtext::screenNumber(value).substr(value < 0 ? 0 : 1);
}

// Values are held in henries, farads and ohms; the letter picks the scale, and anything but L or C
// is printed as ohms. An inductor of 0.001273 becomes 1.27 mH.
std::string valueText(char kind, float value) {
  if (kind == 'L') return builderNumber(value * 1000) + " mH";
  if (kind == 'C')
    return builderNumber(static_cast<float>(static_cast<double>(value) * 1000000)) + " µF";
  return builderNumber(value) + " ohm";
}

// Cuts trailing spaces only; leading ones stay, and a text of nothing but spaces becomes empty.
std::string trimmed(const std::string& text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

}  // namespace

std::string builderNumber(float value) {
  // Infinity and NaN print without an exponent, so the search for 'e' below would return null for
  // them.
  if (!std::isfinite(value)) return number(value);
  char buf[64];
  // Below 1 four significant digits (0.4268), from 1 on two decimals (66.02, 1.78); the exponent
  // of the value rounded to four digits decides, so 0.99996 is 1.00.
  std::snprintf(buf, sizeof buf, "%.3e", static_cast<double>(value));
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  // 0.04268 prints as 4.268e-02, so the exponent -2 asks for 3 + 2 = 5 decimals and all four
  // digits survive. The cap of 12 decimals takes effect below 1e-9.
  const int decimals = value != 0 && exponent < 0 ? std::min(12, 3 - exponent) : 2;
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
  std::string text = buf;
  if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-')
    text.erase(0, 1);  // a tiny negative is 0.00, not -0.00
  return text;
}

bool order4PolarityNoteApplies(const DesignModel& design) {
  // Slot 3 is looked at only after the design is known to have three ways.
  return design.driverCount == 3 && design.order == 4 && design.family == TopologyFamily::kApc &&
         design.drivers[3].polarity == "Y";
}

char componentKind(int crossoverChoice, int k) {
  // The notch's parallel group is no section of a design.
  const network::Element element = network::elementOf(crossoverChoice, k);
  if (k < 1 || element.placement == network::Placement::kParallelGroup) return 0;
  return network::letterOf(element.kind);
}

std::string componentName(const DesignModel& design, int slot, int k) {
  const char kind = componentKind(design.drivers[slot].crossoverChoice, k);
  std::string name(1, kind);
  // The digit follows frequency order, not the slot number: slot 3 gets 2 and slot 2 gets 3, so a
  // capacitor at k = 1 of the high-pass is C31.
  if (design.driverCount == 3) name += slot == 1 ? '1' : slot == 3 ? '2' : '3';
  return name + std::to_string(k);
}

std::string partsListText(const DesignModel& design, float enteredHigherFrequencyHz) {
  const bool three = design.driverCount == 3;
  std::string text = "VANTOREX design: " + std::to_string(design.driverCount) + " ways, order " +
                     std::to_string(design.order) + ", " + std::string(familyName(design.family)) +
                     "\n";
  if (three) {
    text += "Lower frequency: " + number(design.lowerFrequencyHz) + " Hz\n";
    text += "Higher frequency: " + number(design.higherFrequencyHz) + " Hz";
    // The exact comparison is enough here: the note is wanted only when the calculation replaced
    // the typed value, and 0 means that none was given.
    if (enteredHigherFrequencyHz != 0 && enteredHigherFrequencyHz != design.higherFrequencyHz)
      text += " (adjusted from " + number(enteredHigherFrequencyHz) + " Hz)";
    text += "\n";
  } else {
    text += "Crossover frequency: " + std::to_string(design.crossoverFrequencyHz) + " Hz\n";
  }

  struct Section {
    int slot;
    const char* role;
    const char* load;
  };
  const Section twoWay[] = {{1, "Low-pass", "Rw"}, {2, "High-pass", "Rt"}};
  // The mid driver sits in slot 3 but is listed between the other two, so the slots run 1, 3, 2.
  const Section threeWay[] = {
      {1, "Low-pass", "Rw"}, {3, "Band-pass", "Rm"}, {2, "High-pass", "Rt"}};
  for (const Section& section :
       three ? std::span<const Section>(threeWay) : std::span<const Section>(twoWay)) {
    const DesignDriver& driver = design.drivers[section.slot];
    text += "\n" + std::string(section.role) + ", driver " + std::to_string(section.slot) +
            " (polarity " + (driver.polarity.empty() ? "N" : driver.polarity) +
            "): " + std::string(network::choiceName(driver.crossoverChoice)) + "\n";
    const std::string description = trimmed(driver.description);
    if (!description.empty()) text += "  " + description + "\n";
    // Entry 0 holds the load, not a ladder part, so the loop stops at 1. Counting down lists the
    // highest-numbered component first and leaves the load for the end.
    for (int k = driver.componentCount() - 1; k >= 1; --k)
      text += "  " + componentName(design, section.slot, k) + " = " +
              valueText(componentKind(driver.crossoverChoice, k), driver.components[k]) + "\n";
    // The band-pass takes its two resistances from the design itself instead of from entry 0 of
    // its components.
    if (section.slot == 3) {
      text += "  Ra = " + valueText('R', design.attenuationResistance) + "\n";
      text += "  Rm = " + valueText('R', design.midImpedance) + "\n";
    } else {
      text +=
          "  " + std::string(section.load) + " = " + valueText('R', driver.components[0]) + "\n";
    }
  }
  if (three) text += "\nBand-pass gain: " + builderNumber(design.bandpassGainDb) + " dB\n";
  if (order4PolarityNoteApplies(design)) text += std::string(kOrder4PolarityNote) + "\n";
  return text;
}

}  // namespace designer
