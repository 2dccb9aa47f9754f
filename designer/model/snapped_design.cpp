/*
 * Rounds a finished design to parts of a standard series, and measures what the rounding and the
 * coils' wire do to its summed level. snapDesign fills a list of parts beside the rebuilt design,
 * and the later steps work from that list: addCoilResistance writes the wire's ohms into it, and
 * coilLevelDeviation finds them again by slot and component while it solves both designs.
 * addCoilResistance therefore has to run before coilLevelDeviation, or the coils count as ideal.
 */
#include "designer/model/snapped_design.h"

#include <cmath>
#include <complex>

#include "designer/model/parts_list.h"
#include "network/loaded_ladder.h"

namespace designer {

SnappedDesign snapDesign(const DesignModel& ideal, network::Series series) {
  SnappedDesign snapped{series, ideal, {}, std::nullopt, std::nullopt};
  DesignModel& chosen = snapped.chosen;
  // Records each value it is given, so the parts stand in call order: Ra first, then slot by slot.
  // A value the series cannot take is recorded too, with chosen equal to ideal.
  auto snap = [&](int slot, int k, char kind, float value) {
    const network::SnappedValue part = network::snapToSeries(value, series);
    const float chosenValue = part.snapped ? static_cast<float>(part.value) : value;
    snapped.parts.push_back({slot, k, kind, value, chosenValue, part.snapped});
    return chosenValue;
  };

  const bool three = ideal.driverCount == 3;
  float bandpassLoad = 0;
  // Ra has to be rounded before the loop, which needs the new load for slot 3. An Ra of 0 means no
  // resistor: no part is recorded and bandpassLoad stays 0.
  if (three && ideal.attenuationResistance != 0) {
    const float ra = snap(3, 0, 'R', ideal.attenuationResistance);
    chosen.attenuationResistance = ra;
    bandpassLoad = ra + ideal.midImpedance;
    // With Ra in series the mid driver takes Rm / (Ra + Rm) of the band-pass output.
    const float gain = bandpassLoad / ideal.midImpedance;
    // Counted from the fixed level, since the ideal design's sensitivity already has its own Ra
    // taken off. With Rm 8 and Ra 8.2 the gain is 16.2 / 8 = 2.025, so 6.13 dB come off.
    chosen.drivers[3].sensitivityDb = kFixedSensitivityDb - 20 * (std::log(gain) / std::log(10.0f));
  }
  for (int slot = 1; slot <= ideal.driverCount && slot < static_cast<int>(ideal.drivers.size());
       ++slot) {
    const DesignDriver& driver = ideal.drivers[slot];
    std::vector<float> values;
    for (int k = 1; k < driver.componentCount(); ++k) {
      const char kind = componentKind(driver.crossoverChoice, k);
      values.push_back(kind == 0 ? driver.components[k]
                                 : snap(slot, k, kind, driver.components[k]));
    }
    const float load = slot == 3 && bandpassLoad != 0 ? bandpassLoad : driver.components[0];
    assignNetwork(chosen.drivers[slot], driver.crossoverChoice, load, values);
  }
  return snapped;
}

void addCoilResistance(SnappedDesign& snapped, double ohmPerMillihenry) {
  // The chosen value is in henries, hence the 1E3: at 0.5 ohm per mH a coil of 0.0012 H gets 0.6
  // ohm. A second call overwrites the first, it does not add to it.
  snapped.coilOhmPerMillihenry = ohmPerMillihenry;
  for (SnappedPart& part : snapped.parts)
    if (part.kind == 'L') part.coilResistance = ohmPerMillihenry * part.chosen * 1E3;
}

namespace {

// The summed pressure of `design` at `frequencyHz`, in double: each slot a flat source of its
// sensitivity behind its ladder, its coils in series with `coils` of it (nullptr: ideal coils).
std::complex<double> designSum(const DesignModel& design, const SnappedDesign* coils,
                               double frequencyHz) {
  const double w = 6.28318 * frequencyHz;
  std::complex<double> sum = 0;
  for (int slot = 1; slot <= design.driverCount && slot < static_cast<int>(design.drivers.size());
       ++slot) {
    const DesignDriver& driver = design.drivers[slot];
    network::CoilResistances resistance{};
    if (coils != nullptr)
      for (int k = 1; k < driver.componentCount() && k < network::kComponentSlots; ++k)
        if (const SnappedPart* part = snappedPartOf(*coils, slot, k); part && part->kind == 'L')
          resistance[k] = part->coilResistance;
    const std::complex<double> h = network::solveLadder(driver.crossoverChoice, driver.components,
                                                        resistance, double(driver.components[0]), w)
                                       .transfer;
    const double level = std::pow(10.0, driver.sensitivityDb / 20.0);
    // Inverted polarity is a change of sign, so the phases of the ladders decide whether the slots
    // add or cancel.
    sum += (driver.polarity == "Y" ? -level : level) * h;
  }
  return sum;
}

}  // namespace

network::LevelDeviation coilLevelDeviation(const DesignModel& ideal, const SnappedDesign& snapped) {
  const std::vector<float> frequencies = network::comparisonFrequencies();
  std::vector<float> idealMagnitude, chosenMagnitude;
  for (float f : frequencies) {
    idealMagnitude.push_back(static_cast<float>(std::abs(designSum(ideal, nullptr, f))));
    // Both designs go through the same solver, so the difference comes from the rounded parts and
    // the coils alone.
    chosenMagnitude.push_back(static_cast<float>(std::abs(designSum(snapped.chosen, &snapped, f))));
  }
  return network::largestLevelDeviation(frequencies, idealMagnitude, chosenMagnitude);
}

const SnappedPart* snappedPartOf(const SnappedDesign& snapped, int slot, int k) {
  // The pointer leads into snapped.parts and holds only until that vector is changed or destroyed.
  for (const SnappedPart& part : snapped.parts)
    if (part.slot == slot && part.k == k) return &part;
  return nullptr;
}

}  // namespace designer
