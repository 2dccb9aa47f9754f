// The response chart for documents that both programs draw: level and phase over a logarithmic
// frequency axis, in two panels one above the other that share the frequency axis, so that each
// curve reads against its own scale and several curves stay apart.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/files/file_layer.h"
#include "platform/graphics/report_canvas.h"

namespace platform {

// One curve as plain arrays of the same length. A point whose frequency is not a positive number
// has no place on the chart; a level or phase that is not finite (a complete cancellation) leaves
// a gap in that curve. Phases are drawn as given, in -180..180 as the screens show them, with
// the line broken where it wraps round.
struct ReportCurve {
  std::string name;  // in the legend
  std::vector<double> frequencyHz;
  std::vector<double> levelDb;
  std::vector<double> phaseDegrees;
};

// A spread between a lower and an upper edge, one of each per frequency, filled behind the
// curves (the percentiles of a tolerance sweep). A point without a frequency or with an edge that
// is not finite breaks the band; a phase band breaks where its middle wraps round, as a curve's
// line does.
struct ReportBand {
  std::string name;  // in the legend, after the curves
  Colour colour;
  std::vector<double> frequencyHz;
  std::vector<double> levelLow, levelHigh;
  std::vector<double> phaseLow, phaseHigh;
};

struct ReportChart {
  std::string title;
  std::string subtitle;  // a second heading line; empty: none
  std::string levelTitle = "Level (dB)";
  // The first curve is drawn strongest; the legend names them in this order.
  std::vector<ReportCurve> curves;
  // Drawn behind every curve, the first furthest back.
  std::vector<ReportBand> bands;
};

// Width and height of a picture: points for SVG and PDF, pixels for PNG.
struct PictureSize {
  int width = 720;
  int height = 480;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

constexpr int kSmallestPictureSide = 100;
constexpr int kLargestPictureSide = 5000;

// "WxH", each side a whole number from kSmallestPictureSide to kLargestPictureSide.
Result<PictureSize> parsePictureSize(std::string_view text);

// The chart drawn on a canvas of `size`. Fails when a curve's or a band's arrays differ in
// length.
Result<ReportCanvas> drawReportChart(const ReportChart& chart, PictureSize size);

// The picture to `path`, or to `out` when the path is "-".
Status writePicture(const ReportCanvas& canvas, const std::string& path, PictureFormat format,
                    FileLayer& files, std::ostream& out);

}  // namespace platform
