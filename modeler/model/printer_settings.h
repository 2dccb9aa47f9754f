// The printer settings kept on disk in ZENTRAPR.INI: one line holding the port number and, at the
// next 14-character print zone, the kind ("150", "100", or "NULL" for a dot-matrix printer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modeler/model/response_settings.h"
#include "platform/core/result.h"
#include "platform/files/file_layer.h"

namespace modeler {

constexpr std::string_view kPrinterSettingsFile = "ZENTRAPR.INI";

struct PrinterSettings {
  int16_t port = 0;  // 1..3
  PrinterKind kind = PrinterKind::kDotMatrix;
};

// The settings a file's text holds: a port 1..3, then one of the three kind texts; anything
// else is an error that names what was wrong.
platform::Result<PrinterSettings> parsePrinterSettings(std::string_view text);

// Takes the settings from ZENTRAPR.INI (any case on disk) into `settings` when the file exists
// and reads as settings; a missing, unreadable or damaged file leaves `settings` as they are.
void readPrinterSettings(ModelerSettings& settings, platform::FileLayer& files);

// The file's one line, CR LF ended: the port as an integer item, then the kind ("NULL" for the
// dot-matrix kind) at the next print zone.
std::string printerSettingsLine(const PrinterSettings& printer);

// Replaces ZENTRAPR.INI (an existing file of that name in any case) with the settings' line;
// on failure the file is as it was and the message names it and the reason.
platform::Status writePrinterSettings(const PrinterSettings& printer, platform::FileLayer& files);

}  // namespace modeler
