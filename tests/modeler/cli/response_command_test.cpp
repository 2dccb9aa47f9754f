/*
 * Checks the speaker response listing at three levels: through `runResponse` with string streams,
 * through `writeResponse` with hand-made points, and through the built program as a user would
 * start it. Models are written to a temporary directory, or taken from the shipped samples, and
 * the text that comes back is cut into lines and fields for comparison. The direct calls pass a
 * fixed date, so header lines can be compared whole, while the program run can have just the
 * date's shape checked. Refusals are tested through the program, since exit status and error text
 * belong to it.
 */
#include "modeler/cli/response_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "modeler/model/model_file.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace modeler {
namespace {

namespace fs = std::filesystem;

// A final newline adds no empty line, so "a\nb\n" gives two entries and line counts can be
// compared directly. For the same reason, a missing last newline goes unnoticed here.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Two separators in a row give an empty field between them, so a doubled space raises the field
// count and fails the size checks. A separator at the very end adds no field.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  return fields;
}

// "-12.3400": an optional minus, digits, '.', exactly `decimals` digits.
bool isFixed(const std::string& text, std::size_t decimals) {
  // For "-12.3400" the digits start at 1, the point is at 3, and 8 - 3 - 1 leaves 4 decimals. A
  // point standing at `start` means no digit precedes it, so ".5" and "-.5" are rejected.
  const std::size_t start = text.starts_with('-') ? 1 : 0;
  const std::size_t point = text.find('.');
  if (point == std::string::npos || point == start || text.size() - point - 1 != decimals)
    return false;
  // Just the first point is skipped, so a second one fails the digit test. The cast matters
  // because `isdigit` is undefined for negative `char` values.
  for (std::size_t i = start; i < text.size(); ++i)
    if (i != point && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// A flat 88 dB driver with inverted polarity: 88 dB and 180 degrees on every line, so that the
// level and the phase columns show their units.
fs::path writeFlatModel(const test_support::TempDir& temp) {
  SpeakerModel model;
  clearModel(model);
  model.driverCount = 1;
  model.drivers[1].sensitivityDb = 88;
  model.drivers[1].polarity = "Y";
  model.description = "flat";
  auto text = modelFileText(model);
  // A fatal ASSERT cannot be used in a function that returns a value, hence EXPECT in this helper.
  EXPECT_TRUE(text.ok());
  temp.write("FLAT.MOD", text.value());
  return temp.path() / "FLAT.MOD";
}

struct Output {
  int status;
  std::string out, err;
};

Output run(const ResponseRequest& request) {
  std::ostringstream out, err;
  const int status = runResponse(request, "2026-01-02", platform::hostFiles(), out, err);
  return {status, out.str(), err.str()};
}

TEST(ResponseCommand, TableForReading) {
  const test_support::TempDir temp;
  ResponseRequest request;
  request.modelFile = writeFlatModel(temp).string();
  const Output o = run(request);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> lines = linesOf(o.out);
  // One header and 24 points. The points lie half an octave apart: 23 steps multiply 16.29 by
  // 2^11.5, about 2896, which gives the last line's frequency near 47 186 Hz.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "    k  frequency Hz  level dB  phase deg");
  EXPECT_EQ(lines[1], "    1         16.29     88.00      180.0");
  EXPECT_EQ(lines[24], "   24      47185.95     88.00      180.0");
}

TEST(ResponseCommand, CsvWithAHeaderLine) {
  const test_support::TempDir temp;
  ResponseRequest request;
  request.modelFile = writeFlatModel(temp).string();
  request.format = ResponseFormat::kCsv;
  request.resolution = Resolution::kMed;
  const Output o = run(request);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> lines = linesOf(o.out);
  ASSERT_EQ(lines.size(), 49u);
  EXPECT_EQ(lines[0], "index,frequency_hz,level_db,phase_deg");
  // Starting at 1 skips the header, and it also makes the line number equal to the index expected
  // in the first column.
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> fields = split(lines[k], ',');
    ASSERT_EQ(fields.size(), 4u) << lines[k];
    EXPECT_EQ(fields[0], std::to_string(k)) << lines[k];
    EXPECT_NEAR(std::stod(fields[2]), 88, 1e-4) << lines[k];
    EXPECT_NEAR(std::stod(fields[3]), 180, 1e-3) << lines[k];
  }
  // The finer resolution doubles the points to 48 and starts lower than the default table, at
  // 13.6997 Hz instead of 16.29 Hz.
  EXPECT_EQ(lines[1], "1,13.6997,88.0000,180.000");
}

// FRD: comment lines first, then three numbers with single spaces and '.' decimals, strictly
// rising frequencies; for the sample two-way model over a narrowed range too.
TEST(ResponseCommand, FrdCommentsThenRisingFrequencies) {
  const test_support::TempDir temp;
  ResponseRequest request;
  request.modelFile = std::string(ZENTRA_SOURCE_DIR) + "/share/XFILES/TWOWAY.MOD";
  request.format = ResponseFormat::kFrd;
  request.resolution = Resolution::kHigh;
  request.hasRange = true;
  request.typedLow = 100;
  request.typedHigh = 20000;
  const Output o = run(request);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> lines = linesOf(o.out);
  // Guards the five fixed header lines read below; data begins at index 5.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "* zentra " ZENTRA_VERSION " response");
  EXPECT_EQ(lines[1], "* model: " + request.modelFile);
  EXPECT_EQ(lines[2], "* date: 2026-01-02");
  EXPECT_EQ(lines[3], "* resolution: HIGH, range 100 to 20000 Hz");
  EXPECT_EQ(lines[4], "* columns: frequency (Hz), level (dB), phase (degrees)");
  // Starting from zero makes the first frequency prove itself positive, and the strict comparison
  // then rejects repeated values as well as falling ones.
  double last = 0;
  int count = 0;
  for (std::size_t i = 5; i < lines.size(); ++i) {
    const std::vector<std::string> fields = split(lines[i], ' ');
    ASSERT_EQ(fields.size(), 3u) << lines[i];
    EXPECT_TRUE(isFixed(fields[0], 4) && !fields[0].starts_with('-')) << lines[i];
    EXPECT_TRUE(isFixed(fields[1], 4)) << lines[i];
    EXPECT_TRUE(isFixed(fields[2], 3)) << lines[i];
    // `stod` stops at the first space, so the whole line yields its frequency.
    const double f = std::stod(lines[i]);
    EXPECT_GT(f, last) << lines[i];
    last = f;
    ++count;
  }
  EXPECT_EQ(count, 62);  // 100 Hz to 20 kHz: 7.64 octaves of 8 points
  // log2(200) is 7.64, or 61.1 steps of an eighth of an octave, so the top limit falls between
  // steps; the last point has to reach it and not stop short.
  EXPECT_GE(last, 20000);
}

TEST(WriteResponse, FrdLeavesOutAFrequencyThatDoesNotRise) {
  // The second frequency is above 100 as a float but prints as 100.0000, so it has to go, as does
  // 150 after 200. The last point is kept, and its tiny negative level and phase must print as
  // 0.0000 and 0.000, without a minus sign.
  const std::vector<ResponsePoint> points = {{1, 100, 80, 10},
                                             {2, 100.00001f, 81, 11},
                                             {3, 200, 82, 12},
                                             {4, 150, 83, 13},
                                             {5, 400, -0.00001f, -0.0001f}};
  std::ostringstream out;
  writeResponse(points, ResponseFormat::kFrd, {"M.MOD", "today", ModelerSettings{}}, out);
  std::vector<std::string> data;
  for (const std::string& line : linesOf(out.str()))
    if (line[0] != '*') data.push_back(line);
  const std::vector<std::string> want = {"100.0000 80.0000 10.000", "200.0000 82.0000 12.000",
                                         "400.0000 0.0000 0.000"};
  EXPECT_EQ(data, want);
}

// The working directory is the temporary one, so models can be given by bare name and the error
// messages compared with that same name.
test_support::ProgramRun runZentra(const fs::path& dir, const std::vector<std::string>& args) {
  EXPECT_TRUE(fs::exists(test_support::builtProgram("zentra"))) << "built with the zentra target";
  return test_support::runBuilt("zentra", args, {.directory = dir});
}

// The program: bad options and unreadable models end with one line naming the option or the
// file, nothing on standard output, and a non-zero status (2 for the command line).
TEST(ResponseCommand, RefusalsFromTheProgram) {
  const test_support::TempDir temp;
  writeFlatModel(temp);
  // The seventh item, counting 1, 0, 0, N, 89, 0, is "abc", which is the item number the message
  // must give.
  temp.write("BAD.MOD", " 1 \r\n 0 \r\n 0 \r\nN\r\n 89            0             abc \r\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // the whole line, or a part of it when `whole` is false
    bool whole;
  } cases[] = {
      {{"--range", "10", "100"},
       2,
       "zentra: --range: the low limit must be at least 11 Hz, not 10\n",
       true},
      {{"--range", "20", "40001"},
       2,
       "zentra: --range: the high limit must be at most 40000 Hz, not 40001\n",
       true},
      {{"--range", "300", "200"},
       2,
       "zentra: --range: the high limit 200 must be above the low limit 300\n",
       true},
      {{"--range", "20"}, 2, "--range", false},
      {{"--range", "abc", "100"}, 2, "--range", false},
      {{"--resolution", "ultra"}, 2, "--resolution", false},
      {{"--format", "xls"}, 2, "--format", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"response", "FLAT.MOD"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test_support::ProgramRun r = runZentra(temp.path(), args);
    // Reads two arguments, so a case added to the table needs at least two.
    const std::string name = c.args[0] + " " + c.args[1];
    EXPECT_EQ(r.status, c.status) << name;
    EXPECT_EQ(r.out, "") << name;
    if (c.whole) {
      EXPECT_EQ(r.err, c.err) << name;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << name << ": " << r.err;
      // The first newline must be the last character, which proves the message is a single line.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << name << ": " << r.err;
    }
  }
  const test_support::ProgramRun missing = runZentra(temp.path(), {"response", "NONE.MOD"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "zentra: NONE.MOD: cannot open (No such file or directory)\n");
  const test_support::ProgramRun bad = runZentra(temp.path(), {"response", "BAD.MOD"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "zentra: BAD.MOD: item 7: expected a number, found \"abc\"\n");
  EXPECT_EQ(runZentra(temp.path(), {"response"}).status, 2);

  const test_support::ProgramRun good =
      runZentra(temp.path(), {"response", "FLAT.MOD", "--format", "frd", "--resolution", "high"});
  EXPECT_EQ(good.status, 0) << good.err;
  const std::vector<std::string> lines = linesOf(good.out);
  ASSERT_GE(lines.size(), 3u);
  // "* date: " is 8 characters long; the `min` keeps `substr` from throwing on a shorter line.
  const std::string date = lines[2].substr(std::min<std::size_t>(lines[2].size(), 8));
  // The size is tested before the indexing. Joining the parts as "2026.0102" lets `isFixed` check
  // the digits of year, month and day in one call.
  EXPECT_TRUE(lines[2].starts_with("* date: ") && date.size() == 10 && date[4] == '-' &&
              date[7] == '-' &&
              isFixed(date.substr(0, 4) + "." + date.substr(5, 2) + date.substr(8, 2), 4))
      << lines[2];
  EXPECT_EQ(lines.size(), 5u + 95u);
}

}  // namespace
}  // namespace modeler
