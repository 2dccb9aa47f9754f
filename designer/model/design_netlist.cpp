/*
 * Turns the computed design into the text of one SPICE circuit. designNetlistSections walks the
 * sections of the parts list and pairs each slot's component values with the names printed there,
 * so circuit and list agree. designNetlist adds the title and notes and hands them to
 * network::spiceNetlist with the sweep.
 */
#include "designer/model/design_netlist.h"

#include <cstdio>

#include "designer/model/parts_list.h"

namespace designer {

std::vector<network::NetlistSection> designNetlistSections(const DesignModel& design) {
  std::vector<network::NetlistSection> sections;
  for (const PartsListSection& listed : partsListSections(design)) {
    const DesignDriver& driver = design.drivers[listed.slot];
    network::NetlistSection& section = sections.emplace_back();
    const std::string n = std::to_string(listed.slot);
    section.label = "d" + n;
    section.who = "driver " + n;
    section.heading = sectionHeading(design, listed);
    section.crossoverChoice = driver.crossoverChoice;
    // A copy of the whole list, terminator and count included; the band-pass replaces index 0 in
    // it below without touching the design.
    section.components = driver.components;
    for (const PartsListEntry& part : listed.parts) {
      // The load is told by its placement, Ra by k 0, and a ladder part by k from 1, which also
      // indexes partNames.
      if (part.element.placement == network::Placement::kLoad) {
        section.partNames[0] = part.name;
        // The band-pass's k0 is Ra + Rm: the driver alone is Rm.
        if (listed.slot == 3 && design.driverCount == 3)
          section.components[0] = design.midImpedance;
      } else if (part.k == 0) {
        section.seriesResistorName = part.name;
        // With Ra 2 and Rm 8 the design's k0 is 10; here it becomes 8 with 2 in series, the same
        // total.
        section.seriesResistorOhms = design.attenuationResistance;
      } else if (part.k > 0) {
        section.partNames[part.k] = part.name;
      }
    }
    // Composed after the loop, because it needs the load's name and, for the band-pass, the series
    // resistor's.
    section.loadNote = section.seriesResistorName
                           ? "into " + *section.seriesResistorName +
                                 " and its driver, the resistor " + section.partNames[0] +
                                 ", in series"
                           : "into its driver, the resistor " + section.partNames[0];
  }
  return sections;
}

std::string designNetlist(const DesignModel& design, const network::AcSweep& sweep) {
  char range[96];
  std::snprintf(range, sizeof range, "The analysis covers the response curve, %.6g to %.6g Hz.",
                sweep.startHz, sweep.stopHz);
  // partsListHeading puts its title line first in every case, so front() has a line to return.
  const std::vector<std::string> notes = {
      "Written by vantorex " ZENTRA_VERSION ": " + partsListHeading(design).front() + ".",
      "Vsrc (1 V) drives every section in parallel, as the amplifier does.",
      "V(dN_load) is the voltage across driver N: its section's voltage transfer.",
      "I(Vin_dN) is the current into section N: V(in) / I(Vin_dN) is its input impedance,",
      "and V(in) / -I(Vsrc) the impedance the amplifier sees.",
      "The drivers are the resistors the design was computed for; their acoustic responses are",
      "not in the circuit.",
      range,
  };
  const std::vector<network::NetlistSection> sections = designNetlistSections(design);
  return network::spiceNetlist("* VANTOREX design: crossover networks", notes, sections, sweep);
}

}  // namespace designer
