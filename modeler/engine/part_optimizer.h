// Part values fitted to a target response: the crossover parts of a model moved, within bounds,
// until the summed level is as near the target as it gets in the least-squares sense over the
// frequencies given, on the drivers as measured or as modelled (measured_response.h). The values
// move in log space, so that they stay positive and a step means the same ratio for a 1 µF and a
// 100 µF part. With a standard series the continuous optimum is rounded and the neighbouring
// series values searched part by part. In double precision; deterministic (no random start).
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "modeler/engine/measured_response.h"
#include "modeler/model/speaker_model.h"
#include "network/coil_wire.h"
#include "network/standard_values.h"

namespace modeler {

// Component k (1..) of the network of driver `slot`; k0 is the driver and never moves.
struct PartRef {
  int slot = 0;
  int k = 0;
  constexpr bool operator==(const PartRef&) const = default;
};

// Every part k >= 1 of the networks of slots 1..driverCount, in slot and k order, up to the end
// of each choice's ladder or the first negative value; parts of zero are left out (a short or an
// open, not a value to scale).
std::vector<PartRef> movableParts(const SpeakerModel& model);

// How the continuous optimum is searched: NLopt's BOBYQA (quadratic models, no derivatives),
// Subplex (Nelder-Mead on subspaces), or L-BFGS with the gradient by central differences.
enum class OptimizeMethod { kBobyqa, kSubplex, kLbfgs };

// How far a level curve lies from its target over the frequencies: the weighted RMS of the dB
// difference, and the largest difference (signed, positive where louder) where the weight is
// above 0, with its frequency.
struct FitError {
  double rmsDb = 0;
  double largestDb = 0;
  double largestHz = 0;
};

struct OptimizeProgress {
  int evaluations = 0;
  double bestRmsDb = 0;
};

struct OptimizeRequest {
  std::vector<double> frequencyHz;  // rising, above 0
  std::vector<double> targetDb;     // per frequency
  std::vector<double> weight;       // per frequency, >= 0; empty: all 1
  std::vector<PartRef> parts;       // empty: nothing moves
  // Each part stays within its starting value / maxRatio .. its starting value * maxRatio.
  double maxRatio = 10;
  std::optional<network::Series> series;
  // The coils' wire: each inductor's series resistance follows its value as it moves (per mH),
  // or stays what was given for it.
  network::CoilWire coilWire;
  OptimizeMethod method = OptimizeMethod::kBobyqa;
  int maxEvaluations = 20000;
  // Set (from a signal handler, say) to end the search; the best values so far are the result.
  const std::atomic<bool>* stop = nullptr;
  // Called now and then with the evaluations so far and the best error.
  std::function<void(const OptimizeProgress&)> progress;
};

struct OptimizeResult {
  SpeakerModel model;  // the parts moved, the networks prepared
  FitError before, after;
  int evaluations = 0;
  bool stopped = false;  // the stop flag ended the search
  std::vector<std::string> notes;
};

// `measured` with each driver's coil resistances as `wire` gives them for the values of `model`.
MeasuredDrivers withCoilWire(const MeasuredDrivers& measured, const SpeakerModel& model,
                             const network::CoilWire& wire);

// The level of `model`'s summed response (dB) at each frequency, on the measured data where
// given; the notes of measuredSystemResponse are left out.
std::vector<double> systemLevelDb(const SpeakerModel& model, const MeasuredDrivers& measured,
                                  std::span<const double> frequencyHz);

// The error of a level curve against the target of `request`.
FitError fitError(const OptimizeRequest& request, std::span<const double> levelDb);

// The lowest |Z| the amplifier meets over the frequencies (all networks in parallel into their
// loads), and where.
struct LowestImpedance {
  double ohms = 0;
  double frequencyHz = 0;
};
LowestImpedance lowestSystemImpedance(const SpeakerModel& model, const MeasuredDrivers& measured,
                                      std::span<const double> frequencyHz);

// Moves request.parts of `model` to fit request.targetDb. `measured` holds the measured files;
// the coil resistances are request.coilWire's.
OptimizeResult optimizeParts(const SpeakerModel& model, const MeasuredDrivers& measured,
                             const OptimizeRequest& request);

// The series value one step up (direction +1) or down (-1) from `value`, across decades: the
// nearest above or below it. A value not above 0 or not finite is given back.
double seriesStep(double value, network::Series series, int direction);

}  // namespace modeler
