// The menu commands that move models between memory and XFILES: "L" loads through the file
// browser, "S" saves under a name with a description, "*" deletes the loaded file. Each answers
// false when its condition fails (nothing drawn, the menu goes on waiting) and true when it ran
// and the menu is to be drawn again.
#pragma once

#include <string>
#include <string_view>

#include "modeler/ui/modeler.h"

namespace modeler {

// Taken while the file list is not empty. Asks first when the model is unsaved; a file that
// cannot be read is reported and the model stays as it was.
bool runLoadCommand(Modeler& modeler);

// Taken while the model is modified. A file that cannot be written is reported; the old file,
// filePath and modified stay as they were.
bool runSaveCommand(Modeler& modeler);

// Taken while the model has drivers; clears everything after a "Y" once the loaded file is
// gone. A file that stays (read-only, refused by the system) is reported and the model kept.
bool runDeleteCommand(Modeler& modeler);

// The "Are you sure ?" window before the loaded file is deleted. It only draws.
void confirmDeleteDialog(Modeler& modeler);

// Whether `name` may be saved into XFILES: a legal path that is also a DOS 8 + 3 file name.
// The directory search lists nothing else, so a longer name, a folder or a drive would write a
// file that the browser can never offer for loading.
bool isSaveableName(std::string_view name);

}  // namespace modeler
