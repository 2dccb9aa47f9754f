/*
 * Searches for values of chosen network parts that bring the system's summed level closer to a
 * target curve. optimizeParts filters the parts, builds a SystemFit that works out once whatever
 * the parts do not change, and drives it through a Search that remembers the best point seen. A
 * continuous NLopt search over log ratios runs first; where a series is asked for, its best point
 * is then snapped and improved step by step. Both stages share one mutable fit, set the parts and
 * then read the error. The errors reported before and after come from the full model.
 */
#include "modeler/engine/part_optimizer.h"

#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "modeler/engine/engine_limits.h"
#include "network/driver_impedance.h"
#include "network/ladder_elements.h"
#include "network/loaded_ladder.h"

namespace modeler {
namespace {

using Complex = std::complex<double>;

constexpr double kTwoPi = 6.28318;  // the engine's, as measured_response.cpp has it
// The progress callback's period, in evaluations of the objective.
constexpr int kProgressPeriod = 250;
// The continuous search ends when no part moves by more than this (natural log of the ratio).
constexpr double kLogTolerance = 1E-6;

// A sum that is not a number counts as silence, so that the search never meets a NaN.
double levelOf(Complex sum) {
  // The comparison is false for a NaN, which therefore takes the floor; turned round as m <
  // kSilentMagnitude it would let the NaN through.
  const double m = std::abs(sum);
  return 20 * std::log10(m > kSilentMagnitude ? m : double(kSilentMagnitude));
}

// A driver outside these choices goes into the fixed sum even when a requested part names it.
bool usesLadder(const DriverParams& driver) {
  return driver.crossoverChoice >= 1 && driver.crossoverChoice <= 13;
}

// The summed response split into what the parts do not touch and, for each driver whose parts
// move, the driver without its network (acoustic response, depth, polarity) and the load its
// network drives: one ladder per point and moving driver is all an evaluation costs.
class SystemFit {
 public:
  // Keeps a reference to the request, which must outlive the fit. The model is read only here;
  // later changes arrive through set().
  SystemFit(const SpeakerModel& model, const MeasuredDrivers& measured,
            const OptimizeRequest& request)
      : request_(request), components_(), w_(request.frequencyHz.size()) {
    const std::size_t n = request.frequencyHz.size();
    for (std::size_t i = 0; i < n; ++i) w_[i] = kTwoPi * request.frequencyHz[i];
    fixed_.assign(n, 0);
    const int drivers = std::clamp<int>(model.driverCount, 0, kMaxDrivers);
    for (int slot = 1; slot <= drivers; ++slot) {
      components_[slot] = model.drivers[slot].components;
      const bool moves = usesLadder(model.drivers[slot]) &&
                         std::any_of(request.parts.begin(), request.parts.end(),
                                     [slot](const PartRef& p) { return p.slot == slot; });
      // No part of this driver will move, so its response, network included, is computed once and
      // added to the constant sum.
      if (!moves) {
        MeasuredResult one = measuredDriverResponse(model, measured, slot, request.frequencyHz);
        for (std::size_t i = 0; i < n; ++i) fixed_[i] += one.values[i];
        notes_.insert(notes_.end(), one.notes.begin(), one.notes.end());
        continue;
      }
      Moving driver;
      driver.slot = slot;
      driver.coils = !request.coilWire.empty();
      driver.choice = model.drivers[slot].crossoverChoice;
      // With the network taken out of a copy, measuredDriverResponse gives the driver alone, which
      // meanSquare multiplies by the ladder's transfer. The load below comes from the untouched
      // model: it is the ZMA or k0, and optimizeParts lets through parts from k = 1 up, so it
      // holds for the whole search.
      SpeakerModel bare = model;
      bare.drivers[slot].crossoverChoice = crossover::kNone;
      prepareNetwork(bare.drivers[slot]);
      MeasuredResult alone = measuredDriverResponse(bare, measured, slot, request.frequencyHz);
      driver.alone = std::move(alone.values);
      notes_.insert(notes_.end(), alone.notes.begin(), alone.notes.end());
      MeasuredResult load = driverImpedance(model, measured, slot, request.frequencyHz);
      driver.load = std::move(load.values);
      notes_.insert(notes_.end(), load.notes.begin(), load.notes.end());
      moving_.push_back(std::move(driver));
    }
    level_.resize(n);
  }

  // Takes effect at the next meanSquare. The value is rounded to float, so changes below a float's
  // resolution do not alter the response.
  void set(const PartRef& part, double value) {
    components_[part.slot][part.k] = static_cast<float>(value);
  }

  // The weighted mean square of the dB difference from the target.
  double meanSquare() {
    // A coil's resistance depends on its value, so the resistances are worked out again for each
    // evaluation, before the loop over frequencies.
    const std::size_t n = w_.size();
    for (Moving& driver : moving_)
      if (driver.coils)
        driver.coilResistance = network::coilResistancesOf(request_.coilWire, driver.slot,
                                                           driver.choice, components_[driver.slot]);
    for (std::size_t i = 0; i < n; ++i) {
      Complex sum = fixed_[i];
      for (const Moving& driver : moving_)
        sum += driver.alone[i] *
               (driver.coils ? network::solveLadder(driver.choice, components_[driver.slot],
                                                    driver.coilResistance, driver.load[i], w_[i])
                             : network::solveLadder(driver.choice, components_[driver.slot],
                                                    driver.load[i], w_[i]))
                   .transfer;
      level_[i] = levelOf(sum);
    }
    const FitError e = fitError(request_, level_);
    // The square, unlike the root, stays smooth where the error reaches zero, which suits methods
    // that use a quadratic model or gradients.
    return e.rmsDb * e.rmsDb;
  }

  const std::vector<std::string>& notes() const { return notes_; }

 private:
  // alone and load have one entry per requested frequency, under the same index as w_ and fixed_.
  struct Moving {
    int slot = 0;
    int choice = 0;
    bool coils = false;
    network::CoilResistances coilResistance{};
    std::vector<Complex> alone, load;
  };
  const OptimizeRequest& request_;
  std::array<network::Components, kMaxDrivers + 1> components_;
  std::vector<double> w_;
  std::vector<Complex> fixed_;
  std::vector<Moving> moving_;
  std::vector<double> level_;
  std::vector<std::string> notes_;
};

// The search's state: the log ratios x of the parts to their starting values, the best seen.
struct Search {
  // start, best and the x given to evaluate share the index of request->parts. bestValue is in dB
  // squared, and opt is set only while NLopt is running.
  SystemFit* fit = nullptr;
  const OptimizeRequest* request = nullptr;
  std::vector<double> start;  // the parts' starting values
  std::vector<double> best;   // log ratios of the best point seen
  double bestValue = std::numeric_limits<double>::infinity();
  int evaluations = 0;
  bool stopped = false;
  nlopt_opt opt = nullptr;

  bool stopAsked() const { return request->stop && request->stop->load(); }

  // x[j] = 0 is the starting value and x[j] = 0.693 twice that; the exponential keeps each part
  // positive. Gradient probes pass through here too, so they count as evaluations and can become
  // the best point.
  double evaluate(const double* x) {
    for (std::size_t j = 0; j < start.size(); ++j)
      fit->set(request->parts[j], start[j] * std::exp(x[j]));
    const double value = fit->meanSquare();
    ++evaluations;
    if (value < bestValue) {
      bestValue = value;
      best.assign(x, x + start.size());
    }
    if (request->progress && evaluations % kProgressPeriod == 0)
      request->progress({evaluations, std::sqrt(bestValue)});
    return value;
  }

  // The same for real series values (not log ratios).
  double evaluateValues(const std::vector<double>& values) {
    // Needs values above 0. Converting back to log ratios lets the series search share the count,
    // the progress reports and the best point with the continuous one.
    std::vector<double> x(values.size());
    for (std::size_t j = 0; j < values.size(); ++j) x[j] = std::log(values[j] / start[j]);
    return evaluate(x.data());
  }
};

double objective(unsigned n, const double* x, double* gradient, void* data) {
  Search& search = *static_cast<Search*>(data);
  // Stopping is checked once per call, ahead of the gradient's probes. bestValue is finite by
  // then, since optimizeParts evaluates the starting point first.
  if (search.stopAsked()) {
    search.stopped = true;
    nlopt_force_stop(search.opt);
    return search.bestValue;
  }
  const double value = search.evaluate(x);
  if (gradient) {
    // Central differences in log space; a step well above the float parts' resolution.
    constexpr double kStep = 1E-4;
    // A gradient costs two evaluations per part on top of the one at x: 11 in all for 5 parts.
    // Each probe entry is put back before the next is moved.
    std::vector<double> probe(x, x + n);
    for (unsigned j = 0; j < n; ++j) {
      probe[j] = x[j] + kStep;
      const double up = search.evaluate(probe.data());
      probe[j] = x[j] - kStep;
      const double down = search.evaluate(probe.data());
      probe[j] = x[j];
      gradient[j] = (up - down) / (2 * kStep);
    }
  }
  return value;
}

// The LN methods use no derivatives, so objective gets a null gradient from them; the LD method is
// the one that asks for it.
nlopt_algorithm algorithmOf(OptimizeMethod method, std::size_t n) {
  switch (method) {
    case OptimizeMethod::kSubplex:
      return NLOPT_LN_SBPLX;
    case OptimizeMethod::kLbfgs:
      return NLOPT_LD_LBFGS;
    default:
      // BOBYQA's quadratic model needs two dimensions at least.
      return n >= 2 ? NLOPT_LN_BOBYQA : NLOPT_LN_SBPLX;
  }
}

// One local search from search.best; answers false when the search was stopped.
void continuousSearch(Search& search, double logBound) {
  const std::size_t n = search.start.size();
  const int rounds = 4;  // a new start from the best point refreshes the method's model
  for (int round = 0; round < rounds && !search.stopped; ++round) {
    const double before = search.bestValue;
    // What earlier rounds and the starting point used is taken off, so a later round gets only the
    // remainder.
    const int budget = search.request->maxEvaluations - search.evaluations;
    if (budget <= 0) break;
    nlopt_opt opt = nlopt_create(algorithmOf(search.request->method, n), unsigned(n));
    search.opt = opt;
    // The bounds are around the starting values, not around this round's first point, so repeated
    // rounds cannot drift further out. A largest ratio of 2 gives a bound of 0.693: from half to
    // twice the start.
    std::vector<double> lower(n, -logBound), upper(n, logBound), x = search.best;
    nlopt_set_lower_bounds(opt, lower.data());
    nlopt_set_upper_bounds(opt, upper.data());
    nlopt_set_min_objective(opt, objective, &search);
    nlopt_set_xtol_abs1(opt, kLogTolerance);
    nlopt_set_ftol_abs(opt, 1E-8);  // dB squared: 0.0001 dB RMS
    nlopt_set_maxeval(opt, budget);
    // A first step of 0.2 changes a part by about 22 percent. With a narrow range it is halved to
    // fit: a ratio of 1.1 has a bound of 0.095 and a step of 0.048.
    nlopt_set_initial_step1(opt, std::min(0.2, logBound / 2));
    double value = 0;
    // The return code, x and value are not used: evaluate has already recorded the best point,
    // which also holds when the run ends early.
    nlopt_optimize(opt, x.data(), &value);
    nlopt_destroy(opt);
    search.opt = nullptr;
    if (!(search.bestValue < before - 1E-9 * (1 + before))) break;
  }
}

// Part by part, a step up or down the series while the fit gets better.
std::vector<double> seriesSearch(Search& search, network::Series series, double maxRatio) {
  const std::size_t n = search.start.size();
  std::vector<double> values(n);
  for (std::size_t j = 0; j < n; ++j) {
    const network::SnappedValue snapped =
        network::snapToSeries(search.start[j] * std::exp(search.best[j]), series);
    values[j] = snapped.value;
  }
  // Steps are compared with the snapped parts' own error, not with bestValue: snapping usually
  // makes the fit worse, and measured against the continuous optimum useful steps would be
  // refused.
  double current = search.evaluateValues(values);
  // Sweeps repeat until one changes nothing, because a step in one part can make a step in another
  // worthwhile. Each accepted step must lower the error, so the search cannot circle.
  for (bool changed = true; changed && !search.stopAsked();) {
    changed = false;
    for (std::size_t j = 0; j < n && !search.stopAsked(); ++j) {
      for (int direction : {-1, 1}) {
        const double candidate = seriesStep(values[j], series, direction);
        const double ratio = candidate / search.start[j];
        // The slack lets a value exactly at the limit pass despite rounding. From 10 with a ratio
        // of 2, 5.6 is tried and 4.7 is not. The 0 or infinity seriesStep gives when it finds no
        // neighbour is refused here as well.
        if (!(ratio >= (1 - 1E-9) / maxRatio && ratio <= maxRatio * (1 + 1E-9))) continue;
        std::vector<double> trial = values;
        trial[j] = candidate;
        const double value = search.evaluateValues(trial);
        if (value < current - 1E-12) {
          current = value;
          values = trial;
          changed = true;
          break;
        }
      }
    }
  }
  search.stopped = search.stopped || search.stopAsked();
  return values;
}

}  // namespace

std::vector<PartRef> movableParts(const SpeakerModel& model) {
  std::vector<PartRef> parts;
  for (int slot = 1; slot <= model.driverCount && slot <= kMaxDrivers; ++slot) {
    const DriverParams& driver = model.drivers[slot];
    // A negative value ends the list, as does a position where the choice has no element. A zero
    // is passed over without ending it, since a ratio to zero cannot be searched.
    for (int k = 1; k < network::kComponentSlots && driver.components[k] >= 0; ++k) {
      if (network::elementOf(driver.crossoverChoice, k).kind == network::ElementKind::kNone) break;
      if (driver.components[k] > 0) parts.push_back({slot, k});
    }
  }
  return parts;
}

MeasuredDrivers withCoilWire(const MeasuredDrivers& measured, const SpeakerModel& model,
                             const network::CoilWire& wire) {
  // The curves are kept and the resistances replaced. They belong to the model's present part
  // values, so this must be called again after parts change.
  MeasuredDrivers with = measured;
  for (int slot = 1; slot <= model.driverCount && slot <= kMaxDrivers; ++slot)
    with[slot].coilResistance = network::coilResistancesOf(
        wire, slot, model.drivers[slot].crossoverChoice, model.drivers[slot].components);
  return with;
}

std::vector<double> systemLevelDb(const SpeakerModel& model, const MeasuredDrivers& measured,
                                  std::span<const double> frequencyHz) {
  const MeasuredResult sum = measuredSystemResponse(model, measured, frequencyHz);
  std::vector<double> level(sum.values.size());
  for (std::size_t i = 0; i < level.size(); ++i) level[i] = levelOf(sum.values[i]);
  return level;
}

FitError fitError(const OptimizeRequest& request, std::span<const double> levelDb) {
  FitError e;
  // Starting below zero lets even a perfect match set largestHz. Weights affect the RMS but not
  // the largest deviation: differences of 1 and -3 dB weighted 3 and 1 give sqrt(12 / 4) = 1.73 dB
  // RMS and a largest of -3. Points whose weight is not above 0 count for neither.
  double sum = 0, weights = 0, largest = -1;
  for (std::size_t i = 0; i < levelDb.size() && i < request.targetDb.size(); ++i) {
    const double w = request.weight.empty() ? 1 : request.weight[i];
    if (!(w > 0)) continue;
    const double d = levelDb[i] - request.targetDb[i];
    sum += w * d * d;
    weights += w;
    if (std::abs(d) > largest) {
      largest = std::abs(d);
      e.largestDb = d;
      e.largestHz = request.frequencyHz[i];
    }
  }
  e.rmsDb = weights > 0 ? std::sqrt(sum / weights) : 0;
  return e;
}

LowestImpedance lowestSystemImpedance(const SpeakerModel& model, const MeasuredDrivers& measured,
                                      std::span<const double> frequencyHz) {
  // Infinity marks a frequency with no driver yet, where the first impedance is taken over as it
  // is. Without drivers the answer stays infinite at 0 Hz.
  std::vector<Complex> system(frequencyHz.size(), std::numeric_limits<double>::infinity());
  for (int slot = 1; slot <= model.driverCount && slot <= kMaxDrivers; ++slot) {
    const MeasuredResult one = networkInputImpedance(model, measured, slot, frequencyHz);
    for (std::size_t i = 0; i < system.size(); ++i)
      system[i] = std::isinf(std::abs(system[i])) ? one.values[i]
                                                  : network::inParallel(system[i], one.values[i]);
  }
  LowestImpedance lowest{std::numeric_limits<double>::infinity(), 0};
  for (std::size_t i = 0; i < system.size(); ++i)
    if (std::abs(system[i]) < lowest.ohms) lowest = {std::abs(system[i]), frequencyHz[i]};
  return lowest;
}

double seriesStep(double value, network::Series series, int direction) {
  if (!(value > 0 && std::isfinite(value))) return value;
  const std::span<const int> tenths = network::seriesTenths(series);
  const int decade = int(std::floor(std::log10(value)));
  double chosen = direction > 0 ? std::numeric_limits<double>::infinity() : 0;
  // The neighbour may lie in the next decade, as in the step from 8.2 up to 10, so one decade on
  // each side is searched too. A tenth of 47 with d = 0 gives 4.7. The margins below keep rounding
  // from making the value its own neighbour.
  for (int d = decade - 1; d <= decade + 1; ++d)
    for (int t : tenths) {
      const double candidate = network::snapToSeries(t * std::pow(10.0, d - 1), series).value;
      if (direction > 0 && candidate > value * (1 + 1E-9)) chosen = std::min(chosen, candidate);
      if (direction < 0 && candidate < value * (1 - 1E-9)) chosen = std::max(chosen, candidate);
    }
  return chosen;
}

OptimizeResult optimizeParts(const SpeakerModel& model, const MeasuredDrivers& files,
                             const OptimizeRequest& request) {
  OptimizeResult result;
  result.model = model;
  const MeasuredDrivers measured = withCoilWire(files, model, request.coilWire);
  result.before = fitError(request, systemLevelDb(model, measured, request.frequencyHz));

  // The fit and the search both refer to this copy, so it must live as long as they do. Parts at
  // zero are dropped because the search divides by the starting value and takes logarithms.
  OptimizeRequest usable = request;
  usable.parts.clear();
  for (const PartRef& part : request.parts)
    if (part.slot >= 1 && part.slot <= model.driverCount && part.k >= 1 &&
        part.k < network::kComponentSlots && model.drivers[part.slot].components[part.k] > 0)
      usable.parts.push_back(part);

  SystemFit fit(model, measured, usable);
  result.notes = fit.notes();
  Search search;
  search.fit = &fit;
  search.request = &usable;
  for (const PartRef& part : usable.parts)
    search.start.push_back(model.drivers[part.slot].components[part.k]);
  const std::size_t n = search.start.size();
  const double maxRatio = std::max(request.maxRatio, 1.0);
  std::vector<double> values = search.start;
  if (n > 0) {
    // Evaluating the unchanged parts first gives the search a valid best point, so a stop or an
    // exhausted budget still leaves usable values.
    search.best.assign(n, 0);
    search.evaluate(search.best.data());
    if (maxRatio > 1) continuousSearch(search, std::log(maxRatio));
    for (std::size_t j = 0; j < n; ++j) values[j] = search.start[j] * std::exp(search.best[j]);
    // Stopped or not, what is written is parts that can be bought.
    if (request.series) values = seriesSearch(search, *request.series, maxRatio);
  }
  for (std::size_t j = 0; j < n; ++j)
    result.model.drivers[usable.parts[j].slot].components[usable.parts[j].k] =
        static_cast<float>(values[j]);
  for (int slot = 1; slot <= model.driverCount && slot <= kMaxDrivers; ++slot)
    prepareNetwork(result.model.drivers[slot]);
  // Compared as the floats the model stores, so that a difference lost in rounding does not mark
  // it as modified.
  for (std::size_t j = 0; j < n; ++j)
    if (static_cast<float>(values[j]) != static_cast<float>(search.start[j]))
      result.model.modified = true;
  // Coil resistances are worked out anew for the final parts, and the error follows the same path
  // as before, which makes the two comparable.
  result.after = fitError(
      request, systemLevelDb(result.model, withCoilWire(files, result.model, request.coilWire),
                             request.frequencyHz));
  result.evaluations = search.evaluations;
  result.stopped = search.stopped;
  return result;
}

}  // namespace modeler
