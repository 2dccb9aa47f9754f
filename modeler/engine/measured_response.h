// The response of drivers that were measured: a driver's FRD stands for its acoustic response and
// its ZMA for the load its network drives, each where given; the rest comes from the model as
// the parametric engine has it. Computed in double precision at any frequencies, beside the
// parametric engine (response_engine.h, response_grid.h), which stays as it is.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "modeler/model/measurement_file.h"
#include "modeler/model/speaker_model.h"
#include "network/loaded_ladder.h"

namespace modeler {

// What was measured of one driver. The FRD's level and phase are the driver alone at the drive
// voltage it was measured with: its network, depth displacement and polarity are applied to it
// as the model gives them. The ZMA is its impedance, the load of its network. The coils of its
// network as built have their wire's resistance in series, by component k (0: an ideal coil).
struct MeasuredDriver {
  std::optional<MeasuredCurve> frd;
  std::optional<MeasuredCurve> zma;
  network::CoilResistances coilResistance{};
};
// By driver slot, 1..9 as in SpeakerModel; slot 0 is not read.
using MeasuredDrivers = std::array<MeasuredDriver, kMaxDrivers + 1>;

// A complex value per frequency and the lines the user is to see about them: a file that does not
// cover the frequencies (its nearest point stands for those outside), an FRD without phase (its
// minimum phase is used). Each line names the driver and the file, without the program's name.
struct MeasuredResult {
  std::vector<std::complex<double>> values;
  std::vector<std::string> notes;
};

// The sound pressure of driver `slot` of `model` behind its network at each frequency (Hz):
// 1.0 is 0 dB, the phase in the engine's sense. Without measured data it is the parametric
// engine's evaluateDriver; with a ZMA the network drives that impedance instead of the resistor
// k0; with coil resistances the network is solved with them; with an FRD the file gives the
// driver's level and phase, interpolated linearly in log frequency (the level in dB, the phase
// unwrapped). A slot outside 1..9 or a frequency that is not above 0 answers silence. One thread at
// a time where an FRD has no phase (minimum_phase.h).
MeasuredResult measuredDriverResponse(const SpeakerModel& model, const MeasuredDrivers& measured,
                                      int slot, std::span<const double> frequencyHz);

// The measured drivers of a model made ready for a grid of frequencies: what does not depend on
// the network's parts (each file interpolated onto the grid, an FRD's minimum phase, the depth and
// polarity) is worked out once, so that the response with other parts costs only the networks.
// Prepare it on one thread (minimum_phase.h); once made, any number of threads may use it.
class MeasuredGrid {
 public:
  // Slots first..last of `model` (within 1..9) at each frequency (Hz).
  MeasuredGrid(const SpeakerModel& model, const MeasuredDrivers& measured,
               std::span<const double> frequencyHz, int first, int last);

  std::span<const double> frequencyHz() const { return frequencyHz_; }
  // The lines about the files, as measuredDriverResponse gives them.
  const std::vector<std::string>& notes() const { return notes_; }

  // Adds to sum[i] the response of slot `slot` (one of those prepared) with its network's parts
  // k1.. taken from `components`; its response with its own parts is measuredDriverResponse's.
  void addDriverResponse(int slot, const network::Components& components,
                         std::complex<double>* sum) const;

 private:
  struct Slot {
    bool parametric = true;                      // no file and ideal coils: the parametric engine
    std::vector<std::complex<double>> alone;     // the driver without its network
    std::vector<std::complex<double>> load;      // its network's load
    std::vector<std::complex<double>> rotation;  // depth and polarity
  };
  std::vector<double> frequencyHz_;
  std::array<DriverParams, kMaxDrivers + 1> drivers_{};
  std::array<network::CoilResistances, kMaxDrivers + 1> coilResistance_{};
  std::array<Slot, kMaxDrivers + 1> slots_{};
  std::vector<std::string> notes_;
};

// The system response: the responses of slots 1..driverCount added as vectors.
MeasuredResult measuredSystemResponse(const SpeakerModel& model, const MeasuredDrivers& measured,
                                      std::span<const double> frequencyHz);

// The impedance of driver `slot` (ohms): its ZMA interpolated as the level is, else the resistor
// k0 of its network (k0 of choice 0 too, which the network does not use).
MeasuredResult driverImpedance(const SpeakerModel& model, const MeasuredDrivers& measured, int slot,
                               std::span<const double> frequencyHz);

// The impedance the amplifier sees at driver `slot`'s network: the ladder, with its coils'
// resistances, into driverImpedance (the driver's own impedance for choice 0).
MeasuredResult networkInputImpedance(const SpeakerModel& model, const MeasuredDrivers& measured,
                                     int slot, std::span<const double> frequencyHz);

}  // namespace modeler
