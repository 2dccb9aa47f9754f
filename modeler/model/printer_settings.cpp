/*
 * Converts the printer port and kind to and from the one line of the settings file. Reading goes
 * through parsePrinterSettings and ignores failures, while writing builds the line first and
 * reports them.
 */
#include "modeler/model/printer_settings.h"

#include "numtext/number_text.h"

namespace modeler {

platform::Result<PrinterSettings> parsePrinterSettings(std::string_view text) {
  numtext::ItemReader reader(text);
  auto port = reader.readInteger();
  if (!port) return platform::failure(port.error());
  // Also refuses 0 and -1, which ModelerSettings uses for no printer and a printer error.
  if (port.value() < 1 || port.value() > 3)
    return platform::failure("printer port " + std::to_string(port.value()) + " is not 1, 2 or 3");
  const std::string kind = reader.readString();
  PrinterSettings settings{static_cast<int16_t>(port.value())};
  // The match is exact: "null" in small letters is an error.
  if (kind == "150") {
    settings.kind = PrinterKind::kPcl150;
  } else if (kind == "100") {
    settings.kind = PrinterKind::kPcl100;
  } else if (kind == "NULL") {
    settings.kind = PrinterKind::kDotMatrix;
  } else {
    return platform::failure("printer kind " + numtext::quotedItem(kind) +
                             " is not 150, 100 or NULL");
  }
  return settings;
}

void readPrinterSettings(ModelerSettings& settings, platform::FileLayer& files) {
  // No file, or one that is no settings file, leaves the settings as they are.
  auto text = files.readFile(std::string(kPrinterSettingsFile), platform::kMaxTextFileBytes,
                             platform::FileRole::kStored);
  if (!text) return;
  auto read = parsePrinterSettings(text.value());
  if (!read) return;
  // Port and kind are set together after the whole text has parsed, so a good port with a bad kind
  // changes neither.
  settings.printerPort = read.value().port;
  settings.printerKind = read.value().kind;
}

std::string printerSettingsLine(const PrinterSettings& printer) {
  std::string line = numtext::formatInteger(printer.port);
  // Any kind other than the two PCL ones, kNone included, is written as "NULL" and reads back as
  // kDotMatrix.
  numtext::appendZoned(line, printer.kind == PrinterKind::kPcl150   ? "150"
                             : printer.kind == PrinterKind::kPcl100 ? "100"
                                                                    : "NULL");
  return line + "\r\n";
}

platform::Status writePrinterSettings(const PrinterSettings& printer, platform::FileLayer& files) {
  return files.replaceFile(std::string(kPrinterSettingsFile), printerSettingsLine(printer),
                           platform::FileRole::kStored);
}

}  // namespace modeler
