// The computed design as one SPICE circuit: each section's ladder with the parts named as in the
// parts list, into its driver as the resistor the design was computed for (the band-pass's Ra
// in series before its driver), all driven by one AC source.
#pragma once

#include <string>
#include <vector>

#include "designer/model/design_model.h"
#include "network/spice_netlist.h"

namespace designer {

// The sections in the parts list's order (low-pass, band-pass, high-pass), each labelled by its
// driver's slot ("d1"); the part names are the list's ("L12", "Rw", "Ra").
std::vector<network::NetlistSection> designNetlistSections(const DesignModel& design);

// The whole circuit text, with the analysis `sweep` (the response curve's range).
std::string designNetlist(const DesignModel& design, const network::AcSweep& sweep);

}  // namespace designer
