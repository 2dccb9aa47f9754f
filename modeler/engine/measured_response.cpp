/*
 * Computes complex responses and impedances of drivers whose behaviour may come from measured
 * files instead of model parameters. A MeasuredGrid does the work that does not depend on the
 * network's parts once: per slot it stores the driver alone, its load, and the rotation for depth
 * and polarity. addDriverResponse then multiplies these by the network's transfer and adds the
 * result to a caller's sum. The free functions build a grid for one slot or for all drivers, or
 * take the load directly for impedances. Curves are interpolated through PreparedCurve, which also
 * gathers the notes for the user.
 */
#include "modeler/engine/measured_response.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "modeler/engine/engine_limits.h"
#include "modeler/engine/minimum_phase.h"
#include "modeler/engine/response_engine.h"
#include "network/loaded_ladder.h"
#include "numtext/number_text.h"

namespace modeler {
namespace {

using Complex = std::complex<double>;

// The engine's constants, so that a driver given by its model comes out as the parametric
// engine has it.
constexpr double kTwoPi = 6.28318;
constexpr double kPi = 3.14159;
constexpr double kSpeedOfSound = 13500;  // inches per second
// Phases from files are converted with the exact pi; the shorter constants above serve only the
// steps that must agree with the engine.
constexpr double kDegree = std::numbers::pi / 180;
// A grid point this close to a file's end is inside it: frequencies written with four decimals
// and read back as floats differ in the last digits.
constexpr double kRangeSlack = 1E-6;

std::string numberText(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", value);
  return buf;
}

std::string driverName(const SpeakerModel& model, int slot) {
  std::string name = "driver " + std::to_string(slot);
  std::string description = model.drivers[slot].description;
  // For a description of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // whole text is erased and the name stays "driver N".
  description.erase(description.find_last_not_of(' ') + 1);
  if (!description.empty()) name += " " + numtext::quotedItem(description, kDriverDescriptionWidth);
  return name;
}

// A curve without points counts as no file, which lets PreparedCurve take the first and last point
// without a check.
bool usable(const std::optional<MeasuredCurve>& curve) {
  return curve && !curve->points.empty();
}

// A file's points ready for interpolation: log frequency, level in dB (an impedance's too:
// 20 log10 of its ohms) and the phase unwrapped in radians.
class PreparedCurve {
 public:
  // Frequencies must be above zero and in rising order, for the logarithm and the binary search in
  // at(). The curve is held by reference and must outlive this object.
  PreparedCurve(const MeasuredCurve& curve, bool impedance, const std::string& owner,
                std::vector<std::string>& notes)
      : curve_(curve), owner_(owner) {
    const std::size_t n = curve.points.size();
    u_.resize(n), level_.resize(n), phase_.resize(n);
    std::vector<double> frequency(n);
    for (std::size_t i = 0; i < n; ++i) {
      const MeasuredPoint& p = curve.points[i];
      frequency[i] = p.frequencyHz;
      u_[i] = std::log(p.frequencyHz);
      // Both kinds of file are interpolated in dB. 8 ohms become 18.06 dB here, and magnitudeOf
      // turns that back into 8.
      level_[i] = impedance ? 20 * std::log10(p.value) : p.value;
      phase_[i] = p.phaseDegrees * kDegree;
    }
    // Only a level curve gets a minimum phase; an impedance without one keeps the phase its points
    // hold.
    if (!curve.hasPhase && !impedance) {
      phase_ = minimumPhase(frequency, level_);
      notes.push_back(owner_ + ": " + numtext::shownName(curve.fileName) +
                      " has no phase; its minimum phase is used");
    }
    // A file may give its phase wrapped into a turn: the steps of more than half a turn
    // between neighbours are taken as the wrap.
    for (std::size_t i = 1; i < n; ++i) {
      // The previous point is already unwrapped, so corrections carry on along the curve. From 170
      // to -170 degrees the step is -340, which rounds to -1 turn, and the point becomes 190.
      const double step = phase_[i] - phase_[i - 1];
      phase_[i] -= 2 * std::numbers::pi * std::round(step / (2 * std::numbers::pi));
    }
  }

  // Level (dB) and phase (radians) at f > 0; outside the file, its nearest point.
  void at(double f, double& level, double& phase) {
    const double u = std::log(f);
    const std::size_t n = u_.size();
    // Only remembered here, so that noteRange can report it in one line however many frequencies
    // fall outside.
    if (f < curve_.points.front().frequencyHz * (1 - kRangeSlack) ||
        f > curve_.points.back().frequencyHz * (1 + kRangeSlack))
      outside_ = true;
    if (n == 1 || u <= u_.front()) {
      level = level_.front(), phase = phase_.front();
      return;
    }
    if (u >= u_.back()) {
      level = level_.back(), phase = phase_.back();
      return;
    }
    // upper_bound finds the first point above u, so u_[i] > u >= u_[i - 1] and the divisor below
    // is positive even where a file repeats a frequency. The two returns above keep i within the
    // array.
    const std::size_t i = std::upper_bound(u_.begin(), u_.end(), u) - u_.begin();  // 1..n-1
    // Linear in log frequency: between 100 Hz at 80 dB and 400 Hz at 86 dB, 200 Hz gives t = 0.5
    // and 83 dB.
    const double t = (u - u_[i - 1]) / (u_[i] - u_[i - 1]);
    level = level_[i - 1] + t * (level_[i] - level_[i - 1]);
    phase = phase_[i - 1] + t * (phase_[i] - phase_[i - 1]);
  }

  // The one line about frequencies the file does not reach, once they were asked for.
  void noteRange(std::vector<std::string>& notes) const {
    // Meaningful only after the calls of at(), which set the flag.
    if (!outside_) return;
    notes.push_back(owner_ + ": " + numtext::shownName(curve_.fileName) + " covers " +
                    numberText(curve_.points.front().frequencyHz) + " to " +
                    numberText(curve_.points.back().frequencyHz) +
                    " Hz; its nearest point stands for the frequencies outside");
  }

 private:
  const MeasuredCurve& curve_;
  std::string owner_;
  std::vector<double> u_, level_, phase_;
  bool outside_ = false;
};

// A level in dB as a linear magnitude, held to the engine's largest: a file may say 8000 dB, and
// infinity times a vanishing network factor would be NaN.
double magnitudeOf(double levelDb) {
  return std::min(std::pow(10.0, levelDb / 20), double(kMaxMagnitude));
}

bool goodFrequency(double f) {
  return f > 0 && std::isfinite(f);
}

// The load of a driver's network at each frequency: its ZMA, else k0 (an open circuit where
// there is no k0 above 0).
std::vector<Complex> loadOf(const SpeakerModel& model, const MeasuredDriver& data, int slot,
                            std::span<const double> frequencyHz, std::vector<std::string>& notes) {
  std::vector<Complex> load(frequencyHz.size());
  if (usable(data.zma)) {
    PreparedCurve zma(*data.zma, true, driverName(model, slot), notes);
    for (std::size_t i = 0; i < frequencyHz.size(); ++i) {
      // The entry stays zero. addDriverResponse skips the same frequencies, while driverImpedance
      // hands the zero out.
      if (!goodFrequency(frequencyHz[i])) continue;
      double level, phase;
      zma.at(frequencyHz[i], level, phase);
      load[i] = std::polar(magnitudeOf(level), phase);
    }
    zma.noteRange(notes);
  } else {
    // Without a file the load is the same real resistance at every frequency, unusable ones
    // included.
    const double k0 = model.drivers[slot].components[0];
    std::fill(load.begin(), load.end(),
              k0 > 0 ? Complex(k0) : Complex(std::numeric_limits<double>::infinity()));
  }
  return load;
}

// A coil with resistance rules out the parametric path, because evaluateDriver is given no coil
// resistances; solveLadder is.
bool idealCoils(const MeasuredDriver& data) {
  return data.coilResistance == network::CoilResistances{};
}

// Slots count from 1, so kMaxDrivers itself is a valid slot and 0 is not.
bool knownSlot(int slot) {
  return slot >= 1 && slot <= kMaxDrivers;
}

}  // namespace

// Only slots first to last are prepared, so addDriverResponse must be asked for those alone. The
// range is clipped to 1..kMaxDrivers, and a range that is then empty prepares nothing.
MeasuredGrid::MeasuredGrid(const SpeakerModel& model, const MeasuredDrivers& measured,
                           std::span<const double> frequencyHz, int first, int last)
    : frequencyHz_(frequencyHz.begin(), frequencyHz.end()) {
  const std::size_t n = frequencyHz.size();
  for (int slot = std::max(first, 1); slot <= std::min(last, kMaxDrivers); ++slot) {
    const DriverParams& driver = model.drivers[slot];
    const MeasuredDriver& data = measured[slot];
    drivers_[slot] = driver;
    coilResistance_[slot] = data.coilResistance;
    Slot& prepared = slots_[slot];
    // With no file and no coil resistance the engine's own evaluation, network included, is used
    // later, so such a driver matches the parametric response. One file or one resistance is
    // enough to need the three arrays below.
    prepared.parametric = !usable(data.frd) && !usable(data.zma) && idealCoils(data);
    if (prepared.parametric) continue;

    // The driver alone: its file, or its model without network, depth and polarity.
    prepared.alone.assign(n, 0);
    if (usable(data.frd)) {
      PreparedCurve frd(*data.frd, false, driverName(model, slot), notes_);
      for (std::size_t i = 0; i < n; ++i) {
        if (!goodFrequency(frequencyHz[i])) continue;
        double level, phase;
        frd.at(frequencyHz[i], level, phase);
        prepared.alone[i] = std::polar(magnitudeOf(level), phase);
      }
      frd.noteRange(notes_);
    } else {
      // Network, depth and polarity are taken out because addDriverResponse applies them itself
      // through the ladder and the rotation; left in, they would count twice.
      DriverParams bare = driver;
      bare.crossoverChoice = crossover::kNone;
      bare.depthInches = 0;
      bare.polarity = "N";
      const DriverConstants constants = driverConstants(bare);
      for (std::size_t i = 0; i < n; ++i) {
        if (!goodFrequency(frequencyHz[i])) continue;
        const DriverResponse r =
            evaluateDriver(bare, constants, static_cast<float>(frequencyHz[i]));
        prepared.alone[i] = std::polar(double(r.magnitude), double(r.phase));
      }
    }
    prepared.load = loadOf(model, data, slot, frequencyHz, notes_);
    // Reversed polarity is a half turn added to the phase, with the engine's rounded pi.
    const double sign = driver.polarity == "Y" ? kPi : 0;
    prepared.rotation.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const double w = kTwoPi * frequencyHz[i];
      // The depth as an angle: 13.5 inches at 1000 Hz give 13.5 * 6283.18 / 13500 = 6.28318, one
      // full turn.
      const double delay = double(driver.depthInches) * w / kSpeedOfSound;
      prepared.rotation[i] = std::polar(1.0, delay + sign);
    }
  }
}

// Adds to sum, which must hold one value per grid frequency and be set beforehand. The parts come
// as an argument so that one grid can serve many variations of a network. No member is changed, so
// threads may share the grid as long as each has its own sum.
void MeasuredGrid::addDriverResponse(int slot, const network::Components& components,
                                     Complex* sum) const {
  if (!knownSlot(slot)) return;
  const std::size_t n = frequencyHz_.size();
  const Slot& prepared = slots_[slot];
  if (prepared.parametric) {
    // The constants are derived again from a copy holding the given parts, once before the loop,
    // since the stored driver has the model's parts.
    DriverParams driver = drivers_[slot];
    driver.components = components;
    const DriverConstants constants = driverConstants(driver);
    for (std::size_t i = 0; i < n; ++i) {
      if (!goodFrequency(frequencyHz_[i])) continue;
      const DriverResponse r =
          evaluateDriver(driver, constants, static_cast<float>(frequencyHz_[i]));
      sum[i] += std::polar(double(r.magnitude), double(r.phase));
    }
    return;
  }
  const int choice = drivers_[slot].crossoverChoice;
  for (std::size_t i = 0; i < n; ++i) {
    const double f = frequencyHz_[i];
    if (!goodFrequency(f)) continue;
    // Without a crossover the factor is 1 and the ladder is not solved.
    const Complex network = choice == crossover::kNone
                                ? Complex(1)
                                : network::solveLadder(choice, components, coilResistance_[slot],
                                                       prepared.load[i], kTwoPi * f)
                                      .transfer;
    // In the complex product magnitudes multiply and phases add, so the order of the three factors
    // has no meaning.
    sum[i] += prepared.alone[i] * network * prepared.rotation[i];
  }
}

MeasuredResult measuredDriverResponse(const SpeakerModel& model, const MeasuredDrivers& measured,
                                      int slot, std::span<const double> frequencyHz) {
  MeasuredResult result;
  result.values.assign(frequencyHz.size(), 0);
  // An unknown slot answers silence: zeros of the full length and no notes.
  if (!knownSlot(slot)) return result;
  const MeasuredGrid grid(model, measured, frequencyHz, slot, slot);
  grid.addDriverResponse(slot, model.drivers[slot].components, result.values.data());
  result.notes = grid.notes();
  return result;
}

MeasuredResult measuredSystemResponse(const SpeakerModel& model, const MeasuredDrivers& measured,
                                      std::span<const double> frequencyHz) {
  MeasuredResult sum;
  sum.values.assign(frequencyHz.size(), 0);
  // The count is held to the slots that exist, and a negative one gives an all-zero sum.
  const int drivers = std::clamp<int>(model.driverCount, 0, kMaxDrivers);
  const MeasuredGrid grid(model, measured, frequencyHz, 1, drivers);
  for (int slot = 1; slot <= drivers; ++slot)
    grid.addDriverResponse(slot, model.drivers[slot].components, sum.values.data());
  // Notes arise while the grid is built, not while responses are added, so each driver's stand
  // there once.
  sum.notes = grid.notes();
  return sum;
}

MeasuredResult driverImpedance(const SpeakerModel& model, const MeasuredDrivers& measured, int slot,
                               std::span<const double> frequencyHz) {
  MeasuredResult result;
  if (!knownSlot(slot)) {
    // An unknown slot is an open circuit, not a short, so its impedance is infinite rather than
    // zero.
    result.values.assign(frequencyHz.size(), std::numeric_limits<double>::infinity());
    return result;
  }
  result.values = loadOf(model, measured[slot], slot, frequencyHz, result.notes);
  return result;
}

MeasuredResult networkInputImpedance(const SpeakerModel& model, const MeasuredDrivers& measured,
                                     int slot, std::span<const double> frequencyHz) {
  MeasuredResult result = driverImpedance(model, measured, slot, frequencyHz);
  if (!knownSlot(slot)) return result;
  const DriverParams& driver = model.drivers[slot];
  for (std::size_t i = 0; i < frequencyHz.size(); ++i) {
    if (!goodFrequency(frequencyHz[i])) continue;
    // Each value goes in as the driver's load and is replaced by the impedance seen at the
    // network's input. An unusable frequency keeps what driverImpedance put there.
    result.values[i] = network::solveLadder(driver.crossoverChoice, driver.components,
                                            measured[slot].coilResistance, result.values[i],
                                            kTwoPi * frequencyHz[i])
                           .inputImpedance;
  }
  return result;
}

}  // namespace modeler
