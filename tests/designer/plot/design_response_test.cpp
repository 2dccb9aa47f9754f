#include "designer/plot/design_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "designer/cli/design_command.h"
#include "platform/graphics/drawing.h"
#include "tests/designer/designer_session.h"
#include "tests/platform/graphics/font_file.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace designer {
namespace {

using platform::GraphicsMode;
using platform::GraphicsScreen;
namespace adapter = platform::adapter;

DesignModel twoWay(const std::string& polarity) {
  DesignRequest request;
  request.ways = "2";
  request.order = "1";
  request.frequency = "3000";
  request.impedances = "8,8";
  request.polarity = polarity;
  auto design = runDesignRequest(request, platform::hostFiles());
  EXPECT_TRUE(design) << design.error();
  return design ? design.value() : DesignModel{};
}

DesignModel threeWayOrder1(bool absorb) {
  DesignRequest request;
  request.ways = "3";
  request.order = "1";
  request.lower = "300";
  request.higher = "3000";
  request.impedances = "8,8,8";
  request.absorb = absorb;
  auto design = runDesignRequest(request, platform::hostFiles());
  EXPECT_TRUE(design) << design.error();
  return design ? design.value() : DesignModel{};
}

GraphicsScreen drawn(const DesignModel& design, platform::AdapterClass adapterClass) {
  GraphicsScreen screen;
  const platform::Status status = drawDesignResponse(design, adapterClass, screen);
  EXPECT_TRUE(status) << status.error();
  return screen;
}

// Where a phase in radians lands, by the plot's own formula carried out in double.
int phaseRow(double phase) {
  return static_cast<int>(std::floor(178 - 5.6 * (phase * 180 / 56.54862 + 11) + 2));
}

// Low-pass plus high-pass of order 1 sum to 1: every level on the 0db line, every phase on 0.
TEST(DesignResponse, OrderOneApcSumsFlat) {
  const std::vector<ResponsePoint> points = designResponsePoints(twoWay("NN"));
  ASSERT_EQ(points.size(), 54u);
  EXPECT_NEAR(points.front().frequencyHz, 13.248f, 0.001f);
  EXPECT_NEAR(points.back().frequencyHz, 21834.f, 1.f);
  EXPECT_EQ(points.front().x, 16);
  EXPECT_EQ(points.back().x, 460);
  const GraphicsScreen screen = drawn(twoWay("NN"), adapter::kVgaColour);
  int previousX = -1;
  for (const ResponsePoint& p : points) {
    EXPECT_GT(p.x, previousX) << p.frequencyHz;
    previousX = p.x;
    EXPECT_NEAR(p.levelY, 119, 1) << p.frequencyHz << " Hz";
    EXPECT_EQ(p.phaseY, 118) << p.frequencyHz << " Hz";
    EXPECT_EQ(screen.pixel(p.x, p.levelY), 15) << p.frequencyHz << " Hz";
    // The phase marker's arms: two pixels up and down, two left and right.
    EXPECT_EQ(screen.pixel(p.x, 116), 14) << p.frequencyHz << " Hz";
    EXPECT_EQ(screen.pixel(p.x - 2, 118), 14) << p.frequencyHz << " Hz";
    EXPECT_EQ(screen.pixel(p.x + 2, 118), 14) << p.frequencyHz << " Hz";
  }
  // The level line joins the points: nothing of the 0db line is missing between them.
  for (int x = points.front().x; x <= points.back().x; ++x)
    EXPECT_TRUE(screen.pixel(x, 119) == 15 || screen.pixel(x, 120) == 15 ||
                screen.pixel(x, 118) == 15)
        << "x " << x;
}

// With the high-pass inverted the sum is the all-pass (1 - s/w0) / (1 + s/w0): the level stays,
// the phase falls from 0 to -90 degrees at the crossover.
TEST(DesignResponse, InvertedHighPassIsAnAllPass) {
  const std::vector<ResponsePoint> points = designResponsePoints(twoWay("NY"));
  ASSERT_EQ(points.size(), 54u);
  for (const ResponsePoint& p : points) {
    EXPECT_NEAR(p.levelY, 119, 1) << p.frequencyHz << " Hz";
    const double phase = -2 * std::atan(p.frequencyHz / 3000.0);
    EXPECT_NEAR(p.phaseY, phaseRow(phase), 1) << p.frequencyHz << " Hz";
  }
  EXPECT_EQ(points.front().phaseY, 118);
  const ResponsePoint* nearest = &points.front();
  for (const ResponsePoint& p : points)
    if (std::abs(std::log(p.frequencyHz / 3000)) < std::abs(std::log(nearest->frequencyHz / 3000)))
      nearest = &p;
  EXPECT_NEAR(nearest->phaseY, 146, 1) << "the -90 line, at " << nearest->frequencyHz << " Hz";
}

// The band-pass section's excess gain lifts the band centre unless it is absorbed.
TEST(DesignResponse, ThreeWayGainAbsorption) {
  int highest = 1000;
  for (const ResponsePoint& p : designResponsePoints(threeWayOrder1(false)))
    highest = std::min(highest, p.levelY);
  EXPECT_LT(highest, 119 - 5) << "at least a dB above the 0db line";
  for (const ResponsePoint& p : designResponsePoints(threeWayOrder1(true)))
    EXPECT_NEAR(p.levelY, 119, 1) << p.frequencyHz << " Hz";
}

// Two equal sources in opposite polarity cancel: no logarithm, so the point sits on the bottom
// line of the plot field.
TEST(DesignResponse, CompleteCancellationLandsOnTheBottomLine) {
  DesignModel design;
  design.driverCount = 2;
  for (int j = 1; j <= 2; ++j) {
    design.drivers[j].sensitivityDb = 90;
    design.drivers[j].polarity = j == 1 ? "N" : "Y";
    design.drivers[j].network.gain = 1;
    design.drivers[j].network.denominatorCoeffs[0] = 1;
  }
  const GraphicsScreen screen = drawn(design, adapter::kVgaColour);
  for (const ResponsePoint& p : designResponsePoints(design)) {
    EXPECT_EQ(p.magnitude, 0) << p.frequencyHz << " Hz";
    EXPECT_EQ(p.levelY, 284) << p.frequencyHz << " Hz";
    EXPECT_EQ(screen.pixel(p.x, 284), 15) << p.frequencyHz << " Hz";
  }
}

struct ModeCase {
  platform::AdapterClass adapterClass;
  GraphicsMode mode;
  int width, height, cellWidth, cellHeight;
  float xs, ys;
  int top;
  bool dotted;                                // the horizontal grid lines
  uint8_t green, white, yellow, grid, frame;  // as each mode shows them
};

const ModeCase kModes[] = {
    {adapter::kVgaColour, GraphicsMode::kEga, 640, 350, 8, 14, 1, 1, 6, false, 2, 15, 14, 8, 12},
    {adapter::kEgaMono, GraphicsMode::kEga, 640, 350, 8, 14, 1, 1, 6, false, 2, 15, 14, 8, 12},
    {adapter::kCga, GraphicsMode::kCga, 640, 200, 8, 8, 1, 0.57f, 3, true, 1, 1, 1, 1, 1},
    {adapter::kHercules, GraphicsMode::kHercules, 720, 348, 9, 14, 1.125f, 1, 6, false, 1, 1, 1, 1,
     1},
    {adapter::kMonochrome, GraphicsMode::kHercules, 720, 348, 9, 14, 1.125f, 1, 6, false, 1, 1, 1,
     1, 1},
};

int cint(float v) {
  return static_cast<int>(std::nearbyint(v));
}

// The text at a cell as the font file draws it: foreground where a glyph bit is set, black
// elsewhere (the 9th column blank for these characters).
void expectText(const GraphicsScreen& screen, const ModeCase& c, int row, int column,
                const std::string& text, uint8_t colour) {
  const platform::test_fonts::FileFont font = platform::test_fonts::readFontFile(c.cellHeight);
  ASSERT_EQ(font.height, c.cellHeight);
  int wrong = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    const int left = (column - 1 + static_cast<int>(k)) * c.cellWidth;
    const int top = (row - 1) * c.cellHeight;
    for (int y = 0; y < c.cellHeight; ++y)
      for (int x = 0; x < c.cellWidth; ++x) {
        const bool on = x < 8 && (font.row(uint8_t(text[k]), y) >> (7 - x) & 1);
        if (screen.pixel(left + x, top + y) != (on ? colour : 0)) ++wrong;
      }
  }
  EXPECT_EQ(wrong, 0) << "adapter " << c.adapterClass << " row " << row << " column " << column
                      << " \"" << text << "\"";
}

TEST(DesignResponse, LabelsAndHeadingsInEachMode) {
  for (const ModeCase& c : kModes) {
    const GraphicsScreen two = drawn(twoWay("NY"), c.adapterClass);
    ASSERT_EQ(int(two.mode()), int(c.mode)) << c.adapterClass;
    EXPECT_EQ(two.width(), c.width);
    EXPECT_EQ(two.height(), c.height);
    expectText(two, c, 22, 17, "100               1K              10K", c.green);
    const char* levels[] = {" 20db", " 15db", " 10db", "  5db", "  0db", " -5db",
                            "-10db", "-15db", "-20db", "-25db", "-30db"};
    for (int i = 0; i < 11; ++i) expectText(two, c, 1 + 2 * i, 70, levels[i], c.white);
    const char* phases[] = {" 180", "  90", "   0", " -90", "-180"};
    for (int i = 0; i < 5; ++i) expectText(two, c, 5 + 2 * i, 76, phases[i], c.yellow);
    expectText(two, c, 22, 69, "Voltage", c.yellow);
    expectText(two, c, 2, 2, " 2  way, order 1 , Frequency 3000 Hz", c.yellow);
    expectText(two, c, 3, 3, "Low  phase N", c.yellow);
    expectText(two, c, 4, 3, "High phase Y", c.yellow);
    expectText(two, c, 2, 65, "APC", c.yellow);
    expectText(two, c, 24, 2,
               "Response curve of model is based on resistive or impedance corrected loads.",
               c.yellow);

    for (bool absorb : {false, true}) {
      DesignModel design = threeWayOrder1(absorb);
      design.drivers[3].polarity = "Y";
      design.family = TopologyFamily::kCpc;
      const GraphicsScreen three = drawn(design, c.adapterClass);
      expectText(three, c, 2, 2, " 3  way, order 1 , Lower 300 Hz,  Higher 3000 Hz", c.yellow);
      expectText(three, c, 5, 3, "Mid  phase Y", c.yellow);
      expectText(three, c, 20, 3,
                 absorb ? "BP Gain 1.74 db absorbed" : "BP Gain 1.74 db NOT absorbed", c.yellow);
      expectText(three, c, 2, 65, "CPC", c.yellow);
    }
  }
}

TEST(DesignResponse, GridFrameAndPointsInEachMode) {
  const DesignModel design = twoWay("NN");
  const std::vector<ResponsePoint> points = designResponsePoints(design);
  for (const ModeCase& c : kModes) {
    const GraphicsScreen screen = drawn(design, c.adapterClass);
    const int right = cint(546 * c.xs), bottom = cint(285 * c.ys);
    // The frame's corners and sides.
    for (auto [x, y] : {std::pair{0, c.top},
                        {right, c.top},
                        {0, bottom},
                        {right, bottom},
                        {right, (c.top + bottom) / 2},
                        {right / 2, bottom}})
      EXPECT_EQ(screen.pixel(x, y), c.frame) << c.adapterClass << " frame at " << x << "," << y;
    EXPECT_EQ(screen.pixel(right + 1, bottom), 0) << c.adapterClass;
    // The 100 Hz line (60 ln 10 + 138) from the top down to the frame's bottom.
    const int hundred = cint(276.155f * c.xs);
    // (Below the headings, above the labels, away from the curve.)
    for (int y = 5 * c.cellHeight; y < 20 * c.cellHeight; ++y)
      if (std::abs(y - cint(119 * c.ys)) > 3 && screen.pixel(hundred, y) != c.grid)
        ADD_FAILURE() << c.adapterClass << " the 100 Hz line at y " << y;
    EXPECT_EQ(screen.pixel(hundred + 1, bottom - 2), 0) << c.adapterClass;
    // The -25db grid line, solid or every fourth pixel, between the 1 kHz and 2 kHz lines.
    const int y = cint((28 * 8 + c.top + (c.dotted ? 2 : 0)) * c.ys);
    for (int x = cint(420 * c.xs); x < cint(450 * c.xs); ++x) {
      const bool lit = !c.dotted || x % 4 == 0;
      EXPECT_EQ(screen.pixel(x, y), lit ? c.grid : 0) << c.adapterClass << " x " << x;
    }
    // The points, scaled: the first and last level points and phase markers.
    for (const ResponsePoint* p : {&points.front(), &points.back()}) {
      const int x = cint(p->x * c.xs);
      EXPECT_EQ(screen.pixel(x, cint(p->levelY * c.ys)), c.white) << c.adapterClass << " " << x;
      EXPECT_EQ(screen.pixel(x, cint(p->phaseY * c.ys) - 2), c.yellow)
          << c.adapterClass << " " << x;
    }
    // Right of the last point the 0db row holds only the vertical grid, as the rows below it.
    const int after = cint(points.back().x * c.xs) + 3, row = cint(119 * c.ys);
    for (int x = after; x < cint(540 * c.xs); ++x)
      EXPECT_EQ(screen.pixel(x, row), screen.pixel(x, row + 3)) << c.adapterClass << " x " << x;
  }
}

TEST(DesignResponse, MissingFontIsReportedAndThePlotStillDrawn) {
  test_support::TempDir dir;
  GraphicsScreen screen;
  const platform::Status status =
      drawDesignResponse(twoWay("NN"), adapter::kCga, screen, dir.path().string());
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().find("cp865-8x8.psf.gz"), std::string::npos) << status.error();
  EXPECT_EQ(screen.pixel(0, 3), 1);  // the frame
  EXPECT_EQ(screen.pixel(16, cint(119 * 0.57f)), 1);
}

// The menu's "R" shows exactly the plot of the design, keeps the text page black, and a key
// brings back text mode and the menu as it was.
TEST(DesignResponse, MenuKeyShowsThePlotUntilAKey) {
  const DesignModel design = twoWay("NY");
  auto prepare = [&](Designer& d) {
    d.model = design;
    d.adapterClass = adapter::kHercules;
  };
  DesignerSession menu;
  EXPECT_FALSE(menu.run("", prepare));
  DesignerSession plot;
  EXPECT_FALSE(plot.run("r", prepare));
  ASSERT_TRUE(plot.screen_.graphics().active());
  EXPECT_TRUE(plot.screen_.graphics().pixels() == drawn(design, adapter::kHercules).pixels());
  for (const platform::Cell& cell : plot.page().cells())
    if (cell.character != ' ' || cell.attribute != 0) {
      ADD_FAILURE() << "the text page is not cleared black";
      break;
    }
  // The first key after the plot is the plot's: "E" ends the program only the second time.
  DesignerSession taken;
  EXPECT_FALSE(taken.run("re", prepare));
  DesignerSession ended;
  EXPECT_TRUE(ended.run("ree", prepare));
  DesignerSession returned;
  EXPECT_FALSE(returned.run("r ", prepare));
  EXPECT_FALSE(returned.screen_.graphics().active());
  EXPECT_TRUE(returned.page().cells() == menu.page().cells());
}

// The same design typed in and plotted interactively, and given on the command line to --plot,
// gives the same PNG bytes in every mode.
TEST(DesignResponse, ScriptedSessionAndPlotOptionGiveTheSamePng) {
  test_support::TempDir dir;
  for (const char* adapterName : {"vga", "cga", "hercules"}) {
    const std::string shown = (dir.path() / "shown.png").string();
    const std::string plotted = (dir.path() / "plotted.png").string();
    const test_support::ProgramRun session = test_support::runBuilt(
        "vantorex",
        {"--keys", "c2{Enter}{Enter}{Enter}y{Enter}1{Enter}3000{Enter}8{Enter}8{Enter}r",
         "--adapter", adapterName, "--dump-png", shown},
        {.directory = dir.path()});
    EXPECT_EQ(session.status, 0) << adapterName << session.err;
    const test_support::ProgramRun command = test_support::runBuilt(
        "vantorex",
        {"design", "--ways", "2", "--order", "1", "--frequency", "3000", "--impedance", "8,8",
         "--polarity", "NY", "--plot", plotted, "--adapter", adapterName},
        {.directory = dir.path()});
    EXPECT_EQ(command.status, 0) << adapterName << command.err;
    EXPECT_EQ(command.out, "") << "--plot alone prints no parts list";
    const std::string a = dir.read("shown.png"), b = dir.read("plotted.png");
    EXPECT_FALSE(a.empty()) << adapterName;
    EXPECT_TRUE(a == b) << adapterName;
  }
}

TEST(DesignResponse, BadPlotArguments) {
  test_support::TempDir dir;
  const std::vector<std::string> design = {"design",      "--ways", "2",           "--order", "1",
                                           "--frequency", "3000",   "--impedance", "8,8"};
  const std::string target = (dir.path() / "out.png").string();
  const struct {
    std::vector<std::string> extra;
    int status;
    std::string message;
  } cases[] = {
      {{"--plot", ""}, 2, "--plot"},
      {{"--adapter", "cga"}, 2, "vantorex design: --adapter: only with --plot\n"},
      {{"--plot", target, "--adapter", "tandy"}, 2, "unknown adapter tandy"},
      {{"--plot", (dir.path() / "no" / "out.png").string()}, 1, "vantorex design: --plot: "},
      {{"--plot", target, "--family", "xpc"},
       2,
       "--family: \"xpc\" is none of apc, lr, cpc and butterworth"},
      {{"--plot"}, 2, "--plot"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = design;
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const test_support::ProgramRun run =
        test_support::runBuilt("vantorex", arguments, {.directory = dir.path()});
    std::string shown;
    for (const std::string& a : c.extra) shown += "'" + a + "' ";
    EXPECT_EQ(run.status, c.status) << shown << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << shown << run.err;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_FALSE(std::filesystem::exists(target)) << shown;
  }
  // With --parts the parts list comes as well.
  std::vector<std::string> both = design;
  both.insert(both.end(), {"--plot", target, "--parts"});
  const test_support::ProgramRun run =
      test_support::runBuilt("vantorex", both, {.directory = dir.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("3000"), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace designer
