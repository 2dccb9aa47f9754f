// Measured driver data as builders' tools write it: a frequency response (FRD: frequency, level
// in dB SPL, phase in degrees) or an impedance (ZMA: frequency, ohms, phase in degrees), one
// point a line. The readers take the text and the file's name for their messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace modeler {

struct MeasuredPoint {
  double frequencyHz = 0;   // above 0, strictly rising through the curve
  double value = 0;         // dB SPL (FRD) or ohms (ZMA)
  double phaseDegrees = 0;  // as the file gives it (wrapped or not); 0 where the file has none
};

struct MeasuredCurve {
  std::string fileName;  // as given to the reader, for messages
  std::vector<MeasuredPoint> points;
  bool hasPhase = false;  // the file has the phase column
};

// Lines of frequency, value and phase separated by blanks, tabs, commas or semicolons; lines
// that start with `*`, `#`, `;`, `'` or any text that is no number are comments and headers,
// as are blank lines. Every value is finite, the frequencies are above 0 and strictly rising,
// and every data line has the columns of the first. An error reads "FILE:LINE: what".
//
// An FRD's phase column may be absent (hasPhase false, every phase 0).
platform::Result<MeasuredCurve> readFrdText(std::string_view text, std::string_view fileName);
// A ZMA needs its phase column, and every impedance is above 0 ohms.
platform::Result<MeasuredCurve> readZmaText(std::string_view text, std::string_view fileName);

}  // namespace modeler
