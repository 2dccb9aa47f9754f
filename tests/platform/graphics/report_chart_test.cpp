#include "platform/graphics/report_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "platform/files/file_layer.h"
#include "tests/support/chart_reading.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

// A curve on a 1/3-octave grid from 20 Hz to 20 kHz whose level and phase are given by formula.
ReportCurve formulaCurve(std::string name, double levelAt1k, double phaseSlope) {
  ReportCurve curve;
  curve.name = std::move(name);
  for (int k = 0; k <= 30; ++k) {
    const double hz = 20 * std::pow(2.0, k / 3.0);
    curve.frequencyHz.push_back(hz);
    curve.levelDb.push_back(levelAt1k - 6 * std::abs(std::log2(hz / 1000)));
    // Wraps round once or more across the grid.
    curve.phaseDegrees.push_back(std::remainder(phaseSlope * std::log2(hz / 20), 360.0));
  }
  return curve;
}

std::string svgOf(const ReportChart& chart, PictureSize size = {}) {
  auto canvas = drawReportChart(chart, size);
  EXPECT_TRUE(canvas) << (canvas ? "" : canvas.error());
  if (!canvas) return {};
  auto svg = canvas.value().render(PictureFormat::kSvg);
  EXPECT_TRUE(svg);
  return svg ? svg.value() : std::string();
}

TEST(ReportChart, PictureSizes) {
  const struct {
    const char* text;
    bool ok;
    PictureSize size;
  } cases[] = {
      {"720x480", true, {720, 480}},
      {"100x5000", true, {100, 5000}},
      {"5000x100", true, {5000, 100}},
      {"99x480", false, {}},
      {"720x5001", false, {}},
      {"0x0", false, {}},
      {"720", false, {}},
      {"720x", false, {}},
      {"x480", false, {}},
      {"720x480x2", false, {}},
      {"-720x480", false, {}},
      {"720.5x480", false, {}},
      {"720X480", false, {}},
      {" 720x480", false, {}},
      {"", false, {}},
      {"99999999999x480", false, {}},
  };
  for (const auto& c : cases) {
    auto parsed = parsePictureSize(c.text);
    EXPECT_EQ(parsed.ok(), c.ok) << c.text;
    if (parsed && c.ok) {
      EXPECT_EQ(parsed.value(), c.size) << c.text;
    }
    if (!parsed) {
      EXPECT_NE(parsed.error().find("WIDTHxHEIGHT"), std::string::npos) << c.text;
    }
  }
}

// What a reader takes back from the picture is what was given: the titles and scale labels as
// text, each curve's points where its values put them on the axes the picture labels.
TEST(ReportChart, CurvesReadBackThroughTheLabelledAxes) {
  ReportChart chart;
  chart.title = "TEST.MOD";
  chart.subtitle = "a description";
  chart.curves = {formulaCurve("first", 88, 50), formulaCurve("second & <other>", 80, -170)};
  for (PictureSize size : {PictureSize{}, PictureSize{1600, 900}, PictureSize{400, 300}}) {
    const std::string svg = svgOf(chart, size);
    const test_support::ChartReading read = test_support::readChart(svg);
    const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height);
    ASSERT_EQ(read.error, "") << what;
    for (const char* text :
         {"TEST.MOD", "a description", "Frequency (Hz)", "Level (dB)", "Phase (degrees)", "100",
          "1k", "10k", "180", "-180", "90", "0", "-90", "first", "second & <other>"})
      EXPECT_NE(std::find(read.texts.begin(), read.texts.end(), text), read.texts.end())
          << what << ": " << text;
    EXPECT_EQ(read.legend, (std::vector<std::string>{"first", "second & <other>"})) << what;
    for (const ReportCurve& curve : chart.curves) {
      const test_support::ChartTrace& trace = read.curves.at(curve.name);
      // Every point is drawn: the levels lie within the window, the phases within -180..180.
      ASSERT_EQ(trace.level.size(), curve.frequencyHz.size()) << what << " " << curve.name;
      ASSERT_EQ(trace.phase.size(), curve.frequencyHz.size()) << what << " " << curve.name;
      for (std::size_t i = 0; i < curve.frequencyHz.size(); ++i) {
        EXPECT_NEAR(std::log10(trace.level[i].frequencyHz), std::log10(curve.frequencyHz[i]),
                    0.002 * read.decadesPerUnit)
            << what << " " << curve.name << " point " << i;
        EXPECT_NEAR(trace.level[i].value, curve.levelDb[i], 0.002 * read.dbPerUnit)
            << what << " " << curve.name << " point " << i;
        EXPECT_NEAR(trace.phase[i].value, curve.phaseDegrees[i], 0.002 * read.degreesPerUnit)
            << what << " " << curve.name << " point " << i;
      }
    }
  }
}

// The phase line breaks where the phase wraps round, a level below the window or without a
// value leaves a gap, and a lone point still shows.
TEST(ReportChart, BreaksAndGaps) {
  ReportCurve curve;
  curve.name = "c";
  curve.frequencyHz = {100, 200, 400, 800, 1600, 3200, 6400};
  curve.levelDb = {90, 91, -std::numeric_limits<double>::infinity(), 90, 10, 92, 90};
  curve.phaseDegrees = {170, 178, -178, -170, std::nan(""), 0, 10};
  ReportChart chart;
  chart.curves = {curve};
  const std::string svg = svgOf(chart);
  const test_support::ChartReading read = test_support::readChart(svg);
  ASSERT_EQ(read.error, "");
  const test_support::ChartTrace& trace = read.curves.at("c");
  std::vector<double> levels, phases;
  for (auto p : trace.level) levels.push_back(std::round(p.value));
  for (auto p : trace.phase) phases.push_back(std::round(p.value));
  // 10 dB lies below a window that reaches at most 60 dB under the highest point.
  EXPECT_EQ(levels, (std::vector<double>{90, 91, 92, 90}));
  EXPECT_EQ(phases, (std::vector<double>{170, 178, -178, -170, 0, 10}));
  // Paths of the curve's stroke: the legend's sample, level 90-91 and 92-90, phase 170-178,
  // -178..-170 and 0-10; the level point 90 at 800 Hz alone is a dot.
  const std::string stroke = "stroke=\"rgb(0,64,179)\"";
  std::size_t paths = 0, dots = 0;
  for (std::size_t at = 0; (at = svg.find(stroke, at)) != std::string::npos; at += stroke.size()) {
    const std::size_t start = svg.rfind('<', at);
    paths += svg.compare(start, 5, "<path") == 0;
    dots += svg.compare(start, 7, "<circle") == 0;
  }
  EXPECT_EQ(paths, 6u) << svg;
  EXPECT_EQ(dots, 1u) << svg;
}

// The frequency axis runs from the 1-2-5 step at or below the lowest point to the one at or above
// the highest, labelled at its ends.
TEST(ReportChart, FrequencyAxisEndsOnSteps) {
  const struct {
    std::vector<double> hz;
    std::string first, last;
  } cases[] = {
      {{16.29, 1000, 47186}, "10", "50k"}, {{100, 1000}, "100", "1k"},
      {{13.248, 21834}, "10", "50k"},      {{1000}, "500", "2k"},
      {{250, 260}, "200", "500"},          {{0, -5, 150, 180}, "100", "200"},
  };
  for (const auto& c : cases) {
    ReportCurve curve;
    curve.name = "c";
    curve.frequencyHz = c.hz;
    curve.levelDb.assign(c.hz.size(), 80);
    curve.phaseDegrees.assign(c.hz.size(), 0);
    ReportChart chart;
    chart.curves = {curve};
    const std::string svg = svgOf(chart);
    // The frequency labels are the texts centred under the panels that hold a number.
    std::vector<std::string> labels;
    const std::string centred = "text-anchor=\"middle\"";
    for (std::size_t at = svg.find(centred); at != std::string::npos;
         at = svg.find(centred, at + 1)) {
      const std::size_t start = svg.find('>', at) + 1;
      const std::string text = svg.substr(start, svg.find('<', start) - start);
      if (!text.empty() && text.find_first_not_of("0123456789.k") == std::string::npos)
        labels.push_back(text);
    }
    ASSERT_GE(labels.size(), 2u) << c.first;
    EXPECT_EQ(labels.front(), c.first) << c.first << ".." << c.last;
    EXPECT_EQ(labels.back(), c.last) << c.first << ".." << c.last;
  }
}

TEST(ReportChart, RefusesCurvesOfUnequalLengths) {
  ReportCurve curve;
  curve.name = "short";
  curve.frequencyHz = {100, 200};
  curve.levelDb = {1, 2};
  curve.phaseDegrees = {0};
  ReportChart chart;
  chart.curves = {curve};
  auto canvas = drawReportChart(chart, {});
  ASSERT_FALSE(canvas);
  EXPECT_EQ(canvas.error(), "the curve \"short\" has 2 frequencies, 2 levels and 1 phases");
}

// A band is filled behind the grid and the curves, broken where a point has no value or its
// phase wraps, named in the legend after the curves, and the level window makes room for it;
// the curves still read back as they were.
TEST(ReportChart, BandsLieBehindTheGridAndTheCurves) {
  ReportChart chart;
  chart.curves = {formulaCurve("nominal", 80, 0)};
  const ReportCurve& curve = chart.curves[0];
  ReportBand band;
  band.name = "spread";
  band.colour = {0.8, 0.85, 0.95};
  band.frequencyHz = curve.frequencyHz;
  for (std::size_t i = 0; i < curve.frequencyHz.size(); ++i) {
    band.levelLow.push_back(curve.levelDb[i] - 3);
    band.levelHigh.push_back(curve.levelDb[i] + 15);  // 95 dB at 1 kHz: above the curve's window
    // A middle that wraps round from 170 to -170 degrees once, between points 19 and 20.
    const double middle = i < 20 ? 150 + i : -170;
    band.phaseLow.push_back(middle - 10);
    band.phaseHigh.push_back(middle + 10);
  }
  band.levelLow[10] = std::nan("");
  chart.bands = {band};
  const std::string svg = svgOf(chart);

  const std::size_t group = svg.find("<g class=\"band\">");
  ASSERT_NE(group, std::string::npos) << svg;
  const std::size_t end = svg.find("</g>", group);
  const std::string inside = svg.substr(group, end - group);
  std::size_t areas = 0;
  for (std::size_t at = 0; (at = inside.find("<path", at)) != std::string::npos; ++at) {
    ++areas;
    EXPECT_NE(inside.find(" Z\" fill=\"rgb(204,217,242)\"", at), std::string::npos);
  }
  // Level: points 0..9 and 11..30; phase: 0..19 and 20..30.
  EXPECT_EQ(areas, 4u) << inside;
  // Behind the grid (the first grey line) and the curves.
  EXPECT_LT(group, svg.find("stroke=\"rgb(140,140,140)\""));
  EXPECT_LT(end, svg.find("stroke=\"rgb(0,64,179)\"", group));

  const test_support::ChartReading read = test_support::readChart(svg);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.legend, std::vector<std::string>{"nominal"});
  EXPECT_NE(std::find(read.texts.begin(), read.texts.end(), "spread"), read.texts.end());
  EXPECT_NE(std::find(read.texts.begin(), read.texts.end(), "100"), read.texts.end());  // 95 dB
  EXPECT_EQ(read.curves.at("nominal").level.size(), curve.frequencyHz.size());

  chart.bands[0].phaseHigh.pop_back();
  auto refused = drawReportChart(chart, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the band \"spread\" has 31 frequencies and edges of other lengths");
}

TEST(ReportChart, WritesToAFileOrStandardOutput) {
  ReportCanvas canvas(120, 100);
  canvas.text({10, 50}, "hello", 10, {0, 0, 0});
  std::ostringstream out;
  ASSERT_TRUE(writePicture(canvas, "-", PictureFormat::kSvg, hostFiles(), out));
  EXPECT_EQ(out.str().substr(0, 5), "<?xml");
  EXPECT_NE(out.str().find(">hello</text>"), std::string::npos);

  test_support::TempDir dir;
  std::ostringstream unused;
  const std::string path = (dir.path() / "p.pdf").string();
  ASSERT_TRUE(writePicture(canvas, path, PictureFormat::kPdf, hostFiles(), unused));
  EXPECT_EQ(dir.read("p.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(unused.str(), "");
  auto refused = writePicture(canvas, (dir.path() / "no" / "p.svg").string(), PictureFormat::kSvg,
                              hostFiles(), unused);
  EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace platform
