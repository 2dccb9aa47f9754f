/*
 * Resets the speaker model and works out what depends on its driver slots: each slot's network
 * polynomial, whether a plot can be drawn, and the reference level. Clearing a model clears every
 * slot through clearDriver, which rebuilds the polynomial last so that it matches the emptied
 * choice and components.
 */
#include "modeler/model/speaker_model.h"

#include <algorithm>

namespace modeler {

void clearDriver(DriverParams& driver) {
  driver = DriverParams{};
  prepareNetwork(driver);
}

void clearModel(SpeakerModel& model) {
  for (auto& driver : model.drivers) clearDriver(driver);
  model.driverCount = 0;
  model.description.clear();
  model.filePath.clear();
  model.modified = false;
  model.editedSinceClear = false;
  model.referenceLevel = 0;
}

void prepareNetwork(DriverParams& driver) {
  network::buildNetworkPolynomial(driver.crossoverChoice, driver.components, driver.polynomial);
}

bool isPlottable(const SpeakerModel& model) {
  if (model.filePath.empty() && !model.editedSinceClear) return false;
  // The second bound keeps a driverCount above 9 from indexing past the array.
  for (int i = 1; i <= model.driverCount && i <= kMaxDrivers; ++i) {
    const std::string& polarity = model.drivers[i].polarity;
    if (polarity != "Y" && polarity != "N") return false;
  }
  return true;
}

void recomputeReferenceLevel(SpeakerModel& model) {
  float sensitivity = model.drivers[1].sensitivityDb;
  float step = model.drivers[1].stepHeightDb;
  for (int i = 2; i <= kMaxDrivers; ++i) {
    sensitivity = std::max(sensitivity, model.drivers[i].sensitivityDb);
    step = std::max(step, model.drivers[i].stepHeightDb);
  }
  // Sensitivities 88 and 91 with steps 6 and 0 give 91 + 3 = 94.
  model.referenceLevel = sensitivity + step / 2;
}

}  // namespace modeler
