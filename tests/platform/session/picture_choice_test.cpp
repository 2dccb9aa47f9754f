/*
 * Checks how an output name and the optional style, size and format settings combine into one
 * picture choice, or into an error that names the offending option. One table drives it: each row
 * goes through choosePicture, and either the error's beginning or all three chosen values are
 * compared.
 */
#include "platform/session/picture_choice.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Stands for an option that was not given, which keeps the rows below short.
const std::optional<std::string> none;

PictureOptions options(std::optional<std::string> style, std::optional<std::string> size,
                       std::optional<std::string> format) {
  PictureOptions options;
  options.style = style;
  options.size = size;
  options.format = format;
  return options;
}

TEST(PictureChoice, FormatStyleAndSize) {
  using F = PictureFormat;
  using S = PlotStyle;
  // A given format wins over the extension, and a name without a known extension gives PNG. Style
  // follows the resulting format: PNG defaults to screen, SVG and PDF to report. So "plot.svg"
  // with format "png" becomes a screen-style PNG. A size is accepted with the report style but
  // refused for a screen-style PNG, whether that style was asked for or is the default.
  const struct {
    std::string output;
    PictureOptions options;
    F format;
    S style;
    PictureSize size;
    // Holds only the beginning of the message. In rows with an error the format, style and size
    // are not compared.
    std::string error;  // empty: chosen
  } cases[] = {
      {"plot.png", {}, F::kPng, S::kScreen, {}, ""},
      {"plot", {}, F::kPng, S::kScreen, {}, ""},
      {"-", {}, F::kPng, S::kScreen, {}, ""},
      {"plot.SVG", {}, F::kSvg, S::kReport, {}, ""},
      {"plot.pdf", options("report", "300x200", none), F::kPdf, S::kReport, {300, 200}, ""},
      {"plot.png", options("report", none, none), F::kPng, S::kReport, {}, ""},
      {"-", options(none, none, "svg"), F::kSvg, S::kReport, {}, ""},
      {"plot.svg", options(none, none, "png"), F::kPng, S::kScreen, {}, ""},
      {"plot.svg", options("screen", none, none), F::kSvg, S::kScreen, {}, "--style: SVG and PDF"},
      {"-", options("screen", none, "pdf"), F::kPdf, S::kScreen, {}, "--style: SVG and PDF"},
      {"plot.png",
       options(none, "300x200", none),
       F::kPng,
       S::kScreen,
       {},
       "--size: a screen-style PNG"},
      {"plot.png", options("screen", "300x200", none), F::kPng, S::kScreen, {}, "--size"},
      {"plot.svg",
       options(none, "3x2", none),
       F::kSvg,
       S::kReport,
       {},
       "--size: expected WIDTHxHEIGHT"},
      {"plot.svg",
       options("fancy", none, none),
       F::kSvg,
       S::kReport,
       {},
       "--style: expected screen"},
      {"plot.svg", options(none, none, "gif"), F::kSvg, S::kReport, {}, "--format: expected svg"},
  };
  for (const auto& c : cases) {
    const std::string what = c.output + " " + c.options.style.value_or("-") + " " +
                             c.options.size.value_or("-") + " " + c.options.format.value_or("-");
    auto chosen = choosePicture(c.output, c.options);
    if (!c.error.empty()) {
      EXPECT_FALSE(chosen) << what;
      if (!chosen) {
        // Position 0 means that the message must start with the expected text, not merely contain
        // it.
        EXPECT_EQ(chosen.error().find(c.error), 0u) << what << ": " << chosen.error();
      }
      // A refused choice has no value to read, so the row ends here.
      continue;
    }
    ASSERT_TRUE(chosen) << what << ": " << chosen.error();
    EXPECT_EQ(chosen.value().format, c.format) << what;
    EXPECT_EQ(chosen.value().style, c.style) << what;
    EXPECT_EQ(chosen.value().size, c.size) << what;
  }
}

}  // namespace
}  // namespace platform
