#include "designer/model/snapped_design.h"

#include <cmath>

#include "designer/model/parts_list.h"

namespace designer {

SnappedDesign snapDesign(const DesignModel& ideal, network::Series series) {
  SnappedDesign snapped{series, ideal, {}, std::nullopt};
  DesignModel& chosen = snapped.chosen;
  auto snap = [&](int slot, int k, char kind, float value) {
    const network::SnappedValue part = network::snapToSeries(value, series);
    const float chosenValue = part.snapped ? static_cast<float>(part.value) : value;
    snapped.parts.push_back({slot, k, kind, value, chosenValue, part.snapped});
    return chosenValue;
  };

  const bool three = ideal.driverCount == 3;
  float bandpassLoad = 0;
  if (three && ideal.attenuationResistance != 0) {
    const float ra = snap(3, 0, 'R', ideal.attenuationResistance);
    chosen.attenuationResistance = ra;
    bandpassLoad = ra + ideal.midImpedance;
    // With Ra in series the mid driver takes Rm / (Ra + Rm) of the band-pass output.
    const float gain = bandpassLoad / ideal.midImpedance;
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

const SnappedPart* snappedPartOf(const SnappedDesign& snapped, int slot, int k) {
  for (const SnappedPart& part : snapped.parts)
    if (part.slot == slot && part.k == k) return &part;
  return nullptr;
}

}  // namespace designer
