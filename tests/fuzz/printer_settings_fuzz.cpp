// The ZENTRAPR.INI reader: a text is either one of the valid settings or refused, and a refused
// file leaves the modeler's settings as they were.
#include <cstddef>
#include <cstdint>
#include <string>

#include "modeler/model/printer_settings.h"
#include "modeler/ui/modeler.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto parsed = modeler::parsePrinterSettings(text);
  if (parsed) {
    const modeler::PrinterSettings& s = parsed.value();
    fuzz::require(s.port >= 1 && s.port <= 3, "port 1..3");
    fuzz::require(s.kind == modeler::PrinterKind::kPcl150 ||
                      s.kind == modeler::PrinterKind::kPcl100 ||
                      s.kind == modeler::PrinterKind::kDotMatrix,
                  "kind 150, 100 or dot");
  } else {
    fuzz::require(!parsed.error().empty(), "a refusal says why");
  }

  fuzz::MemoryFiles files;
  files.files["zentrapr.ini"] = text;
  modeler::ModelerSettings settings;
  settings.printerPort = -1;
  settings.printerKind = modeler::PrinterKind::kNone;  // stands for "unset"
  modeler::readPrinterSettings(settings, files);
  if (parsed) {
    fuzz::require(
        settings.printerPort == parsed.value().port && settings.printerKind == parsed.value().kind,
        "the file's settings are taken");
  } else {
    fuzz::require(settings.printerPort == -1 && settings.printerKind == modeler::PrinterKind::kNone,
                  "a damaged file changes nothing");
  }
  return 0;
}
