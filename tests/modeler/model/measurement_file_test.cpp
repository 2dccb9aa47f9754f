/*
 * Feeds short texts in the FRD and ZMA layouts to readFrdText and readZmaText and compares the
 * outcome with tables. Accepted texts go through expectPoints, which checks the phase flag, then
 * the number of points, then each point. Refused texts must give the exact message, with the file
 * name and, where one line is to blame, its number. The readers take the text and a name as
 * arguments, so the tests need no file on disk.
 */
#include "modeler/model/measurement_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace modeler {
namespace {

// One text that must be read, with the points it must give. Where hasPhase is false the phases are
// still compared, and the case without a phase column expects 0 for them.
struct Accepted {
  const char* what;
  std::string text;
  bool hasPhase;
  std::vector<MeasuredPoint> points;
};

// The ASSERT lines leave this helper but not the calling test, so a caller that goes on to use the
// value has to check read.ok() again.
void expectPoints(const Accepted& c, const platform::Result<MeasuredCurve>& read) {
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value().hasPhase, c.hasPhase);
  // Stops on a different count, since the loop below indexes both lists by the expected size.
  ASSERT_EQ(read.value().points.size(), c.points.size());
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    // Compared without tolerance: the text 2.5E+01 has to give the same value as the literal 25.
    EXPECT_EQ(read.value().points[i].frequencyHz, c.points[i].frequencyHz) << "point " << i;
    EXPECT_EQ(read.value().points[i].value, c.points[i].value) << "point " << i;
    EXPECT_EQ(read.value().points[i].phaseDegrees, c.points[i].phaseDegrees) << "point " << i;
  }
}

TEST(MeasurementFile, FrdFilesAsToolsWriteThem) {
  // The byte-order mark stands in a literal of its own because a hex escape takes in the hex
  // digits that follow it; joined up, \xBF would swallow the 20.
  const Accepted cases[] = {
      {"blanks", "20 85.5 -12\n100 90 3.5\n", true, {{20, 85.5, -12}, {100, 90, 3.5}}},
      {"tabs and CR LF",
       "20\t85.5\t-12\r\n100\t90\t3.5\r\n",
       true,
       {{20, 85.5, -12}, {100, 90, 3.5}}},
      {"commas and semicolons, blanks beside them",
       "20, 85.5, -12\n100;90 ; 3.5\n",
       true,
       {{20, 85.5, -12}, {100, 90, 3.5}}},
      {"comment and header lines of every kind",
       "* made by a tool\n# another\n; and another\n' and one more\nFreq(Hz) SPL(dB) Phase\n"
       "Hz dB deg\n-----\n\n   \n20 85 0\n* between points\n40 86 -5\n",
       true,
       {{20, 85, 0}, {40, 86, -5}}},
      {"no phase column", "20 85\n40 86\n", false, {{20, 85, 0}, {40, 86, 0}}},
      {"number forms: exponents, signs, points",
       "1e1 +85 -.5\n2.5E+01 .5 +0.25\n25.5 -3. 180\n",
       true,
       {{10, 85, -0.5}, {25, 0.5, 0.25}, {25.5, -3, 180}}},
      {"a lone CR between lines, a byte-order mark, no final line end",
       "\xEF\xBB\xBF"
       "20 85 1\r40 86 2",
       true,
       {{20, 85, 1}, {40, 86, 2}}},
      {"one point", "1000 90 0\n", true, {{1000, 90, 0}}},
      {"phase beyond a turn kept as written",
       "20 85 -720.5\n40 85 900\n",
       true,
       {{20, 85, -720.5}, {40, 85, 900}}},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.what);
    const auto read = readFrdText(c.text, "woofer.frd");
    expectPoints(c, read);
    if (read.ok()) {
      EXPECT_EQ(read.value().fileName, "woofer.frd");
    }
  }
}

TEST(MeasurementFile, ZmaFilesAsToolsWriteThem) {
  const Accepted cases[] = {
      {"three columns",
       "* impedance\n10 6.5 12\n30 40.2 -60\n",
       true,
       {{10, 6.5, 12}, {30, 40.2, -60}}},
      {"semicolons", "10;6.5;12\r\n30;40.2;-60\r\n", true, {{10, 6.5, 12}, {30, 40.2, -60}}},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.what);
    expectPoints(c, readZmaText(c.text, "woofer.zma"));
  }
}

TEST(MeasurementFile, RefusalsNameTheFileAndLine) {
  struct Refused {
    // Picks the reader: true for readZmaText, whose messages speak of ohms, false for readFrdText,
    // whose messages speak of level.
    bool impedance;
    std::string text;
    const char* message;
  };
  const Refused cases[] = {
      {false, "", "W.FRD: holds no points (lines of frequency, level and phase)"},
      {false, "* only comments\nFreq SPL\n",
       "W.FRD: holds no points (lines of frequency, level and phase)"},
      {true, "\n\n", "W.FRD: holds no points (lines of frequency, ohms and phase)"},
      {false, "* x\n20 85 0\n20 86 0\n",
       "W.FRD:3: frequency 20 Hz does not rise above 20 Hz of line 2"},
      {false, "40 85 0\n* x\n30 86 0\n",
       "W.FRD:3: frequency 30 Hz does not rise above 40 Hz of line 1"},
      {false, "0 85 0\n", "W.FRD:1: frequency 0 Hz is not above 0"},
      {false, "-20 85 0\n", "W.FRD:1: frequency -20 Hz is not above 0"},
      {false, "20\n", "W.FRD:1: a frequency without its level"},
      {true, "20\n", "W.FRD:1: a frequency without its ohms"},
      {false, "20 85 0 1\n",
       "W.FRD:1: 4 values where frequency, level and phase belong (a decimal comma?)"},
      {false, "20,5;85,2;-3,0\n",
       "W.FRD:1: 6 values where frequency, level and phase belong (a decimal comma?)"},
      {false, "20 85 0\n40 86\n", "W.FRD:2: 2 values where the lines before have 3"},
      {false, "20 85\n40 86 0\n", "W.FRD:2: 3 values where the lines before have 2"},
      {false, "20 85 x\n", "W.FRD:1: \"x\" is no number"},
      {false, "20 85dB 0\n", "W.FRD:1: \"85dB\" is no number"},
      {false, "20 nan 0\n", "W.FRD:1: \"nan\" is no number"},
      {false, "20 inf 0\n", "W.FRD:1: \"inf\" is no number"},
      {false, "20 ++85 0\n", "W.FRD:1: \"++85\" is no number"},
      {false, "20 0x10 0\n", "W.FRD:1: \"0x10\" is no number"},
      {false, "1.2.3 85 0\n", "W.FRD:1: \"1.2.3\" is no number"},
      {false, "20 1e999 0\n", "W.FRD:1: \"1e999\" is out of range"},
      {false, "20 85 \x01\n", "W.FRD:1: \"\\x01\" is no number"},
      {true, "10 6.5\n", "W.FRD:1: no phase: an impedance file needs frequency, ohms and phase"},
      {true, "10 0 0\n", "W.FRD:1: impedance 0 ohms is not above 0"},
      {true, "10 6 0\n20 -6 0\n", "W.FRD:2: impedance -6 ohms is not above 0"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = c.impedance ? readZmaText(c.text, "W.FRD") : readFrdText(c.text, "W.FRD");
    // Ends the test at the first text that is wrongly accepted, because error() is read next.
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), c.message);
  }
  // A name with a line feed in it is shown on one line.
  const auto odd = readFrdText("", "a\nb.frd");
  ASSERT_FALSE(odd.ok());
  EXPECT_EQ(odd.error().find('\n'), std::string::npos) << odd.error();
}

}  // namespace
}  // namespace modeler
