// `zentra netlist MODEL`: the model's crossover networks as one SPICE circuit, each driver's
// ladder into its load (the resistor k0, or with --ts the voice coil's Thiele-Small equivalent
// circuit), all driven by one AC source, with an AC analysis over the model's grid.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/cli/curve_command.h"
#include "modeler/model/response_settings.h"
#include "modeler/model/speaker_model.h"
#include "network/driver_impedance.h"
#include "network/spice_netlist.h"
#include "platform/core/result.h"
#include "platform/files/file_layer.h"

namespace modeler {

// Driver `slot`'s voice coil, in place of its load resistor k0.
struct ThieleSmallLoad {
  int slot = 0;
  network::ThieleSmall driver;
};

// "N=RE,LE_MH,FS,QMS,QES" as --ts takes it: the driver number 1..9, then Re in ohms, Le in
// millihenries (as the screens give it), fs in Hz, Qms and Qes, all above zero but Le, which may
// be 0 (no inductance).
platform::Result<ThieleSmallLoad> parseThieleSmallLoad(std::string_view text);

// The circuit's section of each driver of slots 1..driverCount: its parts named by kind and k
// with the driver's number after them ("C2_d1", the load "R0_d1"), a voice coil of `loads` in
// place of the resistor k0 where one names the slot.
std::vector<network::NetlistSection> modelNetlistSections(const SpeakerModel& model,
                                                          std::span<const ThieleSmallLoad> loads);

// The analysis over the grid of `settings`: from its first to its last frequency, with the
// points per decade that are at least as dense as the grid.
network::AcSweep modelSweep(const ModelerSettings& settings);

// The whole circuit text of `model` (loaded from `modelName`).
std::string modelNetlist(const SpeakerModel& model, const ModelerSettings& settings,
                         std::span<const ThieleSmallLoad> loads, std::string_view modelName);

struct NetlistRequest {
  CurveRequest curve;
  std::string outputFile;              // empty or "-": standard output
  std::vector<ThieleSmallLoad> loads;  // parsed --ts options
};

// Loads the model and writes its circuit to the output file (by safe replace) or to `out`.
// Returns the exit status: a --ts for a driver the model lacks is a usage mistake; a model that
// cannot be read, has no drivers or has a part no circuit takes, or an output that cannot be
// written, gives one line on `err` and 1.
int runNetlist(const NetlistRequest& request, platform::FileLayer& files, std::ostream& out,
               std::ostream& err);

}  // namespace modeler
