// The models the benchmarks and the peer comparison share: a three-way 4th-order design from
// the alignment table, and nine drivers behind 4th-order band-pass networks.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "designer/model/design_model.h"
#include "designer/model/three_way.h"
#include "modeler/model/speaker_model.h"
#include "modeler/ui/modeler.h"

namespace bench {

// The installed tables, from the source tree's share/ unless ZENTRA_TABLES names a folder.
inline const char* tableDirectory() {
  const char* dir = std::getenv("ZENTRA_TABLES");
  return dir ? dir : ZENTRA_SHARE_DIR;
}

// The APC 4th-order three-way design at lowerHz .. 8 x lowerHz on 8 ohm drivers.
inline designer::DesignModel threeWayFourthOrder(float lowerHz = 400) {
  designer::DesignModel design;
  designer::startNewDesign(design);
  design.driverCount = 3;
  design.order = 4;
  design.lowerFrequencyHz = lowerHz;
  design.higherFrequencyHz = lowerHz * 8;
  design.lowImpedance = design.midImpedance = design.highImpedance = 8;
  for (int slot = 1; slot <= 3; ++slot) {
    design.drivers[slot].polarity = "N";
    design.drivers[slot].sensitivityDb = designer::kFixedSensitivityDb;
  }
  auto outcome =
      designer::designThreeWay(design, platform::hostFiles(), {.tableDirectory = tableDirectory()});
  if (!outcome || outcome.value().next != designer::ThreeWayNext::kDesigned) {
    std::fprintf(stderr, "the three-way design failed: %s\n",
                 outcome ? outcome.value().message.c_str() : outcome.error().c_str());
    std::exit(2);
  }
  return design;
}

// A modeler driver with nothing but the network in front of it: 0 dB, no corners, no step.
inline modeler::DriverParams networkOnly(const designer::DesignDriver& designed) {
  modeler::DriverParams driver;
  driver.polarity = "N";
  driver.crossoverChoice = designed.crossoverChoice;
  driver.components = designed.components;
  modeler::prepareNetwork(driver);
  return driver;
}

// The three-way design as a modeler model: slots 1..3 hold its networks.
inline modeler::SpeakerModel threeWayModel() {
  const designer::DesignModel design = threeWayFourthOrder();
  modeler::SpeakerModel model;
  model.driverCount = 3;
  for (int slot = 1; slot <= 3; ++slot) model.drivers[slot] = networkOnly(design.drivers[slot]);
  return model;
}

// Nine drivers, each behind the 4th-order band-pass of a three-way design an octave further
// up, with both corners (the high one of order 4), a response step, depth and polarity.
inline modeler::SpeakerModel nineBandPassModel() {
  modeler::SpeakerModel model;
  model.driverCount = 9;
  float lower = 40;
  for (int slot = 1; slot <= 9; ++slot, lower *= 1.6f) {
    const designer::DesignModel design = threeWayFourthOrder(lower);
    modeler::DriverParams& d = model.drivers[slot];
    d = networkOnly(design.drivers[3]);
    d.sensitivityDb = 86 + slot % 4;
    d.lowCornerHz = static_cast<int16_t>(lower / 2);
    d.lowDamping = 0.35f;
    d.highCornerHz = static_cast<int16_t>(std::fmin(lower * 12, 30000));
    d.highDamping = 0.6f;
    d.highRolloffOrder = 4;
    d.stepFrequencyHz = static_cast<int16_t>(lower * 3);
    d.stepHeightDb = slot % 2 ? 3 : -4;
    d.depthInches = 0.5f * slot;
    d.polarity = slot % 2 ? "N" : "Y";
  }
  return model;
}

inline modeler::ModelerSettings highResolution() {
  modeler::ModelerSettings settings;
  settings.resolution = modeler::Resolution::kHigh;
  return settings;
}

// `count` log-spaced frequencies from lowHz to highHz, both ends included.
inline std::vector<float> logGrid(int count, double lowHz = 10, double highHz = 100000) {
  std::vector<float> f(count);
  for (int i = 0; i < count; ++i)
    f[i] = static_cast<float>(lowHz * std::pow(highHz / lowHz, double(i) / (count - 1)));
  return f;
}

}  // namespace bench
