// `zentra print -o FILE` in-process on a fuzzed model file and the words its command line hands
// over (printer kind, range, resolution, adapter, --interp): the file holds the whole dump, of
// the length the printer kind and the adapter's mode give, and replaces whatever stood there; a
// refusal is one line, a non-zero status, and leaves the file as it was (or none) and no
// temporary file.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "modeler/cli/print_command.h"
#include "modeler/cli/response_command.h"
#include "modeler/model/model_file.h"
#include "modeler/plot/plot_printing.h"
#include "platform/graphics/graphics_screen.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The dump's length: PCL raster is a 12-byte start, a 6-byte row header and the line's pixel
// bytes per screen line, and a 4-byte end; the dot-matrix image a 3-byte spacing and per 8-pixel
// strip a 6-byte pass header and a byte per line (CGA's twice, its picture being half as tall).
std::size_t dumpLength(platform::AdapterClass adapterClass, modeler::PrinterKind kind) {
  int bytesPerLine = 80, lines = 350, repeats = 1;
  if (adapterClass == platform::adapter::kCga) {
    lines = 200;
    repeats = 2;
  } else if (adapterClass < platform::adapter::kCga) {
    bytesPerLine = 90;  // Hercules: 720 pixels, two lines past the 348 shown
  }
  if (kind == modeler::PrinterKind::kPcl150 || kind == modeler::PrinterKind::kPcl100)
    return 12 + static_cast<std::size_t>(lines) * (6 + bytesPerLine) + 4;
  return 3 + static_cast<std::size_t>(bytesPerLine) * (6 + lines * repeats);
}

bool oneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

std::size_t entries(const fs::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static const modeler::PrinterKind kKinds[] = {modeler::PrinterKind::kPcl150,
                                                modeler::PrinterKind::kPcl100,
                                                modeler::PrinterKind::kDotMatrix};
  static const char* const kResolutions[] = {"low", "MED", "High", "none"};
  modeler::PrintRequest request;
  request.printerKind = kKinds[input.ConsumeIntegralInRange(0, 2)];
  const std::optional<modeler::Resolution> resolution =
      modeler::resolutionNamed(kResolutions[input.ConsumeIntegralInRange(0, 3)]);
  if (resolution) request.plot.resolution = *resolution;
  request.plot.adapterClass = input.ConsumeIntegralInRange<int>(
      platform::adapter::kMonochrome, platform::adapter::kVgaMonoOnColour);
  request.plot.hasRange = input.ConsumeBool();
  request.plot.typedLow = input.ConsumeFloatingPoint<float>();
  request.plot.typedHigh = input.ConsumeFloatingPoint<float>();
  request.plot.interpolate = input.ConsumeBool();
  // Where the dump goes: a new file, one that holds other bytes, or a folder that is not there.
  const int target = input.ConsumeIntegralInRange(0, 2);
  const std::size_t oldLength = input.ConsumeIntegralInRange<std::size_t>(0, 40000);
  const bool compare = input.ConsumeIntegralInRange(0, 15) == 0;  // a small share: draws twice

  const fuzz::TempFolder temp;
  const fs::path& folder = temp.path();
  const fs::path model = folder / "FUZZ.MOD";
  writeFile(model, input.ConsumeRemainingBytesAsString());
  request.plot.modelFile = model.string();
  const fs::path out = target == 2 ? folder / "NODIR" / "OUT.PRN" : folder / "OUT.PRN";
  request.outputFile = out.string();
  const std::string old(oldLength, '\x55');
  if (target == 1) writeFile(out, old);
  const std::size_t entriesBefore = entries(folder);

  modeler::ModelerSettings settings;
  const bool rangeRefused =
      request.plot.hasRange &&
      !modeler::applyRange(settings, request.plot.typedLow, request.plot.typedHigh);
  modeler::SpeakerModel scratch;
  const bool unreadable =
      !modeler::loadModelFile(scratch, request.plot.modelFile, "FUZZ.MOD", platform::hostFiles());

  std::ostringstream err;
  platform::Services services;
  services.files = std::shared_ptr<platform::FileLayer>(std::shared_ptr<platform::FileLayer>(),
                                                        &platform::hostFiles());
  const int status = modeler::runPrint(request, services, err);
  fuzz::require(entries(folder) == entriesBefore + (status == 0 && target == 0 ? 1 : 0),
                "the folder gains the output file only, and only when it is written");

  if (rangeRefused || unreadable || target == 2) {
    fuzz::require(status != 0, "a refusal has a non-zero status");
    fuzz::require(oneLine(err.str()), "a refusal is one line", err.str());
    if (target == 1)
      fuzz::require(readFile(out) == old, "a refusal leaves the old file as it was");
    else
      fuzz::require(!fs::exists(out), "a refusal leaves no output file");
    return 0;
  }
  fuzz::require(status == 0 && err.str().empty(), "a readable model with a good range prints",
                err.str());
  const std::string written = readFile(out);
  fuzz::require(
      written.size() == dumpLength(request.plot.adapterClass, request.printerKind),
      "the dump has the length of its printer and mode",
      std::to_string(written.size()) + " bytes, " + std::to_string(oldLength) + " before");
  if (compare) {
    platform::GraphicsScreen screen;
    std::ostringstream unused;
    fuzz::require(modeler::drawPlot(request.plot, platform::hostFiles(), screen, unused) == 0,
                  "the plot draws again");
    fuzz::require(written == modeler::plotPrintBytes(screen, request.printerKind),
                  "the file holds the plot's dump");
  }
  return 0;
}
