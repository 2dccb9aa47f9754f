// ZENTRA's program root: everything the modeler holds for the whole run, and the run itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "modeler/model/response_settings.h"
#include "modeler/model/speaker_model.h"
#include "modeler/plot/plot_curve.h"
#include "platform/session/services.h"
#include "screenkit/screenkit.h"

namespace modeler {

// The model files found in XFILES: entry 0 holds the search pattern, entries 1..count the names
// padded to 12 characters; past kMaxFiles the first ones in sorted order, `omitted` the rest.
constexpr int kMaxFiles = 200;
struct FileList {
  std::array<std::string, kMaxFiles + 1> entries{};
  int count = 0;
  int omitted = 0;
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

// The file layer of the services, the host's when none is given.
platform::FileLayer& fileLayerOf(Modeler& modeler);

// A failure the user must see (a file that cannot be read or written, a batch file that cannot
// run): the message in a framed red window until a key, then the page as it was before.
void showErrorWindow(Modeler& modeler, std::string_view message);

// Lists the files of XFILES into the file list, sorted, at most kMaxFiles of them.
void scanModelFiles(Modeler& modeler);

// Empties the model, the file list and the curves, resets the range and resolution, detects the
// display and rescans XFILES; keeps the Q/DR choice, INTERP and the printer settings.
void clearEverything(Modeler& modeler);

// Runs the modeler to its end; the answer is the exit status.
int runModeler(Modeler& modeler);

}  // namespace modeler
