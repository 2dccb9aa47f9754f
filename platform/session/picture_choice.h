// What a plot command's picture options ask for: the format (named, else by the output's
// extension, else the screen's PNG), the style, and the size of a report picture.
#pragma once

#include <optional>
#include <string>

#include "platform/core/result.h"
#include "platform/graphics/report_canvas.h"
#include "platform/graphics/report_chart.h"

namespace CLI {
class App;
}  // namespace CLI

namespace platform {

// The screen style is the plot screen itself, pixel for pixel; the report style is the chart for
// documents.
enum class PlotStyle { kScreen, kReport };

struct PictureChoice {
  PictureFormat format = PictureFormat::kPng;
  PlotStyle style = PlotStyle::kScreen;
  PictureSize size;
};

// The picture options as typed, each absent when not given.
struct PictureOptions {
  std::optional<std::string> style, size, format;
};

// Declares --style and --size on `command` (a command that offers --format declares it itself).
void addPictureOptions(CLI::App& command, PictureOptions& options);

// What the options ask of a picture written to `output`. A mistake is a message naming the
// option (a usage mistake): SVG and PDF are report pictures only, and --size sizes report
// pictures only.
Result<PictureChoice> choosePicture(const std::string& output, const PictureOptions& options);

}  // namespace platform
