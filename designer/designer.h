// VANTOREX's program root: everything the designer holds for the whole run, and the run itself.
#pragma once

#include "designer/design_model.h"
#include "platform/services.h"
#include "screenkit/screenkit.h"

namespace designer {

class Designer {
 public:
  Designer(platform::Screen& screen, platform::Services& services)
      : kit(screen), services(services) {}

  screenkit::ScreenKit kit;
  DesignModel model;
  platform::AdapterClass adapterClass = 0;
  platform::Services& services;
};

// Runs the designer to its end; the answer is the exit status.
int runDesigner(Designer& designer);

}  // namespace designer
