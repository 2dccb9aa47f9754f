#include "modeler/ui/modeler.h"

#include <algorithm>
#include <cassert>
#include <span>
#include <string>
#include <vector>

#include "modeler/ui/main_menu.h"
#include "screenkit/file_helpers.h"
#include "screenkit/message_window.h"

namespace modeler {
namespace {

constexpr std::string_view kFilePattern = "XFILES\\*.*";

// The modeler's message window: a double frame at row 10, back to the screen after a key.
constexpr screenkit::MessageWindowLook kErrorWindowLook = {
    .top = 10, .boxStyle = 2, .attribute = 79, .prompt = "Press any key to return."};

}  // namespace

platform::FileLayer& fileLayerOf(Modeler& modeler) {
  assert(modeler.services.files);
  return *modeler.services.files;
}

void showErrorWindow(Modeler& modeler, std::string_view message) {
  screenkit::showMessageWindow(modeler.kit, message, kErrorWindowLook);
}

void scanModelFiles(Modeler& modeler) {
  platform::FileLayer& layer = fileLayerOf(modeler);
  FileList& list = modeler.files;
  // All names are sorted first, so that past kMaxFiles the list is still the start of the
  // alphabet and says how many it left out.
  const int found = screenkit::countFiles(kFilePattern, layer);
  std::vector<std::string> names(static_cast<std::size_t>(found) + 1, std::string(12, ' '));
  names[0] = std::string(kFilePattern);
  screenkit::listFiles(names, layer);
  screenkit::sortStrings(std::span<std::string>(names.data() + 1, found), found, 0);
  const int count = std::min(found, kMaxFiles);
  list.entries.fill("");
  list.entries[0] = std::string(kFilePattern);
  std::copy_n(names.begin() + 1, count, list.entries.begin() + 1);
  list.count = count;
  list.omitted = found - count;
}

void clearEverything(Modeler& modeler) {
  modeler.files = FileList{};
  modeler.plotCurve = PlotCurve{};
  modeler.savedCurve = PlotCurve{};
  clearModel(modeler.model);
  SpeakerModel& model = modeler.model;
  model.driverCount = 0;
  model.filePath.clear();
  model.modified = false;
  modeler.kit.capsLockOn();
  modeler.adapterClass = modeler.kit.detectDisplay();
  model.description.clear();
  modeler.settings.resolution = Resolution::kLow;
  modeler.settings.lowLimitHz = kStartLowLimitHz;
  modeler.settings.highLimitHz = kStartHighLimitHz;
  model.editedSinceClear = false;
  model.referenceLevel = 0;
  scanModelFiles(modeler);
}

int runModeler(Modeler& modeler) {
  startModeler(modeler);
  return runMainMenu(modeler);
}

}  // namespace modeler
