// The designer's one design: the entered parameters, the computed networks of its driver slots
// and the entry ranges that every way of filling it (entry screens, command line) applies.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "network/network_polynomial.h"
#include "platform/core/result.h"

namespace designer {

// Which set of alignment coefficients the calculations use.
enum class TopologyFamily { kApc, kCpc };

std::string_view familyName(TopologyFamily family);  // "APC" / "CPC"

constexpr int kDescriptionWidth = 52;
constexpr float kFixedSensitivityDb = 90;  // every driver's sensitivity at driver entry
constexpr int kComponentCountSlot = 16;    // components[16] holds the number of values in use

struct DesignDriver {
  std::string description;  // 52 characters, blank padded; empty before the first entry
  std::string polarity;     // "Y" inverted, "N" normal; empty before the first entry
  float sensitivityDb = 0;
  int16_t crossoverChoice = 0;
  network::Components components{};  // k0 = load; index 16 holds componentCount
  network::NetworkPolynomial network{};

  int componentCount() const { return static_cast<int>(components[kComponentCountSlot]); }
  void setComponentCount(int count) { components[kComponentCountSlot] = static_cast<float>(count); }
};

struct DesignModel {
  bool modelExists = false;
  TopologyFamily family = TopologyFamily::kApc;
  bool validForApc = false;
  bool validForCpc = false;
  int16_t driverCount = 0;
  // Slot 0 unused. Two ways: 1 low-pass, 2 high-pass. Three ways: 1 low, 2 high, 3 mid.
  std::array<DesignDriver, 4> drivers{};
  int16_t order = 0;
  int16_t crossoverFrequencyHz = 0;  // two ways
  float lpImpedance = 0;
  float hpImpedance = 0;
  float lowerFrequencyHz = 0;  // three ways
  float higherFrequencyHz = 0;
  float lowImpedance = 0;
  float midImpedance = 0;
  float highImpedance = 0;
  bool absorbGain = false;
  float attenuationResistance = 0;  // Ra in series with the mid driver
  float bandpassGainDb = 0;
  std::array<float, 4> order2BandpassTerms{};  // KA, B0, g, w0 of the last order-2 three-way design
};

// Sets a slot's network: the choice, k0 = load, k1.. = values, componentCount, the list
// terminator -1 after the last value, and the transfer function built from them.
void assignNetwork(DesignDriver& driver, int crossoverChoice, float load,
                   std::span<const float> values);
inline void assignNetwork(DesignDriver& driver, int crossoverChoice, float load,
                          std::initializer_list<float> values) {
  assignNetwork(driver, crossoverChoice, load,
                std::span<const float>(values.begin(), values.size()));
}

// The reset of the menu's "C": every slot emptied, driverCount 0, modelExists set, no absorption,
// Ra and the gain 0, family APC. Order, frequencies and impedances stay as starting values.
void startNewDesign(DesignModel& design);

// The range an entry must lie in (checked on the value before any rounding).
struct EntryRange {
  std::string_view field;
  double low;
  double high;
  std::string_view unit;
};

inline constexpr EntryRange kDriverCountRange{"number of drivers", 2, 3, ""};
inline constexpr EntryRange kOrderRange{"order", 1, 4, ""};
inline constexpr EntryRange kFrequencyRange{"frequency", 20, 20000, "Hz"};
inline constexpr EntryRange kLowerFrequencyRange{"lower frequency", 20, 20000, "Hz"};
inline constexpr EntryRange kHigherFrequencyRange{"higher frequency", 20, 20000, "Hz"};
inline constexpr EntryRange kLpImpedanceRange{"LP impedance", 2, 50, "ohms"};
inline constexpr EntryRange kHpImpedanceRange{"HP impedance", 2, 50, "ohms"};
inline constexpr EntryRange kLowImpedanceRange{"low impedance", 2, 50, "ohms"};
inline constexpr EntryRange kMidImpedanceRange{"mid impedance", 2, 50, "ohms"};
inline constexpr EntryRange kHighImpedanceRange{"high impedance", 2, 50, "ohms"};

// Fails with "order 5 is outside 1 to 4" (unit appended where the range has one). Given the
// entry as typed, the message quotes it instead: `frequency "20000.001" is outside ...`.
platform::Status checkEntry(const EntryRange& range, double value, std::string_view typed = {});

// A driver description (CP437) as the design keeps it: at most 52 characters, no commas (the
// model file's reader would split the description at a comma), nothing the export cannot write
// (a control character, a leading double quote); the result is padded to 52 blanks.
platform::Result<std::string> checkDescription(std::string_view text);

}  // namespace designer
