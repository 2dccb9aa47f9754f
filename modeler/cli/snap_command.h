// `zentra snap MODEL --series E12`: every part of every driver's network rounded to a standard
// series, the ideal and chosen values side by side, and how far the rounded model's summed
// level lands from the ideal; optionally the rounded model written as a new model file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "modeler/model/speaker_model.h"
#include "network/ladder_elements.h"
#include "network/standard_values.h"
#include "platform/files/file_layer.h"

namespace modeler {

// One part of a driver's network: component k (1..) of slot `slot`.
struct SnappedComponent {
  int slot = 0;
  int k = 0;
  network::Element element;
  float ideal = 0;
  float chosen = 0;      // ohms, henries, farads
  bool snapped = false;  // false: a value no part has (zero), kept as it was
};

// Rounds each resistor, inductor and capacitor of slots 1..driverCount to `series` in `model`
// and prepares the changed networks; the loads (k0) are the drivers and stay. Answers what was
// done, slot by slot and k by k.
std::vector<SnappedComponent> snapModel(SpeakerModel& model, network::Series series);

// How far the system level of `chosen` departs from that of `ideal` over the comparison
// frequencies, both computed by the response engine.
network::LevelDeviation modelLevelDeviation(const SpeakerModel& ideal, const SpeakerModel& chosen);

struct SnapRequest {
  std::string modelFile;  // a path from the shell
  network::Series series = network::Series::kE12;
  std::string outputFile;  // empty: nothing written; "-": the model text to standard output
};

// Loads the model, rounds it and prints the parts and the deviation to `out`; with an output
// file, writes the rounded model there by safe replace (to `out` instead of the list for "-").
// Returns the exit status: a model that cannot be read or a file that cannot be written gives
// one line on `err` and 1.
int runSnap(const SnapRequest& request, platform::FileLayer& files, std::ostream& out,
            std::ostream& err);

}  // namespace modeler
