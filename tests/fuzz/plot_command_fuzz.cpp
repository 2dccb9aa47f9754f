// `zentra plot` in-process on a fuzzed model file and the words its command line hands over
// (range, resolution, adapter, --interp, --overlay, --date): a refused range or an unreadable
// model is one line and a non-zero status and leaves the screen as it was; a drawn plot fills the
// adapter's mode with the adapter's colours inside its frame; a date read is a day of the
// calendar and reads back from its own text.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "modeler/cli/plot_command.h"
#include "modeler/cli/response_command.h"
#include "modeler/model/model_file.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/session/command_line.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Which mode and size each display class gets: above CGA the EGA mode, CGA its own, below it
// Hercules.
struct Frame {
  platform::GraphicsMode mode;
  int width, height, colours;
};
Frame frameFor(platform::AdapterClass adapterClass) {
  if (adapterClass > platform::adapter::kCga) return {platform::GraphicsMode::kEga, 640, 350, 16};
  if (adapterClass == platform::adapter::kCga) return {platform::GraphicsMode::kCga, 640, 200, 2};
  return {platform::GraphicsMode::kHercules, 720, 348, 2};
}

bool oneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

void checkDate(const std::string& text) {
  const auto date = modeler::parsePlotDate(text);
  // What the calendar says independently: ten characters mm-dd-yyyy naming a real day.
  bool shaped = text.size() == 10 && text[2] == '-' && text[5] == '-';
  for (std::size_t i = 0; shaped && i < 10; ++i)
    if (i != 2 && i != 5 && (text[i] < '0' || text[i] > '9')) shaped = false;
  bool real = false;
  if (shaped) {
    const int month = std::stoi(text.substr(0, 2)), day = std::stoi(text.substr(3, 2));
    const int year = std::stoi(text.substr(6, 4));
    real = std::chrono::year_month_day(std::chrono::year(year),
                                       std::chrono::month(static_cast<unsigned>(month)),
                                       std::chrono::day(static_cast<unsigned>(day)))
               .ok();
  }
  fuzz::require(date.ok() == real, "a date is read exactly when it is a day of the calendar", text);
  if (date.ok())
    fuzz::require(platform::dateText(date.value()) == text, "a date's text reads back to it", text);
  else
    fuzz::require(date.error().find('\n') == std::string::npos, "a refused date is one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static const char* const kResolutions[] = {"low", "MED", "High", "none"};
  modeler::PlotRequest request;
  const std::optional<modeler::Resolution> resolution =
      modeler::resolutionNamed(kResolutions[input.ConsumeIntegralInRange(0, 3)]);
  if (resolution) request.resolution = *resolution;
  request.adapterClass = input.ConsumeIntegralInRange<int>(platform::adapter::kMonochrome,
                                                           platform::adapter::kVgaMonoOnColour);
  request.hasRange = input.ConsumeBool();
  request.typedLow = input.ConsumeFloatingPoint<float>();
  request.typedHigh = input.ConsumeFloatingPoint<float>();
  request.interpolate = input.ConsumeBool();
  const int overlay = input.ConsumeIntegralInRange(0, 3);
  const bool png = input.ConsumeIntegralInRange(0, 31) == 0;  // a small share: it is slow

  const std::string dateText = input.ConsumeRandomLengthString(16);
  checkDate(dateText);
  if (auto date = modeler::parsePlotDate(dateText)) request.date = date.value();

  // The model is a real file, as the command reads it from the shell.
  const fuzz::TempFolder folder;
  const fs::path model = folder.path() / "FUZZ.MOD";
  writeFile(model, input.ConsumeRemainingBytesAsString());
  request.modelFile = model.string();
  switch (overlay) {
    case 1:
      request.overlayFile = ZENTRA_SHARE_DIR "/XFILES/TWOWAY.MOD";
      break;
    case 2:
      request.overlayFile = (folder.path() / "NONE.MOD").string();
      break;
    case 3:
      request.overlayFile = request.modelFile;
      break;
    default:
      break;
  }

  // What the range and the models decide, found apart from the command.
  modeler::ModelerSettings settings;
  const bool rangeRefused =
      request.hasRange && !modeler::applyRange(settings, request.typedLow, request.typedHigh);
  modeler::SpeakerModel scratch;
  const bool unreadable =
      !modeler::loadModelFile(scratch, request.modelFile, "FUZZ.MOD", platform::hostFiles()) ||
      overlay == 2;

  platform::GraphicsScreen screen;
  screen.setMode(platform::GraphicsMode::kCga);
  screen.setPixel(3, 4, 1);
  const std::vector<uint8_t> before = screen.pixels();
  std::ostringstream err;
  const int status = modeler::drawPlot(request, platform::hostFiles(), screen, err);

  if (rangeRefused || unreadable) {
    fuzz::require(status == (rangeRefused ? platform::kUsageStatus : 1), "a refusal has its status",
                  err.str());
    fuzz::require(oneLine(err.str()), "a refusal is one line", err.str());
    fuzz::require(!rangeRefused || err.str().rfind("zentra: --range: ", 0) == 0,
                  "a refused range names --range", err.str());
    fuzz::require(screen.mode() == platform::GraphicsMode::kCga && screen.pixels() == before,
                  "a refusal leaves the screen as it was");
    return 0;
  }
  fuzz::require(status == 0 && err.str().empty(), "a readable model with a good range is drawn",
                err.str());
  const Frame frame = frameFor(request.adapterClass);
  fuzz::require(screen.mode() == frame.mode && screen.width() == frame.width &&
                    screen.height() == frame.height &&
                    screen.pixels().size() == static_cast<std::size_t>(frame.width) * frame.height,
                "the plot fills the adapter's mode");
  for (uint8_t colour : screen.pixels())
    fuzz::require(colour < frame.colours, "every pixel is a colour of the adapter");
  // The frame's corners stand inside the screen and are drawn.
  const bool ega = frame.mode == platform::GraphicsMode::kEga;
  const int top = frame.mode == platform::GraphicsMode::kCga ? 3 : 6;
  const int right = frame.mode == platform::GraphicsMode::kHercules ? 621 : 552;
  const int bottom = frame.mode == platform::GraphicsMode::kCga ? 162 : 285;
  for (auto [x, y] : {std::pair{0, top}, {right, top}, {0, bottom}, {right, bottom}})
    fuzz::require(screen.pixel(x, y) == (ega ? 12 : 1), "the frame is drawn",
                  std::to_string(x) + "," + std::to_string(y));

  if (png) {
    auto encoded = screen.encodePng();
    fuzz::require(encoded.ok() && encoded.value().rfind("\x89PNG\r\n\x1a\n", 0) == 0,
                  "a drawn plot encodes as a PNG");
  }
  return 0;
}
