#include "modeler/ui/file_browser.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "modeler/model/model_file.h"
#include "modeler/ui/unsaved_dialog.h"
#include "numtext/number_text.h"
#include "platform/files/directory_search.h"
#include "screenkit/message_window.h"

namespace modeler {
namespace {

constexpr std::string_view kFolder = "XFILES";
constexpr std::string_view kFolderPrefix = "XFILES\\";
constexpr int kNameWidth = 12;
constexpr std::string_view kDefaultName = "FILENAME.XXX";
constexpr std::string_view kDefaultDescription = "File description text (no commas)";

constexpr int kDimmed = 8;          // dark grey on black
constexpr int kBrowserFrame = 4;    // red on black
constexpr int kLoadedLine = 3;      // cyan on black
constexpr int kBrowserInside = 17;  // blue on blue
constexpr int kShade = 113;         // blue on light grey
constexpr int kEdgeLabel = 112;     // black on light grey
constexpr int kSaveBar = 79;        // white on red
constexpr int kField = 31;          // white on blue

constexpr screenkit::PickLayout kBrowserGrid = {.rows = 9,
                                                .columns = 5,
                                                .gap = 2,
                                                .top = 11,
                                                .left = 7,
                                                .normalAttribute = 23,
                                                .highlightAttribute = 112};

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string withoutTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// The name part of filePath, 12 characters.
std::string loadedName(const SpeakerModel& model) {
  std::string_view path = model.filePath;
  if (path.starts_with(kFolderPrefix)) path.remove_prefix(kFolderPrefix.size());
  return padded(std::string(path), kNameWidth);
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// DOS names do not care about case, and neither does the file layer that writes them: test.mod
// on disk is the file TEST.MOD would overwrite.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

// The menu dimmed behind a red frame holding a shaded box for the picker.
void drawBrowser(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  const FileList& files = modeler.files;
  kit.paintRect(1, 1, 25, 80, kDimmed);
  kit.drawBox(8, 4, 22, 77, 1, kBrowserFrame);
  if (!modeler.model.filePath.empty())
    kit.writeText("Model currently loaded: " + loadedName(modeler.model) + " ", 23, 5, kLoadedLine);
  kit.clearRect(9, 5, 21, 76, kBrowserInside);
  kit.drawBox(9, 5, 21, 76, 0xB1, kShade);
  kit.writeText("\xDD Highlight the file to be loaded \xDE", 9, 8, kEdgeLabel);
  kit.writeText("\xDD  " + std::to_string(files.count) + " Models SORTED    \xDE", 9, 50,
                kEdgeLabel);
  kit.writeText(
      "\xDD Keys: \x1B\x18\x19\x1A    <ENTER> to load highlit file    <ESC> to abort \xDE", 21, 8,
      kEdgeLabel);
  if (files.omitted > 0)
    kit.writeText("\xDD " + std::to_string(files.omitted) +
                      " more in XFILES not listed: the list holds " + std::to_string(kMaxFiles) +
                      " \xDE",
                  22, 8, kEdgeLabel);
}

// Loads the entry into a copy, so that a file that cannot be read leaves the model as it was,
// unsaved mark included.
void loadEntry(Modeler& modeler, const std::string& entry) {
  modeler.kit.clearRect(1, 1, 25, 80, 0);
  const std::string path = std::string(kFolderPrefix) + withoutTrailingBlanks(entry);
  auto loaded = loadModel(modeler.model, path, fileLayerOf(modeler));
  if (!loaded) showErrorWindow(modeler, loaded.error() + ". The model in memory is unchanged.");
}

// Whether saving under `name` (without blanks around it) would replace something in XFILES.
// The list is only as new as the last scan and holds the first kMaxFiles files, so the folder
// itself is asked too, for an entry of any kind that the file layer would resolve the name to.
bool isDuplicate(Modeler& modeler, const std::string& name) {
  const FileList& files = modeler.files;
  for (int i = 1; i <= files.count; ++i)
    if (sameName(withoutTrailingBlanks(files.entries[i]), name)) return true;
  auto listed = fileLayerOf(modeler).listDirectory(std::string(kFolder));
  if (!listed) return false;
  return std::ranges::any_of(
      listed.value(), [&](const platform::HostEntry& entry) { return sameName(entry.name, name); });
}

// The name field until a name is accepted: Enter, not the default, a "Y" for an existing file,
// a legal name. The answer is the name without its surrounding blanks.
std::string editName(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  std::string field =
      padded(modeler.model.filePath.empty() ? std::string(kDefaultName) : loadedName(modeler.model),
             kNameWidth);
  const screenkit::FieldLayout layout = {
      .row = 21, .column = 2, .editAttribute = kField, .exitAttribute = kField, .upperCase = true};
  for (;;) {
    kit.flushKeyboard();
    if (screenkit::editField(kit, field, layout).code != 13) continue;
    // The blanks around a name are dropped before anything is compared: " test.mod" is the
    // file TEST.MOD, and the question must come for it as for "TEST.MOD".
    const std::string name = trimmed(field);
    field = padded(name, kNameWidth);
    kit.writeText(field, layout.row, layout.column, kField);
    if (field == kDefaultName) continue;
    if (isDuplicate(modeler, name)) {
      kit.writeText("Duplicate file name, OK to continue ?  <Y>  <N>", 21, 16, kSaveBar);
      kit.capsLockOn();
      if (!screenkit::answeredYes(modeler.kit)) {
        kit.writeText(std::string(50, ' '), 21, 16, kSaveBar);
        continue;
      }
    }
    if (isSaveableName(name)) return name;
    kit.writeText("Illegal name                  ", 21, 16, kSaveBar);
  }
}

// The description field until Enter on a text the file can hold (no comma, nothing the reader
// would take for a quote).
std::string editDescription(Modeler& modeler) {
  // A description read from a file may be longer than the field: the field keeps its start.
  std::string field = padded(modeler.model.description.empty() ? std::string(kDefaultDescription)
                                                               : modeler.model.description,
                             kModelDescriptionWidth);
  const screenkit::FieldLayout layout = {
      .row = 21, .column = 15, .editAttribute = kField, .exitAttribute = kField};
  for (;;) {
    if (screenkit::editField(modeler.kit, field, layout).code != 13) continue;
    const std::string text = withoutTrailingBlanks(field);
    if (text.find(',') != std::string::npos || !numtext::stringItem(text)) continue;
    return text;
  }
}

}  // namespace

bool isSaveableName(std::string_view name) {
  return screenkit::isLegalPath(name) != 0 && platform::fitsDosName(name);
}

bool runLoadCommand(Modeler& modeler) {
  if (modeler.files.count <= 0) return false;
  modeler.lastCommand = 'L';
  // A "Y" lets a load drop the changes; until a model is loaded over them (Esc, a file that
  // cannot be read) they are still unsaved, and the mark stays.
  if (modeler.model.modified) {
    confirmUnsavedDialog(modeler.kit, kLoadQuestion);
    if (!screenkit::answeredYes(modeler.kit)) return true;
  }
  drawBrowser(modeler);
  const std::span<const std::string> entries(modeler.files.entries.data() + 1,
                                             static_cast<std::size_t>(modeler.files.count));
  for (;;) {
    const screenkit::PickResult pick =
        screenkit::pickFromList(modeler.kit, entries, kBrowserGrid, 1);
    if (pick.key == 27) break;
    if (pick.key != 13) continue;  // a new pick from the first entry
    loadEntry(modeler, entries[pick.selected - 1]);
    break;
  }
  return true;
}

bool runSaveCommand(Modeler& modeler) {
  if (!modeler.model.modified) return false;
  modeler.lastCommand = 'S';
  screenkit::ScreenKit& kit = modeler.kit;
  kit.writeText(">       SAVING        <", 13, 14, 10);
  kit.drawBox(20, 1, 22, 80, 1, kSaveBar);
  kit.clearRect(21, 2, 21, 79, kSaveBar);
  kit.writeText("\xB3 < File name must be DOS legal.", 21, 14, kSaveBar);

  const std::string name = editName(modeler);
  kit.capsLockOff();
  // The description belongs to the model once entered, even when the file cannot be written:
  // the next try offers it again.
  modeler.model.description = editDescription(modeler);
  kit.capsLockOn();

  auto saved = saveModel(modeler.model, std::string(kFolderPrefix) + name, fileLayerOf(modeler));
  if (!saved) showErrorWindow(modeler, saved.error() + ". The model is not saved.");
  scanModelFiles(modeler);
  return true;
}

void confirmDeleteDialog(Modeler& modeler) {
  screenkit::ScreenKit& kit = modeler.kit;
  screenkit::showWindow(kit, {2, 22, 9, 58}, 116);
  kit.writeText("\xB5 Are you sure ? \xC6", 2, 32, 116);
  kit.writeText("You are deleting the loaded ", 4, 27, 112);
  kit.writeText("file from MEMORY and DISC ", 5, 27, 112);
  kit.writeText("Continue?    <Y>   <N>", 7, 29, 113);
}

bool runDeleteCommand(Modeler& modeler) {
  if (modeler.model.driverCount <= 0) return false;
  modeler.lastCommand = '*';
  modeler.kit.writeText(">         DELETE         <", 17, 44, 140);
  confirmDeleteDialog(modeler);
  if (screenkit::answeredYes(modeler.kit)) {
    SpeakerModel& model = modeler.model;
    // A model never saved, or whose file is gone already, has nothing to delete: it is cleared
    // quietly. A file that stays (read-only, refused by the system) keeps the model with it.
    auto deleted = model.filePath.empty()
                       ? platform::Result<bool>(false)
                       : screenkit::deleteFileChecked(model.filePath, fileLayerOf(modeler));
    if (!deleted) {
      showErrorWindow(modeler, deleted.error() + ". The model in memory is unchanged.");
    } else {
      model.modified = false;
      model.filePath.clear();
      clearEverything(modeler);
    }
  }
  return true;
}

}  // namespace modeler
