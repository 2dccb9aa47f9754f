// VANTOREX's program root: everything the designer holds for the whole run, and the run itself.
#pragma once

#include <cassert>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "designer/model/design_model.h"
#include "platform/session/services.h"
#include "screenkit/screenkit.h"

namespace designer {

class Designer {
 public:
  Designer(platform::Screen& screen, platform::Services& services)
      : kit(screen), services(services) {}

  // The file layer every file goes through: the session's, which always has one.
  platform::FileLayer& files() {
    assert(services.files);
    return *services.files;
  }

  screenkit::ScreenKit kit;
  DesignModel model;
  platform::AdapterClass adapterClass = 0;
  // The drawings of the schematic view, 115 lines of 55 characters; filled at start-up.
  std::vector<std::string> schematicFigures;
  platform::Services& services;
  // The higher frequency as typed when the last three-way calculation replaced it by the
  // table's (0 otherwise), for the parts list.
  float enteredHigherFrequencyHz = 0;
  // Where the alignment tables are read from.
  std::filesystem::path tableDirectory = ".";
};

// What happens before the first menu key: the schematic drawings read, no drivers, Caps Lock on,
// the display detected, no model, family APC, nothing valid.
void startDesigner(Designer& designer);

// Start-up and the menu loop; the answer is the exit status.
int runDesigner(Designer& designer);

// A failure the user must see (an export that cannot be written, a table that cannot be read):
// the message in a framed red window until a key, then the page as it was before.
void showMessageWindow(Designer& designer, std::string_view message);

}  // namespace designer
