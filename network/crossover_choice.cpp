/*
 * Answers what a crossover choice is called and how many component values it uses. The names come
 * from a table indexed by the choice number, the count from walking the choice's ladder elements;
 * unknown numbers are turned away before either lookup.
 */
#include "network/crossover_choice.h"

#include "network/ladder_elements.h"

namespace network {
namespace {

static_assert(detail::kLadders.size() == kChoiceCount);

struct ChoiceInfo {
  std::string_view listText;
  std::string_view name;
};

// Rows must stay in the order of the crossover constants, since the choice is the index.
constexpr ChoiceInfo kChoices[kChoiceCount] = {
    {"None", "None"},
    {"Notch", "1st Order NOTCH"},
    {"1st LP", "1st Order LOWPASS"},
    {"1st HP", "1st Order HIGHPASS"},
    {"1st BP", "1st Order BANDPASS"},
    {"2nd LP", "2nd Order LOWPASS"},
    {"2nd HP", "2nd Order HIGHPASS"},
    {"2nd BP", "2nd Order BANDPASS"},
    {"3rd LP", "3rd Order LOWPASS"},
    {"3rd HP", "3rd Order HIGHPASS"},
    {"3rd BP", "3rd Order BANDPASS"},
    {"4th LP", "4th Order LOWPASS"},
    {"4th HP", "4th Order HIGHPASS"},
    {"4th BP", "4th Order BANDPASS"},
};

}  // namespace

int componentCountOf(int choice) {
  if (!isKnownChoice(choice) || choice == crossover::kNone) return 0;
  int count = 1;  // k0, the load
  while (elementOf(choice, count).kind != ElementKind::kNone) ++count;
  return count;
}
std::string_view choiceListText(int choice) {
  return isKnownChoice(choice) ? kChoices[choice].listText : "";
}
std::string_view choiceName(int choice) {
  return isKnownChoice(choice) ? kChoices[choice].name : "";
}

}  // namespace network
