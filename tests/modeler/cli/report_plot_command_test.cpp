/*
 * Checks the report-style pictures of the plot command by running the built program and reading
 * its files back. For SVG, readChart turns the drawing into texts, a legend and curves in Hz and
 * dB, and engineCurve computes the same curves directly from the sample models, so the two can be
 * compared point by point. PDF and PNG are checked by their headers and sizes, and with outside
 * tools where these are installed. The last test covers options and files that the command must
 * refuse.
 */
#include "modeler/cli/report_plot_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "modeler/engine/response_curve.h"
#include "modeler/model/model_file.h"
#include "tests/support/chart_reading.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

// An absolute or build-given path to the samples, so the tests can run the program in an empty
// folder and still name a model.
const fs::path kSamples = fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES";

test_support::ProgramRun runZentra(const fs::path& dir, const std::vector<std::string>& args) {
  EXPECT_TRUE(fs::exists(test_support::builtProgram("zentra"))) << "built with the zentra target";
  return test_support::runBuilt("zentra", args, {.directory = dir});
}

// "command -v" is the shell's own lookup and exits with 0 when the tool is found. The name goes
// into the command line unquoted, so it has to be a plain word, as in the calls below.
bool haveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The shell's answer and output of `command`, run in `dir`.
int shell(const fs::path& dir, const std::string& command) {
  // The quotes keep a path with spaces together, and && stops the command from running in another
  // folder when cd fails. The result is that of std::system, where 0 means success.
  return std::system(("cd '" + dir.string() + "' && " + command).c_str());
}

struct EnginePoint {
  double frequencyHz, levelDb;
};

// The engine's own points for a sample model, straight from the curve walk.
std::vector<EnginePoint> engineCurve(const std::string& sample, const ModelerSettings& settings) {
  SpeakerModel model;
  clearModel(model);
  // The model is cleared first and then filled from the sample; a load that fails is reported, but
  // the walk still runs.
  EXPECT_TRUE(loadModelFile(model, (kSamples / sample).string(), "XFILES\\" + sample,
                            platform::hostFiles()));
  std::vector<EnginePoint> points;
  // The walk hands over a magnitude, which becomes decibels here: 1 gives 0 dB and 10 gives 20 dB.
  // Points are kept in the order of the calls, which the test relies on when it pairs them with
  // the drawn ones by index.
  computeResponseCurve(model, settings, [&](int, float f, float m, float) {
    points.push_back({f, 20 * std::log10(static_cast<double>(m))});
  });
  return points;
}

// The SVG parses, names the model and its axes, and each curve's points read back through the
// labelled axes are the engine's, within the drawing's resolution.
TEST(ReportPlotCommand, SvgCurvesSitWhereTheEnginePutsThem) {
  const test_support::TempDir temp;
  ModelerSettings high;
  high.resolution = Resolution::kHigh;
  ModelerSettings narrow;
  // As a float this is the next value above 100, about 100.0000076. It stands beside "--range 100
  // 5000" in the cases below, and these settings have to give the same points as the command does.
  narrow.lowLimitHz = 100.00001f;
  narrow.highLimitHz = 5000;
  const struct {
    const char* name;
    std::vector<std::string> args;  // after "plot MODEL -o x.svg"
    // The engine settings that correspond to the case's options; a case that changes one must
    // change the other.
    ModelerSettings settings;
  } cases[] = {
      {"low", {}, ModelerSettings{}},
      {"high", {"--resolution", "high"}, high},
      {"narrow range, small", {"--range", "100", "5000", "--size", "400x300"}, narrow},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"plot",      (kSamples / "TWOWAY.MOD").string(),
                                     "-o",        "x.svg",
                                     "--overlay", (kSamples / "THREEWAY.MOD").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test_support::ProgramRun run = runZentra(temp.path(), args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.out + run.err, "") << c.name;
    const std::string svg = temp.read("x.svg");
    // The XML check is an extra: without xmllint the test still reads the chart itself.
    if (haveTool("xmllint")) {
      EXPECT_EQ(shell(temp.path(), "xmllint --noout x.svg"), 0) << c.name;
    }

    const test_support::ChartReading read = test_support::readChart(svg);
    // Everything below uses what was read, so an unreadable chart ends the test here.
    ASSERT_EQ(read.error, "") << c.name;
    // Each entry must equal a whole text of the drawing; a label that merely contains it does not
    // count.
    for (const char* text :
         {"TWOWAY.MOD", "Two-way bookshelf with a 2nd order crossover at 2000 Hz", "Frequency (Hz)",
          "Level (dB)", "Phase (degrees)", "1k", "-180", "90", "180"})
      EXPECT_NE(std::find(read.texts.begin(), read.texts.end(), text), read.texts.end())
          << c.name << ": " << text;
    // The legend follows the order of the command line: the model first, then the overlay.
    EXPECT_EQ(read.legend, (std::vector<std::string>{"TWOWAY.MOD", "THREEWAY.MOD"})) << c.name;
    for (const std::string sample : {"TWOWAY.MOD", "THREEWAY.MOD"}) {
      const std::vector<EnginePoint> engine = engineCurve(sample, c.settings);
      // at() throws when the chart has no curve of that name. The sizes must agree before the
      // loop, which uses one index for both lists.
      const auto& level = read.curves.at(sample).level;
      // The samples' curves stay within the level window: every point is drawn.
      ASSERT_EQ(level.size(), engine.size()) << c.name << " " << sample;
      // Two empty curves would have equal sizes, and the loop would then check nothing.
      EXPECT_FALSE(engine.empty());
      for (std::size_t i = 0; i < engine.size(); ++i) {
        // The frequency axis is logarithmic, so the distance is taken in decades. The tolerance is
        // 0.002 of a drawing unit turned into the axis's own measure: at 0.01 decades per unit it
        // would be 0.00002 decades.
        EXPECT_NEAR(std::log10(level[i].frequencyHz), std::log10(engine[i].frequencyHz),
                    0.002 * read.decadesPerUnit)
            << c.name << " " << sample << " point " << i;
        // The same 0.002 of a drawing unit, here turned into decibels.
        EXPECT_NEAR(level[i].value, engine[i].levelDb, 0.002 * read.dbPerUnit)
            << c.name << " " << sample << " point " << i;
      }
    }
  }
}

// The PDF is a page of the asked size whose text holds the title, the axis titles and the scale
// labels; a report-style PNG has the asked size in pixels; "-" writes to standard output.
TEST(ReportPlotCommand, PdfPngAndStandardOutput) {
  const test_support::TempDir temp;
  const std::string model = (kSamples / "TWOWAY.MOD").string();
  ASSERT_EQ(runZentra(temp.path(), {"plot", model, "-o", "x.pdf", "--size", "640x400"}).status, 0);
  EXPECT_EQ(temp.read("x.pdf").substr(0, 5), "%PDF-");
  // Both tools are optional; without them only the exit status and the first five bytes of the PDF
  // are checked.
  if (haveTool("pdfinfo") && haveTool("pdftotext")) {
    ASSERT_EQ(shell(temp.path(), "pdfinfo x.pdf > info.txt && pdftotext x.pdf words.txt"), 0);
    // One unit of --size is one point on the PDF page, so 640x400 gives a page of 640 by 400
    // points.
    EXPECT_NE(temp.read("info.txt").find("640 x 400 pts"), std::string::npos);
    const std::string words = temp.read("words.txt");
    for (const char* text : {"TWOWAY.MOD", "Frequency (Hz)", "Level (dB)", "Phase (degrees)", "100",
                             "1k", "10k", "-90"})
      EXPECT_NE(words.find(text), std::string::npos) << text << " in " << words;
  }

  ASSERT_EQ(runZentra(temp.path(),
                      {"plot", model, "-o", "x.png", "--style", "report", "--size", "300x200"})
                .status,
            0);
  const std::string png = temp.read("x.png");
  // The size lies in bytes 16 to 23, after the 8-byte signature and the length and type of the
  // first chunk, 4 bytes each. A shorter file has to stop the test before these are taken.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // Width and height are four bytes each, highest first: 0x012C is 256 + 44 = 300 and 0xC8 is 200.
  // The length 8 is given because the text begins with zero bytes.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x2c\0\0\0\xc8", 8));  // 300 x 200

  // "-" has no file ending to take the format from, so --format names it.
  const test_support::ProgramRun out =
      runZentra(temp.path(), {"plot", model, "-o", "-", "--format", "svg"});
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out.substr(0, 5), "<?xml");
  EXPECT_EQ(test_support::readChart(out.out).error, "");
  EXPECT_FALSE(fs::exists(temp.path() / "-"));
}

// Bad picture options are usage mistakes: one line naming the option, status 2, nothing written.
TEST(ReportPlotCommand, RefusesBadPictureOptions) {
  const test_support::TempDir temp;
  // The model stays in the source tree, which leaves the working folder empty; that is what lets
  // the loop check that nothing at all was written.
  const std::string model = (kSamples / "TWOWAY.MOD").string();
  // The sizes are zero, too large, incomplete, overlong, negative or no numbers. The x.png case
  // gives no --style, so a PNG is screen style by default and takes no --size, while SVG and PDF
  // refuse the screen style.
  const struct {
    std::vector<std::string> args;  // after "plot MODEL"
    std::string err;
  } cases[] = {
      {{"-o", "x.svg", "--size", "0x0"}, "--size"},
      {{"-o", "x.svg", "--size", "20000x480"}, "--size"},
      {{"-o", "x.svg", "--size", "720"}, "--size"},
      {{"-o", "x.svg", "--size", "720x480x1"}, "--size"},
      {{"-o", "x.svg", "--size", "-1x-1"}, "--size"},
      {{"-o", "x.svg", "--size", "axb"}, "--size"},
      {{"-o", "x.png", "--size", "720x480"}, "zentra: --size: a screen-style PNG"},
      {{"-o", "x.svg", "--style", "fancy"}, "--style"},
      {{"-o", "x.svg", "--style", "screen"}, "zentra: --style: SVG and PDF"},
      {{"-o", "x.pdf", "--style", "screen"}, "zentra: --style: SVG and PDF"},
      {{"-o", "x.svg", "--format", "gif"}, "--format"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"plot", model};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test_support::ProgramRun r = runZentra(temp.path(), args);
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << name << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << name << ": " << r.err;
    EXPECT_TRUE(fs::is_empty(temp.path())) << name;
  }
  // A model or an output that fails is the job's failure.
  EXPECT_EQ(runZentra(temp.path(), {"plot", "NONE.MOD", "-o", "x.svg"}).status, 1);
  // The folder "no" is not there, so the options are good and only the writing fails: status 1
  // instead of 2, and the message names the file.
  const test_support::ProgramRun noDir = runZentra(temp.path(), {"plot", model, "-o", "no/x.pdf"});
  EXPECT_EQ(noDir.status, 1);
  EXPECT_NE(noDir.err.find("zentra: no/x.pdf"), std::string::npos) << noDir.err;
}

}  // namespace
}  // namespace modeler
