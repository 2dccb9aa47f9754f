// The phase a minimum-phase system has for a given level curve: what a driver measured for its
// level alone is taken to have (a driver is close to minimum phase once its delay is set apart).
#pragma once

#include <span>
#include <vector>

namespace modeler {

// The minimum phase in radians at each point of the level curve `levelDb` at `frequencyHz`
// (strictly rising, above 0; both the same length). Outside the curve the level is taken to go
// on down to 0 Hz and up without end with the slope of its last third of an octave at each end,
// rounded to whole orders (multiples of 6.02 dB per octave). One point, or none, has phase 0.
// One thread at a time: FFTW's planner, which this calls, is not re-entrant.
std::vector<double> minimumPhase(std::span<const double> frequencyHz,
                                 std::span<const double> levelDb);

}  // namespace modeler
