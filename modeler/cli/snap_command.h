// `zentra snap MODEL --series E12`: every part of every driver's network rounded to a standard
// series, the ideal and chosen values side by side, and how far the rounded model's summed
// level lands from the ideal; optionally the rounded model written as a new model file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "modeler/model/speaker_model.h"
#include "network/coil_wire.h"
#include "network/ladder_elements.h"
#include "network/standard_values.h"
#include "platform/core/result.h"
#include "platform/files/file_layer.h"

namespace modeler {

// One part of a driver's network: component k (1..) of slot `slot`.
struct SnappedComponent {
  int slot = 0;
  int k = 0;
  network::Element element;
  float ideal = 0;
  float chosen = 0;           // ohms, henries, farads
  bool snapped = false;       // false: a value no part has (zero), kept as it was
  double coilResistance = 0;  // an inductor's wire in series, ohms, from its chosen value
};

// Rounds each resistor, inductor and capacitor of slots 1..driverCount to `series` in `model`
// and prepares the changed networks; the loads (k0) are the drivers and stay. Answers what was
// done, slot by slot and k by k, each chosen coil with its resistance of `wire`.
std::vector<SnappedComponent> snapModel(SpeakerModel& model, network::Series series,
                                        const network::CoilWire& wire = {});

// How far the system level of `chosen` departs from that of `ideal` over the comparison
// frequencies, both computed by the response engine.
network::LevelDeviation modelLevelDeviation(const SpeakerModel& ideal, const SpeakerModel& chosen);

// The same with the coils of `chosen` built of `wire`: its networks solved in double with each
// inductor's resistance in series (measured_response.h), the ideal as the engine has it.
network::LevelDeviation modelLevelDeviation(const SpeakerModel& ideal, const SpeakerModel& chosen,
                                            const network::CoilWire& wire);

// Every coil that `wire` names one by one is an inductor of a driver of `model`; else the
// message for the first that is not.
platform::Status checkGivenCoils(const SpeakerModel& model, const network::CoilWire& wire);

struct SnapRequest {
  std::string modelFile;  // a path from the shell
  network::Series series = network::Series::kE12;
  std::string outputFile;      // empty: nothing written; "-": the model text to standard output
  network::CoilWire coilWire;  // the coils' resistance in the list and the deviation
};

// Loads the model, rounds it and prints the parts and the deviation to `out`; with an output
// file, writes the rounded model there by safe replace (to `out` instead of the list for "-").
// Returns the exit status: a model that cannot be read or a file that cannot be written gives
// one line on `err` and 1, a coil named that the model does not have 2. The coils' resistance
// is no field of a model file: a written model holds the chosen inductances only.
int runSnap(const SnapRequest& request, platform::FileLayer& files, std::ostream& out,
            std::ostream& err);

}  // namespace modeler
