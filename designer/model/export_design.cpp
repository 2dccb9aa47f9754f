#include "designer/model/export_design.h"

#include <cmath>
#include <cstdio>

#include "numtext/number_text.h"
#include "platform/files/directory_search.h"

namespace designer {
namespace {

constexpr const char* kExportPath = "XFILES\\PASSIVE.TMP";

}  // namespace

std::string formatTwoDecimals(float value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%5.2f", static_cast<double>(value));
  std::string text = buf;
  if (text == "-0.00") text = " 0.00";  // a tiny negative rounds to zero, not to "-0.00"
  return text;
}

std::string exportText(const DesignModel& design) {
  std::string text;
  auto line = [&text](std::string_view content) {
    text.append(content);
    text.append("\r\n");
  };
  const int count = design.driverCount;
  line(numtext::formatInteger(count));
  for (int i = 1; i <= count; ++i) {
    const DesignDriver& driver = design.drivers[i];
    line(numtext::formatInteger(0));
    line(numtext::formatInteger(0));
    line(driver.polarity);
    // The band-pass k0 holds R' = RM + Ra, so the section's own gain is already in the file;
    // only the lowered sensitivity takes the absorbed 1 / G off the mid driver.
    const bool absorbedMid = count == 3 && i == 3 && design.attenuationResistance != 0;
    line(absorbedMid ? numtext::formatNumber(driver.sensitivityDb)
                     : numtext::formatInteger(static_cast<int>(kFixedSensitivityDb)));
    std::string zeros = numtext::formatInteger(0);
    numtext::appendZoned(zeros, numtext::formatInteger(0));
    line(zeros);
    line(numtext::formatInteger(driver.crossoverChoice));
    for (int k = 0; k < driver.componentCount(); ++k)
      line(numtext::formatNumber(driver.components[k]));
    line(numtext::formatInteger(-1));
  }
  for (int i = 1; i <= count; ++i) {
    std::string description = design.drivers[i].description;
    description.resize(kDescriptionWidth, ' ');
    // Quoted where a leading blank would be lost; checkDescription has refused what no item holds.
    auto item = numtext::stringItem(description);
    line(item ? item.value() : std::string(kDescriptionWidth, ' '));
  }
  line("No description");
  line(formatTwoDecimals(design.attenuationResistance));
  line(formatTwoDecimals(design.bandpassGainDb));
  return text;
}

bool hasExportFolder(platform::FileLayer& files) {
  // Not countDirectories: it passes over a read-only directory, which the write may still take
  // (as root), or refuse for its own reason.
  for (const platform::DirectoryEntry& e :
       platform::findEntries("XFILES", platform::kAttrDirectory, files))
    if ((e.attributes & platform::kAttrDirectory) != 0 && e.name.front() != '.') return true;
  return false;
}

platform::Status exportDesign(const DesignModel& design, platform::FileLayer& files) {
  if (!hasExportFolder(files)) return platform::success();
  return files.replaceFile(kExportPath, exportText(design), platform::FileRole::kStored);
}

}  // namespace designer
