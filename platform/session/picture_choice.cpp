/*
 * Declares the picture options and turns what was typed into one consistent choice. choosePicture
 * settles the format first, then the style, then the size, because each step depends on the one
 * before.
 */
#include "platform/session/picture_choice.h"

#include <CLI/CLI.hpp>

namespace platform {

void addPictureOptions(CLI::App& command, PictureOptions& options) {
  command
      .add_option("--style", options.style,
                  "screen: the plot screen, as a PNG (the default); report: a chart for "
                  "documents (always for SVG and PDF)")
      ->check(CLI::IsMember({"screen", "report"}));
  command
      .add_option("--size", options.size,
                  "Report style: the picture's size, points for SVG and PDF, pixels for PNG "
                  "(default 720x480)")
      ->type_name("WxH")
      ->check([](const std::string& text) {
        // CLI11 takes an empty string as acceptance. The parsed size is dropped here;
        // choosePicture parses the text again.
        auto parsed = parsePictureSize(text);
        return parsed ? std::string() : parsed.error();
      });
}

Result<PictureChoice> choosePicture(const std::string& output, const PictureOptions& options) {
  const std::optional<std::string>& format = options.format;
  const std::optional<std::string>& style = options.style;
  const std::optional<std::string>& size = options.size;
  PictureChoice choice;
  if (format) {
    // The dot lets a format name go through the same lookup as a file name's extension. A given
    // format wins over the output's name.
    auto named = pictureFormatOf("." + *format);
    if (!named) return failure("--format: expected svg, pdf or png, not \"" + *format + "\"");
    choice.format = *named;
  } else if (auto byName = pictureFormatOf(output)) {
    choice.format = *byName;
  }
  const bool vector = choice.format != PictureFormat::kPng;
  if (style && *style != "screen" && *style != "report")
    return failure("--style: expected screen or report, not \"" + *style + "\"");
  if (style && *style == "screen" && vector)
    return failure("--style: SVG and PDF are drawn in report style only");
  // Without --style, an SVG or PDF gets the report style and a PNG the screen style.
  choice.style = vector || (style && *style == "report") ? PlotStyle::kReport : PlotStyle::kScreen;
  // Without --size, choice.size keeps its default of 720 by 480.
  if (size) {
    if (choice.style == PlotStyle::kScreen)
      return failure(
          "--size: a screen-style PNG has the plot screen's own size; add --style report");
    auto parsed = parsePictureSize(*size);
    if (!parsed) return failure("--size: " + parsed.error());
    choice.size = parsed.value();
  }
  return choice;
}

}  // namespace platform
