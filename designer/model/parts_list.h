// The design's parts as text: every component by its schematic name with its value in mH, µF
// or ohm, the crossover frequencies, Ra and the band-pass gain.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "designer/model/design_model.h"
#include "designer/model/snapped_design.h"
#include "network/ladder_elements.h"

namespace designer {

// A value as a builder reads it: four significant digits below 1 ("0.4268"), two decimals from 1
// on ("66.02", "1.78"). The view keeps its own pictures.
std::string builderNumber(float value);

// An APC three-way order-4 design with its mid inverted: the calculation keeps the polarity the
// user gave, but that sum is not flat, so the view and the parts list say so.
bool order4PolarityNoteApplies(const DesignModel& design);
inline constexpr const char* kOrder4PolarityNote =
    "Note: order 4 sums flat with the mid in normal polarity.";

// The view's advice for two ways of orders 1 and 2 ("" for the others), in the view's words.
std::string_view phaseAdvice(const DesignModel& design);

// Where the drivers of a computed design, with their sensitivities, polarities and networks as
// the export gives them to ZENTRA, cancel: a point of the sum 10 dB or more below the loudest
// driver there, from 20 Hz to 20 kHz in 1/24-octave steps. The note names the deepest point and
// the one driver whose inversion lifts every point above that mark (the mid first, then the
// high, then the low, among equals); "" when there is no such null.
std::string cancellationNote(const DesignModel& design);

// 'L' or 'C' for component k (1..) of a ladder choice 2..13, 0 for anything else.
char componentKind(int crossoverChoice, int k);

// The schematic name of component k of a slot: the kind and k ("L2") for two ways; the kind, the
// section digit (1 low-pass, 2 band-pass, 3 high-pass) and k ("C23") for three ways.
std::string componentName(const DesignModel& design, int slot, int k);

// One part as the parts list names and shows it, with what it is and where it sits: the driver
// is the section's load, the band-pass's Ra a resistor in series before it.
struct PartsListEntry {
  std::string name;   // "L12", "Rw"
  std::string value;  // "1.27 mH", "19.89 µF", "8.00 ohm"
  network::Element element;
  // Where the value is kept, for a rounded design: component k of the slot (Ra is the band-pass's
  // k0); -1 for the driver, which is never rounded.
  int k = -1;
  char kind = 'R';
  float ideal = 0;
};

// One section of the parts list: its driver's slot, its role ("Low-pass", "Band-pass",
// "High-pass") and its parts from the input to the driver, the driver last.
struct PartsListSection {
  int slot = 0;
  std::string_view role;
  std::vector<PartsListEntry> parts;
};

// The sections in the order the parts list gives them: low-pass, (band-pass,) high-pass.
std::vector<PartsListSection> partsListSections(const DesignModel& design);

// The lines above the sections: the design, its frequencies and the phase advice.
// `enteredHigherFrequencyHz` as for partsListText.
std::vector<std::string> partsListHeading(const DesignModel& design,
                                          float enteredHigherFrequencyHz = 0);

// A section's heading line: its role, its driver, the driver's polarity and the ladder's name.
std::string sectionHeading(const DesignModel& design, const PartsListSection& section);

// The lines below the sections: the band-pass gain and the notes.
std::vector<std::string> partsListNotes(const DesignModel& design);

// A standard value in the builder's unit, with the digits it has and no more ("68", "0.39").
std::string standardNumber(float value);

// The parts list of a computed design. `enteredHigherFrequencyHz` is the higher frequency as
// typed, shown beside the adjusted one when the calculation replaced it (0: not shown). With
// `snapped` (the same design rounded to a series) each part shows the chosen value beside the
// ideal one, and the list ends with the chosen design's deviation when it was evaluated.
std::string partsListText(const DesignModel& design, float enteredHigherFrequencyHz = 0,
                          const SnappedDesign* snapped = nullptr);

}  // namespace designer
