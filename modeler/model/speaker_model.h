// The one model the modeler holds: up to nine drivers, each with its acoustic parameters and the
// crossover network in front of it, plus the bookkeeping of whether the model has been saved.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "network/network_polynomial.h"

namespace modeler {

// The network placed in front of a driver, 0..13 (0: none); the values follow the editor's list.
using network::CrossoverChoice;
namespace crossover = network::crossover;

constexpr int kMaxDrivers = 9;  // slots 1..9; slot 0 is never used
constexpr std::size_t kDriverDescriptionWidth = 52;
constexpr std::size_t kModelDescriptionWidth = 65;

struct DriverParams {
  std::string description;   // up to 52 characters, no commas
  int16_t lowCornerHz = 0;   // 0: no low corner, lowDamping unused
  float lowDamping = 0;      // damping ratio DR (Q = 1 / (2 DR))
  int16_t highCornerHz = 0;  // 0: no high corner, highDamping and highRolloffOrder unused
  float highDamping = 0;
  int16_t highRolloffOrder = 0;  // 2 or 4
  std::string polarity;          // "Y" inverted, "N" not, empty when never entered
  float sensitivityDb = 0;
  float depthInches = 0;
  int16_t stepFrequencyHz = 0;  // 0: no step, stepHeightDb is 0
  float stepHeightDb = 0;
  CrossoverChoice crossoverChoice = crossover::kNone;
  // k0 (the load, ohms) k1 ... in ohms, henries and farads; ends at the first negative value.
  network::Components components{};
  // Prepared from crossoverChoice and components whenever the list passes a load, save or edit.
  network::NetworkPolynomial polynomial{};
};

struct SpeakerModel {
  int16_t driverCount = 0;  // slots 1..driverCount are in use
  std::array<DriverParams, kMaxDrivers + 1> drivers{};
  std::string description;  // up to 65 characters, no commas
  std::string filePath;     // "XFILES\" and the file name last loaded or saved; empty if none
  bool modified = false;    // changed since loaded, saved or cleared
  bool editedSinceClear = false;
  float referenceLevel = 0;  // dB, see recomputeReferenceLevel
};

// Empties one driver slot: numbers 0, strings empty, the network in its no-network state.
void clearDriver(DriverParams& driver);
// Empties all ten slots and the model's own fields.
void clearModel(SpeakerModel& model);

// Builds the driver's polynomial from its choice and components; choice 0 gives the identity.
void prepareNetwork(DriverParams& driver);

// A response curve can be drawn: the model came from a file or was edited, and every driver in
// use has its polarity "Y" or "N".
bool isPlottable(const SpeakerModel& model);

// referenceLevel = the largest sensitivity of slots 1..9 plus half the largest step height of
// slots 1..9 (all nine slots, not only the first driverCount).
void recomputeReferenceLevel(SpeakerModel& model);

}  // namespace modeler
