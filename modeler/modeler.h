// ZENTRA's program root: everything the modeler holds for the whole run, and the run itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "modeler/speaker_model.h"
#include "platform/session/services.h"
#include "screenkit/screenkit.h"

namespace modeler {

// The settings of the running program (changed by the options box and the printer setup).
struct ModelerSettings {
  int16_t qMode = 0;                // damping shown as 0 DR, 1 Q; the model always stores DR
  int16_t interpolate = 0;          // INTERP switch of the plot
  std::string resolution = "LOW ";  // "LOW ", "MED " or "HIGH": the grid's frequency step
  float lowLimitHz = 11.52001f;
  float highLimitHz = 40000;
  int16_t printerPort = 0;        // 1..3; 0 when none, -1 after a printer error
  std::string printerKind = " ";  // "150", "100", "" dot matrix, " " no printer set up
};

// The model files found in XFILES: entry 0 holds the search pattern, entries 1..count the names
// padded to 12 characters; past kMaxFiles the first ones in sorted order, `omitted` the rest.
constexpr int kMaxFiles = 200;
struct FileList {
  std::array<std::string, kMaxFiles + 1> entries{};
  int count = 0;
  int omitted = 0;
};

// A plotted level curve: slot k (1..100; 0 unused) holds grid point k as screen x (scaled and
// rounded) and screen y (scaled).
constexpr int kCurveSlots = 100;
struct PlotCurve {
  std::array<int16_t, kCurveSlots + 1> x{};
  std::array<float, kCurveSlots + 1> y{};
};

class Modeler {
 public:
  Modeler(platform::Screen& screen, platform::Services& services)
      : kit(screen), services(services) {}

  screenkit::ScreenKit kit;
  SpeakerModel model;
  ModelerSettings settings;
  FileList files;
  PlotCurve plotCurve;   // the current plot
  PlotCurve savedCurve;  // the kept curve, for comparison
  int16_t overlaySaved = 0;
  platform::AdapterClass adapterClass = 0;
  char lastCommand = 0;  // the menu key last accepted
  platform::Services& services;
};

// Runs the modeler to its end; the answer is the exit status.
int runModeler(Modeler& modeler);

}  // namespace modeler
