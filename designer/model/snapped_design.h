// A computed design with its parts rounded to a standard series: the values a builder buys,
// beside the ideal ones, and the design that those values make.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "designer/model/design_model.h"
#include "network/standard_values.h"

namespace designer {

// One part of the design: a component k (1..) of a slot's network, or Ra (k 0, slot 3).
struct SnappedPart {
  int slot = 0;
  int k = 0;
  char kind = 0;  // 'R', 'L' or 'C'
  float ideal = 0;
  float chosen = 0;           // SI units, as the components hold them
  bool snapped = false;       // false: a value no part has (zero), kept as it was
  double coilResistance = 0;  // an inductor's wire in series, ohms
};

struct SnappedDesign {
  network::Series series = network::Series::kE12;
  DesignModel chosen;  // the design built from the chosen values
  std::vector<SnappedPart> parts;
  // How far the chosen design's sum lands from the ideal; filled by whoever evaluates it.
  std::optional<network::LevelDeviation> deviation;
  // The resistance of the coils' wire per millihenry, when the coils are not taken as ideal.
  std::optional<double> coilOhmPerMillihenry;
};

// Rounds every capacitor, inductor and resistor of `ideal` to `series` and rebuilds the networks
// from them. The drivers' loads (k0, Rm) are the drivers and stay; a rounded Ra changes the load
// of the band-pass section (Ra + Rm) and the mid level it takes off (20 log10 of (Ra + Rm) / Rm).
SnappedDesign snapDesign(const DesignModel& ideal, network::Series series);

// Gives each chosen inductor of `snapped` its wire's resistance: `ohmPerMillihenry` times its
// millihenries. The design's values stay; only the evaluation and the parts list take it.
void addCoilResistance(SnappedDesign& snapped, double ohmPerMillihenry);

// How far the summed level of the chosen design with its coils' resistance departs from the
// ideal design's over the comparison frequencies: each section's ladder solved in double into
// its load, each coil with its resistance in series, the drivers' levels and polarities added.
network::LevelDeviation coilLevelDeviation(const DesignModel& ideal, const SnappedDesign& snapped);

// The part of `snapped` for component k of `slot` (k 0: Ra); nullptr when there is none.
const SnappedPart* snappedPartOf(const SnappedDesign& snapped, int slot, int k);

}  // namespace designer
