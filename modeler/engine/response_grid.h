// The response engine over a whole frequency grid at once: the same arithmetic as one frequency
// at a time (response_engine.h, system_response.h), done stage by stage over arrays so that the
// processor works on many frequencies together. Every result is the same to the bit as the
// one-at-a-time evaluation gives for that frequency.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "modeler/engine/response_engine.h"
#include "modeler/engine/system_response.h"

namespace modeler {

// magnitude[i], phase[i] = evaluateDriver(driver, constants, frequencyHz[i]) for i < n.
void evaluateDriverGrid(const DriverParams& driver, const DriverConstants& constants,
                        const float* frequencyHz, std::size_t n, float* magnitude, float* phase);

// accumulateResponse of (magnitude[i], phase[i]) into (systemMagnitude[i], systemPhase[i]) for
// i < n.
void accumulateGrid(float* systemMagnitude, float* systemPhase, const float* magnitude,
                    const float* phase, std::size_t n);

// The system response of `model`'s first `drivers` drivers at frequencyHz[i], i < n: each
// point what accumulating evaluateDriver of slot 1, 2, ... into a SystemResponse of zero gives.
void systemResponseGrid(const SpeakerModel& model, int drivers, const float* frequencyHz,
                        std::size_t n, float* magnitude, float* phase);

// A model's drivers prepared over one frequency grid for evaluating many variants of their parts
// (a tolerance sweep): what each driver's response takes from the frequency alone is worked out
// once, and so is the whole response of each driver with its own network.
class PreparedGrid {
 public:
  // By slot: a network in place of the driver's own, or null for the driver's own.
  using Networks = std::array<const network::NetworkPolynomial*, kMaxDrivers + 1>;

  // The first `drivers` drivers of `model` at frequencyHz[i], i < n.
  PreparedGrid(const SpeakerModel& model, int drivers, const float* frequencyHz, std::size_t n);
  ~PreparedGrid();
  PreparedGrid(PreparedGrid&&) noexcept;
  PreparedGrid& operator=(PreparedGrid&&) noexcept;

  std::size_t size() const { return points_; }

  // What systemResponseGrid gives, to the bit, for the model with slot s's polynomial replaced by
  // *networks[s] where that is not null: a polynomial of the slot's own crossover choice, as
  // buildNetworkPolynomial makes it from other values. magnitude and phase hold size() points.
  // Allocates nothing, and several threads may call it at once.
  void systemResponse(const Networks& networks, float* magnitude, float* phase) const;

  // The same response with the drivers added as complex numbers rather than turn by turn: each
  // driver is its network's transfer times a factor that the frequency alone decides, worked out
  // here once, so that a variant costs its polynomials, a complex quotient and product per driver
  // and point, and one magnitude and angle per point. Agrees with systemResponse within float
  // rounding, not to the bit: the phase lies in -pi..pi. A stretch of the grid where a point
  // needs the turn-by-turn arithmetic's rare paths (a vanishing denominator, a product out of
  // range) is given by systemResponse's arithmetic instead. Allocates nothing; thread-safe.
  void summedResponse(const Networks& networks, float* magnitude, float* phase) const;

 private:
  struct Stretch;  // one block of the grid's frequencies
  void sumTurnByTurn(const Stretch& st, const Networks& networks, float* magnitude,
                     float* phase) const;
  bool sumAsComplex(const Stretch& st, const Networks& networks, float* magnitude,
                    float* phase) const;
  int count_ = 0;
  std::size_t points_ = 0;
  std::array<DriverParams, kMaxDrivers + 1> drivers_{};
  std::array<DriverConstants, kMaxDrivers + 1> constants_{};
  std::vector<Stretch> stretches_;
  std::size_t span_ = 0;        // the grid's points, each stretch's padded to a whole block
  std::vector<float> complex_;  // the complex sum's arrays, each over the whole grid
};

}  // namespace modeler
