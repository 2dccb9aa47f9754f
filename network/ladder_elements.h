// What each component k of a crossover choice is: the one description of the thirteen ladders,
// read by the programs' views, the parts list and the alignment tool. Header-only and constexpr,
// so that a tool can use it without linking the library.
#pragma once

#include <array>
#include <string_view>

namespace network {

enum class ElementKind { kNone, kResistor, kInductor, kCapacitor };

enum class Placement {
  kNone,
  kLoad,           // k0: the driver as a resistor across the output
  kSeries,         // in the signal line
  kShunt,          // from the signal line to the return line
  kParallelGroup,  // one of the notch's R, C and L in parallel; the group lies in series
};

struct Element {
  ElementKind kind = ElementKind::kNone;
  Placement placement = Placement::kNone;
  constexpr bool operator==(const Element&) const = default;
};

namespace detail {

constexpr int kMaxLadderElements = 8;  // k1..k8 of the 4th order band-pass
using LadderRow = std::array<Element, kMaxLadderElements>;

constexpr Element kSeriesL{ElementKind::kInductor, Placement::kSeries};
constexpr Element kSeriesC{ElementKind::kCapacitor, Placement::kSeries};
constexpr Element kShuntL{ElementKind::kInductor, Placement::kShunt};
constexpr Element kShuntC{ElementKind::kCapacitor, Placement::kShunt};

// k1, k2, ... of each choice, from the load towards the source; unused places are kNone.
constexpr std::array<LadderRow, 14> kLadders = {{
    {},
    {{{ElementKind::kResistor, Placement::kParallelGroup},
      {ElementKind::kCapacitor, Placement::kParallelGroup},
      {ElementKind::kInductor, Placement::kParallelGroup}}},
    {{kSeriesL}},
    {{kSeriesC}},
    {{kSeriesC, kSeriesL}},
    {{kShuntC, kSeriesL}},
    {{kShuntL, kSeriesC}},
    {{kShuntC, kSeriesL, kShuntL, kSeriesC}},
    {{kSeriesL, kShuntC, kSeriesL}},
    {{kSeriesC, kShuntL, kSeriesC}},
    {{kSeriesC, kShuntL, kSeriesC, kSeriesL, kShuntC, kSeriesL}},
    {{kShuntC, kSeriesL, kShuntC, kSeriesL}},
    {{kShuntL, kSeriesC, kShuntL, kSeriesC}},
    {{kShuntC, kSeriesL, kShuntC, kSeriesL, kShuntL, kSeriesC, kShuntL, kSeriesC}},
}};

}  // namespace detail

// Element k of a crossover choice: k0 is the load resistor of choices 1..13; k1 is the element
// nearest the load. {kNone, kNone} for choice 0, an unknown choice or a k the choice does not use.
constexpr Element elementOf(int crossoverChoice, int k) {
  if (crossoverChoice < 1 || crossoverChoice >= static_cast<int>(detail::kLadders.size()) ||
      k < 0 || k > detail::kMaxLadderElements)
    return {};
  if (k == 0) return {ElementKind::kResistor, Placement::kLoad};
  return detail::kLadders[crossoverChoice][k - 1];
}

// 'R', 'L' or 'C' (0 for kNone): the letter of a schematic name.
constexpr char letterOf(ElementKind kind) {
  switch (kind) {
    case ElementKind::kResistor:
      return 'R';
    case ElementKind::kInductor:
      return 'L';
    case ElementKind::kCapacitor:
      return 'C';
    default:
      return 0;
  }
}

// "load", "series", "shunt" or "parallel" (empty for kNone).
constexpr std::string_view placementName(Placement placement) {
  switch (placement) {
    case Placement::kLoad:
      return "load";
    case Placement::kSeries:
      return "series";
    case Placement::kShunt:
      return "shunt";
    case Placement::kParallelGroup:
      return "parallel";
    default:
      return "";
  }
}

}  // namespace network
