// `vantorex design` run in-process on fuzzed entries (the words its command line hands over):
// a design is refused with a message naming an option, or it is computed, and then its export
// loads in the modeler with one driver per way and its parts list is written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "designer/cli/design_command.h"
#include "designer/model/export_design.h"
#include "designer/model/parts_list.h"
#include "modeler/model/model_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Entries near the accepted ones, so that the fuzzer reaches the calculations.
std::string word(FuzzedDataProvider& input, const char* const* usual, std::size_t count) {
  if (input.ConsumeBool()) return usual[input.ConsumeIntegralInRange<std::size_t>(0, count - 1)];
  return input.ConsumeRandomLengthString(24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const char* const kWays[] = {"2", "3"};
  static const char* const kOrders[] = {"1", "2", "3", "4"};
  static const char* const kFrequencies[] = {"500", "3000", "80", "12000", "2500.5"};
  static const char* const kImpedances[] = {"8,8", "8,8,8", "4,8,6", "8,4"};
  static const char* const kFamilies[] = {"apc", "cpc", "APC"};
  static const char* const kPolarities[] = {"NN", "NNY", "YNY", "NY"};

  FuzzedDataProvider input(data, size);
  designer::DesignRequest request;
  request.ways = word(input, kWays, 2);
  request.order = word(input, kOrders, 4);
  if (input.ConsumeBool()) request.frequency = word(input, kFrequencies, 5);
  if (input.ConsumeBool()) request.lower = word(input, kFrequencies, 5);
  if (input.ConsumeBool()) request.higher = word(input, kFrequencies, 5);
  request.impedances = word(input, kImpedances, 4);
  request.absorb = input.ConsumeBool();
  request.family = word(input, kFamilies, 3);
  if (input.ConsumeBool()) request.polarity = word(input, kPolarities, 4);
  while (input.ConsumeBool() && request.descriptions.size() < 4)
    request.descriptions.push_back(input.ConsumeRandomLengthString(60));
  request.tableDirectories = {ZENTRA_SHARE_DIR};

  auto design = designer::runDesignRequest(request, platform::hostFiles());
  if (!design) {
    fuzz::require(!design.error().empty(), "a refusal says why");
    return 0;
  }
  const std::string exported = designer::exportText(design.value());
  modeler::SpeakerModel model;
  auto loaded = modeler::readModelText(model, exported);
  fuzz::require(loaded.ok(), "the export loads in the modeler",
                (loaded ? std::string() : loaded.error()) + "\n" + exported);
  fuzz::require(model.driverCount == design.value().driverCount, "one driver per way", exported);
  (void)designer::partsListText(design.value());
  return 0;
}
