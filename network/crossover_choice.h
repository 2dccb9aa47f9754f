// The crossover networks a driver can have in front of it, by name. The numbers are the editor's
// list and the model file's field, so they stay 0..13 in this order.
#pragma once

#include <cstdint>
#include <string_view>

namespace network {

using CrossoverChoice = int16_t;  // 0: no network
namespace crossover {
constexpr CrossoverChoice kNone = 0;
constexpr CrossoverChoice kNotch = 1;
constexpr CrossoverChoice kFirstLowpass = 2;
constexpr CrossoverChoice kFirstHighpass = 3;
constexpr CrossoverChoice kFirstBandpass = 4;
constexpr CrossoverChoice kSecondLowpass = 5;
constexpr CrossoverChoice kSecondHighpass = 6;
constexpr CrossoverChoice kSecondBandpass = 7;
constexpr CrossoverChoice kThirdLowpass = 8;
constexpr CrossoverChoice kThirdHighpass = 9;
constexpr CrossoverChoice kThirdBandpass = 10;
constexpr CrossoverChoice kFourthLowpass = 11;
constexpr CrossoverChoice kFourthHighpass = 12;
constexpr CrossoverChoice kFourthBandpass = 13;
constexpr CrossoverChoice kLast = 13;
}  // namespace crossover

constexpr int kChoiceCount = crossover::kLast + 1;  // crossover choices 0..13

constexpr bool isKnownChoice(int crossoverChoice) {
  return crossoverChoice >= crossover::kNone && crossoverChoice <= crossover::kLast;
}

// Number of component values a choice uses, k0 included (0 for choice 0 and for unknown choices).
int componentCountOf(int crossoverChoice);
// The editor's list text ("None", "Notch", "1st LP", ...); empty for unknown choices.
std::string_view choiceListText(int crossoverChoice);
// The network's full name ("1st Order LOWPASS", ...); empty for unknown choices.
std::string_view choiceName(int crossoverChoice);

}  // namespace network
