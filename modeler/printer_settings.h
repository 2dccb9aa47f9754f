// The printer settings kept on disk in ZENTRAPR.INI: one line holding the port number and, at the
// next 14-character print zone, the kind ("150", "100", or "NULL" for a dot-matrix printer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_layer.h"
#include "platform/result.h"

namespace modeler {

struct ModelerSettings;

constexpr std::string_view kPrinterSettingsFile = "ZENTRAPR.INI";

struct PrinterSettings {
  int16_t port = 0;  // 1..3
  std::string kind;  // "150", "100", or "" for a dot-matrix printer
};

// The settings a file's text holds: a port 1..3, then one of the three kind texts; anything
// else is an error that names what was wrong.
platform::Result<PrinterSettings> parsePrinterSettings(std::string_view text);

// Takes the settings from ZENTRAPR.INI (any case on disk) into `settings` when the file exists
// and reads as settings; a missing, unreadable or damaged file leaves `settings` as they are.
void readPrinterSettings(ModelerSettings& settings, platform::FileLayer& files);

}  // namespace modeler
