// A tolerance sweep: the model's crossover parts drawn within their tolerances run after run, each
// run's system response computed on the grid, and per frequency the spread of the level and the
// phase over all runs. The loads (k0) are the drivers themselves and stay as they are.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "modeler/engine/measured_response.h"
#include "modeler/model/speaker_model.h"
#include "network/ladder_elements.h"

namespace modeler {

// How a part's value is drawn within its tolerance t: evenly over value * (1 - t .. 1 + t), or
// normally around the value with t as three standard deviations, a draw beyond t drawn again.
enum class PartDistribution { kUniform, kNormal };

// How far each kind of part may lie from its value, in percent (0 up to, not including, 100).
struct PartTolerances {
  double resistorPercent = 0;
  double inductorPercent = 0;
  double capacitorPercent = 0;
};

double tolerancePercentOf(const PartTolerances& tolerances, network::ElementKind kind);

struct ToleranceSweep {
  PartTolerances tolerances;
  PartDistribution distribution = PartDistribution::kUniform;
  int runs = 1000;
  std::uint64_t seed = 1;
  int threads = 1;  // 0: one per processor
};

// The factor run `run` applies to part k of slot `slot` under `tolerancePercent`: a number of its
// own, drawn from the seed, the run, the slot and k alone (and so the same whatever else is
// drawn, and whichever thread draws it).
double partFactor(const ToleranceSweep& sweep, double tolerancePercent, int run, int slot, int k);

// The components of `driver` (slot `slot`) in run `run`: each part k >= 1 of its choice, up to
// the end of its list, times its factor; the load k0 and the rest as they are.
network::Components drawnComponents(const DriverParams& driver, int slot,
                                    const ToleranceSweep& sweep, int run);

// The system response of every run at frequencyHz[i], i < n: magnitude[i * runs + r] and
// phase[i * runs + r] for run r (each point's runs side by side): the drivers with run r's parts
// summed as complex numbers on a prepared grid (PreparedGrid::summedResponse), which agrees with
// systemResponseGrid for that model within float rounding. Slots whose parts all stay are
// evaluated once; where no part moves at all, every run is systemResponseGrid's nominal response.
void sweepResponses(const SpeakerModel& model, const float* frequencyHz, std::size_t n,
                    const ToleranceSweep& sweep, float* magnitude, float* phase);

// The spread of one figure over the runs at one frequency; the percentiles interpolate linearly
// between the two nearest runs in rising order.
struct Spread {
  double min = 0;
  double p5 = 0;
  double p50 = 0;
  double p95 = 0;
  double max = 0;
};

// The spread of `values` (at least one), which it reorders.
Spread spreadOf(std::span<float> values);

// The nominal response and the spread of the runs, point by point: levels in dB, phases in
// degrees, as `zentra response` gives the nominal ones. Each run's phase is taken within half a
// turn of the nominal phase, so that a band across -180/180 degrees stays one band.
struct ToleranceEnvelope {
  std::vector<float> frequencyHz;
  std::vector<double> levelDb;
  std::vector<double> phaseDegrees;
  std::vector<Spread> level;
  std::vector<Spread> phase;
};

// The sweep over `frequencyHz`; sweep.runs at least 1.
ToleranceEnvelope toleranceEnvelope(const SpeakerModel& model,
                                    const std::vector<float>& frequencyHz,
                                    const ToleranceSweep& sweep);

// The sweep with measured drivers, over the frequencies `grid` was made for (slots
// 1..driverCount): each run's system response and the nominal one as measuredSystemResponse gives
// them for the run's parts, in double precision; with every tolerance 0 each figure is the
// nominal one exactly.
ToleranceEnvelope measuredToleranceEnvelope(const SpeakerModel& model, const MeasuredGrid& grid,
                                            const ToleranceSweep& sweep);

}  // namespace modeler
