// The pictures of measured drivers: `zentra plot --frd/--zma` draws the summed response the
// response command prints, `plot --impedance` and `impedance --plot` the impedance the amplifier
// sees, each read back from the SVG through its labelled axes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/chart_reading.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

const fs::path kShare = fs::path(ZENTRA_SOURCE_DIR) / "share";

// Runs in `dir`, so relative names such as `-o m.svg` land in the caller's scratch folder. The
// existence check is an EXPECT and does not stop the run: a missing program is reported with its
// hint, then the caller's status check decides.
test_support::ProgramRun zentra(const fs::path& dir, const std::vector<std::string>& args) {
  EXPECT_TRUE(fs::exists(test_support::builtProgram("zentra"))) << "built with the zentra target";
  return test_support::runBuilt("zentra", args, {.directory = dir});
}

// `value` is in the unit of the column asked for: dB from the response command, ohms from the
// impedance command.
struct Row {
  double f, value;
};

// Column `column` (0 the index) of the CSV's data rows.
std::vector<Row> csvColumn(const std::string& text, std::size_t column) {
  std::vector<Row> rows;
  std::istringstream in(text);
  std::string line;
  // The header line is dropped, since std::stod throws on a cell that does not begin with a
  // number.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<double> fields;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(std::stod(cell));
    // The checked at() makes a row with too few cells throw instead of reading past its end.
    rows.push_back({fields.at(1), fields.at(column)});
  }
  return rows;
}

// Points are paired by index, so the curve must have been drawn on the same frequency grid as the
// CSV. The ASSERTs leave only this helper; the calling test goes on to its next check.
void expectCurve(const test_support::ChartReading& read, const std::string& name,
                 const std::vector<Row>& want, const std::string& what) {
  ASSERT_EQ(read.error, "") << what;
  ASSERT_TRUE(read.curves.count(name)) << what << ": no curve " << name;
  const auto& level = read.curves.at(name).level;
  ASSERT_EQ(level.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    // Frequencies are compared as logarithms because the tolerance is a distance along the chart's
    // axis, 0.002 of a unit. At 0.004 decades per unit, for example, that is 0.000008 decades,
    // about 0.002 % of the frequency.
    EXPECT_NEAR(std::log10(level[i].frequencyHz), std::log10(want[i].f),
                0.002 * read.decadesPerUnit)
        << what << " point " << i;
    // `dbPerUnit` scales the value axis for the ohms of an impedance chart too. The fixed 1e-4
    // keeps some slack where the axis scale makes the first term tiny.
    EXPECT_NEAR(level[i].value, want[i].value, 0.002 * read.dbPerUnit + 1e-4)
        << what << " point " << i;
  }
}

// Matches a whole text of the chart, not a part of one.
bool hasText(const test_support::ChartReading& read, const std::string& text) {
  return std::find(read.texts.begin(), read.texts.end(), text) != read.texts.end();
}

TEST(MeasuredPictures, ResponseWithMeasuredDrivers) {
  const test_support::TempDir temp;
  const std::string model = (kShare / "XFILES" / "TWOWAY.MOD").string();
  // Shared by both commands, so that picture and CSV get the same driver files and the same range.
  const std::vector<std::string> files = {
      "--frd",   "1=" + (kShare / "examples" / "woofer.frd").string(),
      "--zma",   "1=" + (kShare / "examples" / "woofer.zma").string(),
      "--range", "20",
      "20000"};
  // The overlay is the same model without the files, so the legend has to tell the two curves
  // apart by the "measured drivers" suffix.
  std::vector<std::string> plot = {"plot", model, "-o", "m.svg", "--overlay", model},
                           response = {"response", model, "--format", "csv"};
  plot.insert(plot.end(), files.begin(), files.end());
  response.insert(response.end(), files.begin(), files.end());
  const test_support::ProgramRun drawn = zentra(temp.path(), plot);
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  // Remarks on a measured file, such as a missing phase, can come with status 0, so the status
  // alone would not show them.
  EXPECT_EQ(drawn.err, "");
  const test_support::ProgramRun printed = zentra(temp.path(), response);
  ASSERT_EQ(printed.status, 0) << printed.err;
  const test_support::ChartReading read = test_support::readChart(temp.read("m.svg"));
  EXPECT_EQ(read.legend, (std::vector<std::string>{"TWOWAY.MOD, measured drivers", "TWOWAY.MOD"}));
  // Column 2 is the level, after index and frequency. Only the measured curve is compared; the
  // overlay is checked by its legend entry.
  expectCurve(read, "TWOWAY.MOD, measured drivers", csvColumn(printed.out, 2), "measured");
}

// Both ways to the impedance picture draw the |Z| the impedance command prints, titled with
// what is driven and its summary figures below.
TEST(MeasuredPictures, ImpedanceCurve) {
  const test_support::TempDir temp;
  const std::string model = (kShare / "XFILES" / "TWOWAY.MOD").string();
  const std::vector<std::string> files = {
      "--zma",        "1=" + (kShare / "examples" / "woofer.zma").string(),
      "--zma",        "2=" + (kShare / "examples" / "tweeter.zma").string(),
      "--resolution", "high"};
  std::vector<std::string> plot = {"plot", model, "-o", "p.svg", "--impedance"},
                           table = {"impedance", model, "--plot", "i.svg"},
                           csv = {"impedance", model, "--format", "csv"};
  // Goes through pointers so that the three argument lists themselves grow.
  for (auto* args : {&plot, &table, &csv}) args->insert(args->end(), files.begin(), files.end());
  const test_support::ProgramRun p = zentra(temp.path(), plot), t = zentra(temp.path(), table),
                                 c = zentra(temp.path(), csv);
  ASSERT_EQ(p.status, 0) << p.err;
  ASSERT_EQ(t.status, 0) << t.err;
  ASSERT_EQ(c.status, 0) << c.err;
  // The summary line without its subject, as the table's last line has it.
  const std::string last = t.out.substr(t.out.rfind('\n', t.out.size() - 2) + 1);
  const std::string prefix = "system (all networks in parallel): ";
  ASSERT_TRUE(last.starts_with(prefix)) << last;
  // The final 1 takes off the newline that ends the line: with the 35-character prefix, a last
  // line of 60 characters leaves 24.
  const std::string figures = last.substr(prefix.size(), last.size() - prefix.size() - 1);
  // Each network takes two columns, |Z| and degrees, after index and frequency: Z1 is 2, Z2 is 4
  // and the system 6.
  const std::vector<Row> z = csvColumn(c.out, 6);  // Z: after Z1 and Z2
  for (const char* file : {"p.svg", "i.svg"}) {
    const test_support::ChartReading read = test_support::readChart(temp.read(file));
    expectCurve(read, "TWOWAY.MOD", z, file);
    for (const std::string& text :
         {std::string("TWOWAY.MOD, impedance of the system (all networks in parallel)"), figures,
          std::string("Impedance (ohms)")})
      EXPECT_TRUE(hasText(read, text)) << file << ": " << text;
  }
}

// Bad combinations of options end with status 2, a message naming the option and nothing on
// standard output. W.FRD is never written here, so its case also shows that the picture's format
// is refused before the missing file is reported.
TEST(MeasuredPictures, Refusals) {
  const test_support::TempDir temp;
  const std::string model = (kShare / "XFILES" / "TWOWAY.MOD").string();
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"plot", model, "-o", "x.png", "--impedance"}, "add --style report"},
      {{"plot", model, "-o", "x.png", "--frd", "1=W.FRD"}, "add --style report"},
      {{"impedance", model, "--plot", "-"}, "--plot: standard output has the curve"},
      {{"impedance", model, "--plot", "x.png", "--size", "10x10"}, "--size"},
  };
  for (const Case& c : cases) {
    const test_support::ProgramRun r = zentra(temp.path(), c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // Checked once after the loop, as every case that names a picture file uses x.png.
  EXPECT_FALSE(fs::exists(temp.path() / "x.png"));
}

}  // namespace
}  // namespace modeler
