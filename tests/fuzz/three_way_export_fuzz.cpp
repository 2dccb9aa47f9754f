// Damaged alignment tables through the three-way design of APC orders 3 and 4, its export and
// the modeler's load: a design is refused (an error naming the table, or the frequencies asked
// again) and left as it was, or it is computed with every part finite and above zero, and its
// export, written through the file layer, loads in the modeler with those same finite values.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "designer/model/export_design.h"
#include "designer/model/three_way.h"
#include "modeler/model/model_file.h"
#include "numtext/number_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool sameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// What a refusal must leave as it was.
bool untouched(const designer::DesignModel& now, const designer::DesignModel& before) {
  for (int slot = 1; slot <= 3; ++slot)
    if (now.drivers[slot].crossoverChoice != before.drivers[slot].crossoverChoice ||
        !sameBits(now.drivers[slot].sensitivityDb, before.drivers[slot].sensitivityDb))
      return false;
  return sameBits(now.higherFrequencyHz, before.higherFrequencyHz) &&
         sameBits(now.attenuationResistance, before.attenuationResistance) &&
         sameBits(now.bandpassGainDb, before.bandpassGainDb) && now.validForApc == 1 &&
         now.validForCpc == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The table and the entries come from the input's last bytes, the table's text from the rest.
  const auto table = static_cast<designer::AlignmentTable>(input.ConsumeIntegralInRange(0, 2));
  designer::DesignModel design;
  designer::startNewDesign(design);
  design.driverCount = 3;
  design.order = table == designer::AlignmentTable::kFsgp ? 4 : 3;
  design.validForApc = design.validForCpc = 1;
  for (int slot = 1; slot <= 3; ++slot) {
    design.drivers[slot].description = std::string(designer::kDescriptionWidth, ' ');
    design.drivers[slot].polarity =
        slot == 3 && table == designer::AlignmentTable::kTsgpn ? "Y" : "N";
    design.drivers[slot].sensitivityDb = designer::kFixedSensitivityDb;
  }
  // Within the entry fields' ranges, as the screens and the command let them through.
  design.lowerFrequencyHz = input.ConsumeFloatingPointInRange<float>(20, 20000);
  design.higherFrequencyHz = input.ConsumeFloatingPointInRange<float>(20, 20000);
  design.lowImpedance = input.ConsumeFloatingPointInRange<float>(2, 50);
  design.midImpedance = input.ConsumeFloatingPointInRange<float>(2, 50);
  design.highImpedance = input.ConsumeFloatingPointInRange<float>(2, 50);
  design.absorbGain = input.ConsumeBool() ? 1 : 0;
  const bool reentered = input.ConsumeBool();
  const std::string name(designer::tableFileName(table));
  fuzz::MemoryFiles files;
  files.files[name] = input.ConsumeRemainingBytesAsString();

  const designer::DesignModel before = design;
  auto outcome = designer::designThreeWay(design, files, {reentered, "."});
  if (!outcome) {
    fuzz::require(outcome.error().starts_with(name + ": "), "a refusal names the table",
                  outcome.error());
    fuzz::require(untouched(design, before), "a refused design is left as it was");
    return 0;
  }
  if (outcome.value().next != designer::ThreeWayNext::kDesigned) {
    fuzz::require(!outcome.value().message.empty(), "asking again says why");
    fuzz::require(untouched(design, before), "a design asked again is left as it was");
    return 0;
  }

  fuzz::require(design.higherFrequencyHz <= 20000, "the adjusted higher frequency fits its field");
  fuzz::require(std::isfinite(design.bandpassGainDb) &&
                    std::isfinite(design.attenuationResistance) &&
                    design.attenuationResistance >= 0,
                "a finite gain and Ra");
  const int counts[] = {0, design.order + 1, design.order + 1, 2 * design.order + 1};
  for (int slot = 1; slot <= 3; ++slot) {
    const designer::DesignDriver& driver = design.drivers[slot];
    fuzz::require(driver.componentCount() == counts[slot], "every part of the section");
    for (int k = 0; k < driver.componentCount(); ++k)
      fuzz::require(std::isfinite(driver.components[k]) && driver.components[k] > 0,
                    "every part finite and above zero",
                    "slot " + std::to_string(slot) + " k" + std::to_string(k) + " = " +
                        numtext::formatNumber(driver.components[k]));
  }

  // The export's text as the menu's S writes it, then the modeler's L.
  const std::string exported = designer::exportText(design);
  fuzz::require(
      files.replaceFile("XFILES\\PASSIVE.TMP", exported, platform::FileRole::kStored).ok(),
      "the export is written");
  modeler::SpeakerModel model;
  auto loaded = modeler::loadModel(model, "XFILES\\PASSIVE.TMP", files);
  fuzz::require(loaded.ok(), "the export loads in the modeler",
                (loaded ? std::string() : loaded.error()) + "\n" + exported);
  fuzz::require(model.driverCount == 3, "three drivers", exported);
  for (int slot = 1; slot <= 3; ++slot) {
    const designer::DesignDriver& ours = design.drivers[slot];
    const modeler::DriverParams& theirs = model.drivers[slot];
    fuzz::require(static_cast<int>(theirs.crossoverChoice) == ours.crossoverChoice,
                  "the choice loads back", exported);
    for (int k = 0; k < ours.componentCount(); ++k)
      fuzz::require(
          std::isfinite(theirs.components[k]) && numtext::formatNumber(theirs.components[k]) ==
                                                     numtext::formatNumber(ours.components[k]),
          "every part loads back as written", exported);
    fuzz::require(theirs.components[ours.componentCount()] < 0, "the list ends where it did",
                  exported);
    fuzz::require(std::isfinite(theirs.polynomial.gain), "the modeler's network is finite",
                  exported);
    for (float b : theirs.polynomial.denominatorCoeffs)
      fuzz::require(std::isfinite(b), "the modeler's network is finite", exported);
  }
  return 0;
}
