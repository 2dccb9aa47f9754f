#include "platform/graphics/report_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {
namespace {

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kDecadeGrey{0.55, 0.55, 0.55};
constexpr Colour kMajorGrey{0.7, 0.7, 0.7};
constexpr Colour kMinorGrey{0.87, 0.87, 0.87};

constexpr double kPhaseTop = 180;
constexpr double kPhaseBottom = -180;
constexpr double kPhaseWrap = 180;   // a step larger than this between neighbours is a wrap
constexpr double kPhaseSlack = 0.5;  // 180 degrees from a float pi may come out a hair beyond

// Every level window spans at least this much and at most that much; a curve below the window
// is cut off, as the screens clip it.
constexpr double kLevelSpanLeast = 40;
constexpr double kLevelSpanMost = 60;

// A relative slack for frequencies that should sit on a 1-2-5 step but carry rounding.
constexpr double kStepSlack = 1e-9;

struct Style {
  Colour colour;
  double width;
  std::vector<double> dashes;
};

// The first curve is the strongest; later ones differ in colour and dash, so that a print in
// grey still tells them apart.
const Style kStyles[] = {
    {{0.0, 0.25, 0.7}, 1.6, {}},     {{0.8, 0.15, 0.1}, 1.2, {5, 3}},
    {{0.1, 0.55, 0.2}, 1.2, {2, 2}}, {{0.55, 0.2, 0.65}, 1.2, {6, 2, 1.5, 2}},
    {{0.6, 0.45, 0.0}, 1.2, {1, 2}},
};

Stroke curveStroke(std::size_t index, double scale) {
  const Style& style = kStyles[index % std::size(kStyles)];
  Stroke stroke{.colour = style.colour, .width = style.width * scale, .dashes = {}};
  for (double dash : style.dashes) stroke.dashes.push_back(dash * scale);
  return stroke;
}

// The 1-2-5 steps of a decade, at or below `value` and at or above it.
double stepBelow(double value) {
  const double decade = std::pow(10.0, std::floor(std::log10(value) + kStepSlack));
  for (double step : {10.0, 5.0, 2.0, 1.0})
    if (step * decade <= value * (1 + kStepSlack)) return step * decade;
  return decade;
}

double stepAbove(double value) {
  const double decade = std::pow(10.0, std::floor(std::log10(value) - kStepSlack));
  for (double step : {1.0, 2.0, 5.0, 10.0})
    if (step * decade >= value * (1 - kStepSlack)) return step * decade;
  return 10 * decade;
}

std::string frequencyLabel(double hz) {
  char text[32];
  if (hz >= 1000 * (1 - kStepSlack))
    std::snprintf(text, sizeof text, "%gk", std::round(hz / 100) / 10);
  else
    std::snprintf(text, sizeof text, "%g", std::round(hz * 10) / 10);
  return text;
}

std::string integerLabel(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(std::lround(value)));
  return text;
}

// A rough width of a text in the picture's sans face, for laying the legend out.
double textWidth(std::string_view text, double size) {
  // Wide enough for capitals, which model names mostly are.
  return 0.7 * size * static_cast<double>(text.size());
}

bool usable(const ReportCurve& curve, std::size_t i) {
  return std::isfinite(curve.frequencyHz[i]) && curve.frequencyHz[i] > 0;
}

struct LevelWindow {
  double top = 0, bottom = -kLevelSpanLeast, step = 10;
};

LevelWindow levelWindowOf(const ReportChart& chart) {
  double least = std::numeric_limits<double>::infinity();
  double most = -least;
  auto take = [&](double hz, double db) {
    if (!(std::isfinite(hz) && hz > 0) || !std::isfinite(db)) return;
    least = std::min(least, db);
    most = std::max(most, db);
  };
  for (const ReportCurve& curve : chart.curves)
    for (std::size_t i = 0; i < curve.levelDb.size(); ++i)
      take(curve.frequencyHz[i], curve.levelDb[i]);
  for (const ReportBand& band : chart.bands)
    for (std::size_t i = 0; i < band.frequencyHz.size(); ++i) {
      take(band.frequencyHz[i], band.levelLow[i]);
      take(band.frequencyHz[i], band.levelHigh[i]);
    }
  LevelWindow window;
  if (!std::isfinite(most)) return window;
  // Some room above the highest point, on a 5 dB line.
  window.top = 5 * std::ceil((most + 2.5) / 5);
  window.bottom = 5 * std::floor((least - 2.5) / 5);
  if (window.top - window.bottom > kLevelSpanMost) window.bottom = window.top - kLevelSpanMost;
  if (window.top - window.bottom < kLevelSpanLeast) {
    // A flat curve sits in the middle of the window.
    window.top += 5 * std::floor((kLevelSpanLeast - (window.top - window.bottom)) / 10);
    window.bottom = window.top - kLevelSpanLeast;
  }
  window.step = window.top - window.bottom > kLevelSpanLeast ? 10 : 5;
  return window;
}

// Where things go on the page.
struct Frame {
  double left = 0, right = 0;
  double levelTop = 0, levelBottom = 0;
  double phaseTop = 0, phaseBottom = 0;
  double lowHz = 10, highHz = 100000;
  LevelWindow level;

  double x(double hz) const {
    return left + (std::log10(hz) - std::log10(lowHz)) / (std::log10(highHz) - std::log10(lowHz)) *
                      (right - left);
  }
  double levelY(double db) const {
    return levelTop + (level.top - db) / (level.top - level.bottom) * (levelBottom - levelTop);
  }
  double phaseY(double degrees) const {
    return phaseTop + (kPhaseTop - degrees) / (kPhaseTop - kPhaseBottom) * (phaseBottom - phaseTop);
  }
};

void frequencyRangeOf(const ReportChart& chart, Frame& frame) {
  double least = std::numeric_limits<double>::infinity();
  double most = 0;
  auto take = [&](double hz) {
    if (!(std::isfinite(hz) && hz > 0)) return;
    least = std::min(least, hz);
    most = std::max(most, hz);
  };
  for (const ReportCurve& curve : chart.curves)
    for (double hz : curve.frequencyHz) take(hz);
  for (const ReportBand& band : chart.bands)
    for (double hz : band.frequencyHz) take(hz);
  if (!std::isfinite(least)) return;
  frame.lowHz = stepBelow(least);
  frame.highHz = stepAbove(most);
  if (frame.highHz <= frame.lowHz * (1 + kStepSlack)) {
    frame.lowHz = stepBelow(frame.lowHz * (1 - 1e-6));
    frame.highHz = stepAbove(frame.highHz * (1 + 1e-6));
  }
}

// One curve's values as paths: a new path wherever a value leaves the window or jumps by more
// than `wrap`; a lone point is a dot.
void drawTrace(ReportCanvas& canvas, const Frame& frame, const ReportCurve& curve,
               const std::vector<double>& values, double least, double most, double wrap,
               double (Frame::*toY)(double) const, const Stroke& stroke) {
  std::vector<PagePoint> run;
  double previous = 0;
  auto flush = [&] {
    if (run.size() == 1)
      canvas.circle(run[0], stroke.width,
                    {.colour = stroke.colour, .width = stroke.width, .dashes = {}});
    canvas.polyline(run, stroke);
    run.clear();
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double value = values[i];
    if (!usable(curve, i) || !std::isfinite(value) || value < least || value > most) {
      flush();
      continue;
    }
    if (!run.empty() && std::abs(value - previous) > wrap) flush();
    run.push_back({frame.x(curve.frequencyHz[i]), (frame.*toY)(value)});
    previous = value;
  }
  flush();
}

// One band's spread between `low` and `high` as filled outlines (the low edge out, the high edge
// back), each edge held to [least, most]; a new outline wherever a point has no value or the
// band's middle jumps by more than `wrap`.
void drawBand(ReportCanvas& canvas, const Frame& frame, const ReportBand& band,
              const std::vector<double>& low, const std::vector<double>& high, double least,
              double most, double wrap, double (Frame::*toY)(double) const) {
  std::vector<PagePoint> lower, upper;
  double previous = 0;
  auto flush = [&] {
    if (lower.size() >= 2) {
      std::vector<PagePoint> outline = lower;
      outline.insert(outline.end(), upper.rbegin(), upper.rend());
      canvas.area(outline, band.colour);
    }
    lower.clear();
    upper.clear();
  };
  for (std::size_t i = 0; i < band.frequencyHz.size(); ++i) {
    const double hz = band.frequencyHz[i];
    if (!(std::isfinite(hz) && hz > 0) || !std::isfinite(low[i]) || !std::isfinite(high[i])) {
      flush();
      continue;
    }
    const double middle = (low[i] + high[i]) / 2;
    if (!lower.empty() && std::abs(middle - previous) > wrap) flush();
    const double x = frame.x(hz);
    lower.push_back({x, (frame.*toY)(std::clamp(low[i], least, most))});
    upper.push_back({x, (frame.*toY)(std::clamp(high[i], least, most))});
    previous = middle;
  }
  flush();
}

}  // namespace

Result<PictureSize> parsePictureSize(std::string_view text) {
  auto refused = [&] {
    return failure("expected WIDTHxHEIGHT, each from " + std::to_string(kSmallestPictureSide) +
                   " to " + std::to_string(kLargestPictureSide) + ", not \"" +
                   std::string(text.substr(0, 24)) + (text.size() > 24 ? "...\"" : "\""));
  };
  const std::size_t cross = text.find('x');
  if (cross == std::string_view::npos) return refused();
  int sides[2] = {0, 0};
  const std::string_view parts[2] = {text.substr(0, cross), text.substr(cross + 1)};
  for (int i = 0; i < 2; ++i) {
    const std::string_view part = parts[i];
    if (part.empty() || part.size() > 6 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return refused();
    std::from_chars(part.data(), part.data() + part.size(), sides[i]);
    if (sides[i] < kSmallestPictureSide || sides[i] > kLargestPictureSide) return refused();
  }
  return PictureSize{sides[0], sides[1]};
}

Result<ReportCanvas> drawReportChart(const ReportChart& chart, PictureSize size) {
  for (const ReportCurve& curve : chart.curves)
    if (curve.levelDb.size() != curve.frequencyHz.size() ||
        curve.phaseDegrees.size() != curve.frequencyHz.size())
      return failure("the curve \"" + curve.name + "\" has " +
                     std::to_string(curve.frequencyHz.size()) + " frequencies, " +
                     std::to_string(curve.levelDb.size()) + " levels and " +
                     std::to_string(curve.phaseDegrees.size()) + " phases");

  for (const ReportBand& band : chart.bands) {
    const std::size_t n = band.frequencyHz.size();
    if (band.levelLow.size() != n || band.levelHigh.size() != n || band.phaseLow.size() != n ||
        band.phaseHigh.size() != n)
      return failure("the band \"" + band.name + "\" has " + std::to_string(n) +
                     " frequencies and edges of other lengths");
  }

  const double width = size.width, height = size.height;
  ReportCanvas canvas(width, height);
  // Every length follows the text size, which follows the picture.
  const double base = std::clamp(std::min(width, 1.5 * height) / 64, 6.0, 14.0);
  const double scale = base / 11;
  const double titleSize = 1.35 * base;

  Frame frame;
  frequencyRangeOf(chart, frame);
  frame.level = levelWindowOf(chart);
  frame.left = base * 5;
  frame.right = width - base * 1.6;

  // The legend's rows, laid out before the panels so that they know where to start: the curves,
  // then the bands.
  struct Entry {
    const std::string* name;
    std::size_t curve;  // the curve's index, when `band` is null
    const ReportBand* band;
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < chart.curves.size(); ++i)
    entries.push_back({&chart.curves[i].name, i, nullptr});
  for (const ReportBand& band : chart.bands) entries.push_back({&band.name, 0, &band});
  const double sample = 2.2 * base, sampleGap = 0.4 * base, entryGap = 2.5 * base;
  std::vector<std::vector<Entry>> rows(1);
  double rowWidth = 0;
  for (const Entry& e : entries) {
    const double entry = sample + sampleGap + textWidth(*e.name, base);
    if (!rows.back().empty() && rowWidth + entryGap + entry > frame.right - frame.left) {
      rows.emplace_back();
      rowWidth = 0;
    }
    rowWidth += (rows.back().empty() ? 0 : entryGap) + entry;
    rows.back().push_back(e);
  }
  if (entries.empty()) rows.clear();

  double y = base * 0.6 + titleSize;
  canvas.text({width / 2, y}, chart.title, titleSize, kBlack, TextAnchor::kMiddle, true);
  if (!chart.subtitle.empty()) {
    y += base * 1.4;
    canvas.text({width / 2, y}, chart.subtitle, base, kBlack, TextAnchor::kMiddle);
  }
  for (const auto& row : rows) {
    y += base * 1.6;
    double x = frame.left;
    for (const Entry& e : row) {
      if (e.band)
        canvas.fill({x, y - 0.75 * base}, sample, 0.8 * base, e.band->colour);
      else
        canvas.line({x, y - 0.35 * base}, {x + sample, y - 0.35 * base},
                    curveStroke(e.curve, scale));
      canvas.text({x + sample + sampleGap, y}, *e.name, base, kBlack);
      x += sample + sampleGap + textWidth(*e.name, base) + entryGap;
    }
  }

  const double plotTop = y + base * 1.0;
  const double plotBottom = height - base * 3.4;
  const double gap = base * 1.2;
  const double panels = std::max(plotBottom - plotTop - gap, 2.0);
  frame.levelTop = plotTop;
  frame.levelBottom = plotTop + 0.6 * panels;
  frame.phaseTop = frame.levelBottom + gap;
  frame.phaseBottom = frame.phaseTop + 0.4 * panels;

  const Stroke minor{.colour = kMinorGrey, .width = 0.4 * scale, .dashes = {}};
  const Stroke major{.colour = kMajorGrey, .width = 0.6 * scale, .dashes = {}};
  const Stroke decadeLine{.colour = kDecadeGrey, .width = 0.8 * scale, .dashes = {}};

  // The bands behind the grid and the curves, the first furthest back.
  for (const ReportBand& band : chart.bands) {
    canvas.beginGroup("band");
    drawBand(canvas, frame, band, band.levelLow, band.levelHigh, frame.level.bottom,
             frame.level.top, std::numeric_limits<double>::infinity(), &Frame::levelY);
    drawBand(canvas, frame, band, band.phaseLow, band.phaseHigh, kPhaseBottom, kPhaseTop,
             kPhaseWrap, &Frame::phaseY);
    canvas.endGroup();
  }

  // The frequency grid: decades strong, third octaves faint, in both panels.
  const double decadeWidth =
      (frame.right - frame.left) / (std::log10(frame.highHz) - std::log10(frame.lowHz));
  const bool labelSteps = decadeWidth >= 9 * base;
  for (int tenth = static_cast<int>(std::floor(10 * std::log10(frame.lowHz)));
       tenth <= static_cast<int>(std::ceil(10 * std::log10(frame.highHz))); ++tenth) {
    const double hz = std::pow(10.0, tenth / 10.0);
    if (hz < frame.lowHz * (1 - kStepSlack) || hz > frame.highHz * (1 + kStepSlack)) continue;
    const double x = frame.x(hz);
    const Stroke& stroke = tenth % 10 == 0 ? decadeLine : minor;
    canvas.line({x, frame.levelTop}, {x, frame.levelBottom}, stroke);
    canvas.line({x, frame.phaseTop}, {x, frame.phaseBottom}, stroke);
  }
  // The frequency labels on 1-2-5 steps (decades only where the steps would crowd).
  for (int decade = static_cast<int>(std::floor(std::log10(frame.lowHz))) - 1;
       decade <= static_cast<int>(std::ceil(std::log10(frame.highHz))); ++decade)
    for (double step : {1.0, 2.0, 5.0}) {
      const double hz = step * std::pow(10.0, decade);
      if (hz < frame.lowHz * (1 - kStepSlack) || hz > frame.highHz * (1 + kStepSlack)) continue;
      if (step != 1 && !labelSteps) continue;
      canvas.text({frame.x(hz), frame.phaseBottom + 1.2 * base}, frequencyLabel(hz), base, kBlack,
                  TextAnchor::kMiddle);
    }

  // The level grid every 5 dB, labelled on its steps.
  for (double db = frame.level.top; db >= frame.level.bottom - 1e-9; db -= 5) {
    const double yLine = frame.levelY(db);
    const bool labelled = std::fmod(std::abs(db), frame.level.step) < 1e-9;
    canvas.line({frame.left, yLine}, {frame.right, yLine}, labelled ? major : minor);
    if (labelled)
      canvas.text({frame.left - 0.4 * base, yLine + 0.35 * base}, integerLabel(db), base, kBlack,
                  TextAnchor::kEnd);
  }
  // The phase grid every 45 degrees, labelled every 90.
  for (double degrees = kPhaseTop; degrees >= kPhaseBottom; degrees -= 45) {
    const double yLine = frame.phaseY(degrees);
    const bool labelled = std::fmod(std::abs(degrees), 90) < 1e-9;
    canvas.line({frame.left, yLine}, {frame.right, yLine}, labelled ? major : minor);
    if (labelled)
      canvas.text({frame.left - 0.4 * base, yLine + 0.35 * base}, integerLabel(degrees), base,
                  kBlack, TextAnchor::kEnd);
  }

  // The curves, the first one last so that it lies on top.
  for (std::size_t i = chart.curves.size(); i-- > 0;) {
    const ReportCurve& curve = chart.curves[i];
    const Stroke stroke = curveStroke(i, scale);
    drawTrace(canvas, frame, curve, curve.levelDb, frame.level.bottom, frame.level.top,
              std::numeric_limits<double>::infinity(), &Frame::levelY, stroke);
    drawTrace(canvas, frame, curve, curve.phaseDegrees, kPhaseBottom - kPhaseSlack,
              kPhaseTop + kPhaseSlack, kPhaseWrap, &Frame::phaseY, stroke);
  }

  const Stroke frameStroke{.colour = kBlack, .width = 0.8 * scale, .dashes = {}};
  canvas.rectangle({frame.left, frame.levelTop}, frame.right - frame.left,
                   frame.levelBottom - frame.levelTop, frameStroke);
  canvas.rectangle({frame.left, frame.phaseTop}, frame.right - frame.left,
                   frame.phaseBottom - frame.phaseTop, frameStroke);

  const double titleX = base * 1.3;
  canvas.verticalText({titleX, (frame.levelTop + frame.levelBottom) / 2}, chart.levelTitle, base,
                      kBlack);
  canvas.verticalText({titleX, (frame.phaseTop + frame.phaseBottom) / 2}, "Phase (degrees)", base,
                      kBlack);
  canvas.text({(frame.left + frame.right) / 2, height - base * 0.8}, "Frequency (Hz)", base, kBlack,
              TextAnchor::kMiddle);
  return canvas;
}

Status writePicture(const ReportCanvas& canvas, const std::string& path, PictureFormat format,
                    FileLayer& files, std::ostream& out) {
  if (path != "-") return canvas.write(path, format, files);
  auto bytes = canvas.render(format);
  if (!bytes) return failure("standard output: " + bytes.error());
  out << bytes.value();
  out.flush();
  if (!out) return failure("cannot write standard output");
  return success();
}

}  // namespace platform
