/*
 * Writes loudspeaker crossover sections as the text of one SPICE circuit. netlistRefusal has to
 * pass first, because spiceNetlist and sectionText look up the ladder by crossover choice and
 * write part values without checking either. sectionText walks a ladder from the source to the
 * load, from the highest component index down to k0, and joins the parts through node names built
 * from the section's label. loadNodeOf settles both where the load hangs and which node is
 * printed, so the two agree. Nothing is kept between calls.
 */
#include "network/spice_netlist.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "network/ladder_elements.h"

namespace network {
namespace {

// The value a model holds, in the fewest digits that read back as the same float: what the
// user typed, not its binary expansion.
std::string valueText(float value) {
  // The shortest form of a float fits easily in 32 characters, so the error code of to_chars is
  // not looked at. It writes no terminating zero, hence the string made from two pointers.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// A value computed in double: nine digits are far below any part's tolerance.
std::string valueText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// Changes ASCII letters only, whatever the locale, so a part "L12" of section "d1" gives the node
// "d1_l12".
std::string lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string kindName(ElementKind kind) {
  switch (kind) {
    case ElementKind::kInductor:
      return "inductor";
    case ElementKind::kCapacitor:
      return "capacitor";
    default:
      return "resistor";
  }
}

// NaN and infinity fail the first test, zero and negative values the second.
bool buildable(double value) {
  return std::isfinite(value) && value > 0;
}

// The name of part k as the circuit writes it.
std::string partName(const NetlistSection& section, int k) {
  return section.partNames[k] + section.nameSuffix;
}

// A voice coil without a crossover still gets a load node of its own; only a section with neither
// sits on the source.
bool hasOwnLoadNode(const NetlistSection& section) {
  return section.crossoverChoice != crossover::kNone || section.voiceCoil.has_value();
}

// The lines of one section, from the ammeter at its input to its load.
std::string sectionText(const NetlistSection& section) {
  const std::string& label = section.label;
  const std::string load = loadNodeOf(section);
  std::string text = "*\n* " + section.heading + "\n";
  if (!section.loadNote.empty()) text += "* " + section.loadNote + "\n";
  // Such a section gets no Vin_ element either, so there is no ammeter current to read for it.
  if (!hasOwnLoadNode(section)) {
    text += "* no network and no load given: the driver sits on the source, V(in)\n";
    return text;
  }
  auto element = [&text](const std::string& name, const std::string& from, const std::string& to,
                         const std::string& value) {
    text += name + " " + from + " " + to + " " + value + "\n";
  };
  const int choice = section.crossoverChoice;
  const int count = componentCountOf(choice);
  // The ladder's output: the driver itself, or the series resistor before it.
  const bool seriesResistor =
      section.seriesResistorName.has_value() && section.seriesResistorOhms != 0;
  // The last series part of the ladder feeds its output; the notch's group is one series part.
  int lastSeries = 0;
  // Index 1 lies nearest the load, so the first hit counting up is the last series part on the way
  // from the source. lastSeries stays 0 when there is none.
  for (int k = 1; k < count; ++k) {
    const Placement placement = elementOf(choice, k).placement;
    if (placement == Placement::kSeries || placement == Placement::kParallelGroup) {
      lastSeries = k;
      break;
    }
  }
  // Without a series resistor the ladder ends at the load node itself. With one it ends at the
  // node named after the last series part, or at the input when no series part lies between.
  const std::string ladderEnd = !seriesResistor ? load
                                : lastSeries > 0
                                    ? label + "_" + lowered(section.partNames[lastSeries])
                                    : label + "_in";
  // Without a crossover the ammeter feeds the ladder's end directly, as no part would join a
  // separate input node to it.
  const std::string first = choice == crossover::kNone ? ladderEnd : label + "_in";
  // A source of 0 V: the current into this network alone.
  element("Vin_" + label, "in", first, "DC 0");
  std::string node = first;
  // `node` is the point reached so far; each series part moves it one step towards the load.
  for (int k = count - 1; k >= 1; --k) {
    const Element e = elementOf(choice, k);
    if (e.placement == Placement::kParallelGroup) {
      // k1, k2, k3 all between the same two nodes; reached at k3, the first from the source.
      for (int part = 1; part <= 3; ++part)
        element(partName(section, part), node, ladderEnd, valueText(section.components[part]));
      node = ladderEnd;
      // The group has written parts 1 to 3 at once; going on would write parts 2 and 1 a second
      // time.
      break;
    }
    // A shunt part hangs from the current node to ground and leaves `node` as it is, so the next
    // part starts from the same point.
    if (e.placement == Placement::kShunt) {
      element(partName(section, k), node, "0", valueText(section.components[k]));
      continue;
    }
    // The last series part must end at ladderEnd and not at a node of its own name, or the load
    // would not be connected.
    const std::string next =
        k == lastSeries ? ladderEnd : label + "_" + lowered(section.partNames[k]);
    element(partName(section, k), node, next, valueText(section.components[k]));
    node = next;
  }
  if (seriesResistor) {
    element(*section.seriesResistorName + section.nameSuffix, ladderEnd, load,
            valueText(section.seriesResistorOhms));
  } else if (section.seriesResistorName) {
    // At 0 ohm ladderEnd is already the load node, so a comment is enough and no zero-valued
    // element is written.
    text += "* " + *section.seriesResistorName + " = 0 ohm: a plain wire\n";
  }
  if (!section.voiceCoil) {
    element(partName(section, 0), load, "0", valueText(section.components[0]));
    return text;
  }
  const ThieleSmall& coil = *section.voiceCoil;
  const MotionalCircuit m = motionalCircuit(coil);
  const std::string suffix = "_" + label;
  const std::string afterRe = label + "_re";
  element("Re" + suffix, load, afterRe, valueText(coil.reOhms));
  std::string motional = afterRe;
  // With Le at 0 the node "<label>_le" is never made, and the parallel group hangs straight from
  // the end of Re.
  if (coil.leHenries != 0) {
    motional = label + "_le";
    element("Le" + suffix, afterRe, motional, valueText(coil.leHenries));
  }
  element("Res" + suffix, motional, "0", valueText(m.resOhms));
  element("Lces" + suffix, motional, "0", valueText(m.lcesHenries));
  element("Cmes" + suffix, motional, "0", valueText(m.cmesFarads));
  return text;
}

}  // namespace

// Counts the steps of `ratio` that fill a decade: for SQR(2) this is 2.3026 / 0.3466 = 6.64,
// rounded up to 7. The ratio has to be above 1, since its logarithm is the divisor.
int pointsPerDecadeOf(double ratio) {
  // A hair below a whole number is that number: 8 points per octave give 26.6, not 27.0001.
  return static_cast<int>(std::ceil(std::log(10.0) / std::log(ratio) - 1e-9));
}

std::string loadNodeOf(const NetlistSection& section) {
  return hasOwnLoadNode(section) ? section.label + "_load" : "in";
}

// Stops at the first fault, in the order of the sections and, within one, ladder parts, series
// resistor, voice coil.
std::string netlistRefusal(std::span<const NetlistSection> sections) {
  for (const NetlistSection& section : sections) {
    const int choice = section.crossoverChoice;
    // Has to come before the component count and the elements are looked up by this choice.
    if (!isKnownChoice(choice))
      return section.who + ": crossover choice " + std::to_string(choice) +
             " is not one of 0 to 13";
    auto refuse = [&section](const std::string& name, const std::string& kind, double value) {
      return section.who + ": " + kind + " " + name + " is " + valueText(value) +
             "; a circuit takes parts above zero only";
    };
    const int count = componentCountOf(choice);
    // With a voice coil k0 is not written to the circuit, so its value is not judged.
    for (int k = section.voiceCoil ? 1 : 0; k < count; ++k)
      if (!buildable(section.components[k]))
        return refuse(partName(section, k), kindName(elementOf(choice, k).kind),
                      section.components[k]);
    // Zero passes because it is written as a plain wire; NaN differs from 0 and so reaches the
    // test and is refused.
    if (section.seriesResistorName && section.seriesResistorOhms != 0 &&
        !buildable(section.seriesResistorOhms))
      return refuse(*section.seriesResistorName, "resistor", section.seriesResistorOhms);
    if (const auto& coil = section.voiceCoil) {
      const MotionalCircuit m = motionalCircuit(*coil);
      const std::pair<const char*, double> parts[] = {{"Re", coil->reOhms},
                                                      {"Res", m.resOhms},
                                                      {"Lces", m.lcesHenries},
                                                      {"Cmes", m.cmesFarads}};
      for (const auto& [name, value] : parts)
        if (!buildable(value)) return refuse(name, "voice coil part", value);
      // Le alone may be zero, which leaves the inductor out.
      if (!(std::isfinite(coil->leHenries) && coil->leHenries >= 0))
        return refuse("Le", "voice coil part", coil->leHenries);
    }
  }
  return "";
}

std::string spiceNetlist(std::string_view title, std::span<const std::string> notes,
                         std::span<const NetlistSection> sections, const AcSweep& sweep) {
  // SPICE takes the first line as the title whatever it holds, so it needs no asterisk.
  std::string text = std::string(title) + "\n";
  // A note has to be a single line, as only its start is marked as a comment.
  for (const std::string& note : notes) text += "* " + note + "\n";
  text += "Vsrc in 0 DC 0 AC 1\n";
  for (const NetlistSection& section : sections) text += sectionText(section);
  text += "*\n.ac dec " + std::to_string(sweep.pointsPerDecade) + " " + valueText(sweep.startHz) +
          " " + valueText(sweep.stopHz) + "\n";
  // A section on the source itself has no node of its own to print; V(in) is the source's 1 V.
  for (const NetlistSection& section : sections)
    if (hasOwnLoadNode(section)) {
      const std::string node = loadNodeOf(section);
      text += ".print ac vdb(" + node + ") vp(" + node + ")\n";
    }
  text += ".end\n";
  return text;
}

}  // namespace network
