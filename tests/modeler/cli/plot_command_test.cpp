/*
 * Checks the plot command mostly by running the built zentra program in a temporary workspace, and
 * for dates and fonts by calling parsePlotDate and runPlot in the test itself. writeModels fills
 * the workspace first, and runZentra then starts the program there, so relative file names in the
 * arguments and in the key scripts mean the same files. Pictures are compared as whole files,
 * which makes everything drawn in them, the date included, part of the comparison. Refusals are
 * judged by exit status, by the single line on standard error and by the absence of a picture.
 */
#include "modeler/cli/plot_command.h"

#include <gtest/gtest.h>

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

// Models in XFILES of a workspace: A a flat driver, B a two-way with a second-order high pass.
void writeModels(const test_support::TempDir& temp) {
  // Drivers are filled in from index 1, and driverCount says how many of them are set.
  fs::create_directories(temp.path() / "XFILES");
  SpeakerModel a;
  clearModel(a);
  a.driverCount = 1;
  a.drivers[1].sensitivityDb = 89.7f;
  a.drivers[1].polarity = "N";
  a.drivers[1].lowCornerHz = 50;
  a.drivers[1].lowDamping = 0.5f;
  a.description = "flat";
  // B starts as a copy of A, so its first driver keeps the 89.7 dB sensitivity and the 50 Hz low
  // corner; only what differs is set below.
  SpeakerModel b = a;
  b.driverCount = 2;
  b.drivers[1].highCornerHz = 3000;
  b.drivers[1].highDamping = 0.7f;
  b.drivers[1].highRolloffOrder = 2;
  b.drivers[2].sensitivityDb = 92;
  b.drivers[2].polarity = "Y";
  b.drivers[2].crossoverChoice = 6;  // 2nd HP
  b.drivers[2].components = {8, 0.0005f, 0.000008f, -1};
  b.description = "two-way";
  for (auto [name, model] : {std::pair{"A.MOD", &a}, std::pair{"B.MOD", &b}}) {
    auto text = modelFileText(*model);
    // ASSERT leaves only this helper, not the test that called it, so a test goes on after a
    // failure here and its later checks fail too.
    ASSERT_TRUE(text.ok()) << name;
    temp.write(std::string("XFILES/") + name, text.value());
  }
}

test_support::ProgramRun runZentra(const fs::path& dir, const std::vector<std::string>& args) {
  // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(fs::exists(test_support::builtProgram("zentra"))) << "built with the zentra target";
  return test_support::runBuilt("zentra", args, {.directory = dir});
}

// `zentra plot` writes the very screen of the menu's "R" in a scripted session: the same PNG,
// byte for byte, in each mode and with each option the plot reads. Scripted sessions start on
// 01-01-1980.
TEST(PlotCommand, SameBytesAsTheInteractivePlot) {
  const test_support::TempDir temp;
  writeModels(temp);
  struct Case {
    const char* name;
    // The script and the arguments of a case must choose the same models. In the list the file
    // cursor starts on A, and {Right} moves it to B. The overlay case plots B first and then goes
    // back with {Left} to plot A, which on the command line is A as the model with B as the
    // overlay.
    std::string keys;
    std::vector<std::string> args;  // after "plot"
    std::string adapter;
  } cases[] = {
      {"vga", "l{Enter}r", {"XFILES/A.MOD"}, "vga"},
      {"ega, two-way", "l{Right}{Enter}r", {"XFILES/B.MOD"}, "ega"},
      {"cga", "l{Right}{Enter}r", {"XFILES/B.MOD"}, "cga"},
      {"hercules", "l{Right}{Enter}r", {"XFILES/B.MOD"}, "hercules"},
      {"interp, high",
       "oirr{Esc}l{Right}{Enter}r",
       {"XFILES/B.MOD", "--interp", "--resolution", "high"},
       "vga"},
      {"range",
       "of{A-c}100{Enter}{A-c}20000{Enter}{Esc}l{Right}{Enter}r",
       {"XFILES/B.MOD", "--range", "100", "20000"},
       "vga"},
      {"overlay",
       "l{Right}{Enter}rsxml{Left}{Enter}r",
       {"XFILES/A.MOD", "--overlay", "XFILES/B.MOD"},
       "vga"},
  };
  for (const Case& c : cases) {
    // Both pictures are removed first, so a run that writes nothing cannot pass with the files of
    // the case before.
    fs::remove(temp.path() / "session.png");
    fs::remove(temp.path() / "command.png");
    const test_support::ProgramRun session = runZentra(
        temp.path(), {"--keys", c.keys, "--adapter", c.adapter, "--dump-png", "session.png"});
    EXPECT_EQ(session.status, 0) << c.name << ": " << session.err;
    std::vector<std::string> args = {"plot"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The date the session starts on is given here, so that it cannot make the two pictures
    // differ.
    args.insert(args.end(), {"-o", "command.png", "--adapter", c.adapter, "--date", "01-01-1980"});
    const test_support::ProgramRun command = runZentra(temp.path(), args);
    EXPECT_EQ(command.status, 0) << c.name << ": " << command.err;
    EXPECT_EQ(command.out, "") << c.name;
    // A failed run may have left no picture to read, and its status is already reported.
    if (session.status != 0 || command.status != 0) continue;
    const std::string a = temp.read("session.png"), b = temp.read("command.png");
    // Two empty files would be equal as well, so the size is checked before the bytes are.
    EXPECT_GT(a.size(), 100u) << c.name;
    // EXPECT_TRUE on the comparison keeps googletest from printing two binary files, as EXPECT_EQ
    // would.
    EXPECT_TRUE(a == b) << c.name << ": the PNGs differ";
  }
  // A different model gives a different picture: the comparison is not blind.
  ASSERT_EQ(runZentra(temp.path(), {"plot", "XFILES/A.MOD", "-o", "a.png", "--date", "01-01-1980"})
                .status,
            0);
  ASSERT_EQ(runZentra(temp.path(), {"plot", "XFILES/B.MOD", "-o", "b.png", "--date", "01-01-1980"})
                .status,
            0);
  EXPECT_FALSE(temp.read("a.png") == temp.read("b.png"));
}

// Bad options, unreadable models and an output that cannot be written: one stderr line naming the
// option or the file, nothing written, a non-zero status (2 for the command line).
TEST(PlotCommand, Refusals) {
  const test_support::TempDir temp;
  writeModels(temp);
  // The items are counted across the lines: 1, 0, 0, N, 89, 0 and then abc, so the text that is no
  // number is item 7, the one the message must name.
  temp.write("BAD.MOD", " 1 \r\n 0 \r\n 0 \r\nN\r\n 89            0             abc \r\n");
  // Several values lie just past a limit: 10 Hz is under the lowest allowed 11, month 13 does not
  // exist, and 1990 is no leap year, so it has no 29 February.
  struct Case {
    std::vector<std::string> args;  // after "plot"
    int status;
    std::string err;  // a part of the one line
  } cases[] = {
      {{"XFILES/A.MOD", "-o", "x.png", "--adapter", "mda"}, 2, "--adapter"},
      {{"XFILES/A.MOD", "-o", "x.png", "--resolution", "ultra"}, 2, "--resolution"},
      {{"XFILES/A.MOD", "-o", "x.png", "--range", "10", "100"},
       2,
       "zentra: --range: the low limit must be at least 11 Hz, not 10"},
      {{"XFILES/A.MOD", "-o", "x.png", "--range", "20"}, 2, "--range"},
      {{"XFILES/A.MOD", "-o", "x.png", "--date", "13-01-1990"}, 2, "--date"},
      {{"XFILES/A.MOD", "-o", "x.png", "--date", "02-29-1990"}, 2, "--date"},
      {{"XFILES/A.MOD"}, 2, "--output"},
      {{"NONE.MOD", "-o", "x.png"}, 1, "NONE.MOD: cannot open"},
      {{"BAD.MOD", "-o", "x.png"}, 1, "BAD.MOD: item 7"},
      {{"XFILES/A.MOD", "-o", "x.png", "--overlay", "NONE.MOD"}, 1, "NONE.MOD: cannot open"},
      {{"XFILES/A.MOD", "-o", "NODIR/x.png"}, 1, "NODIR/x.png"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"plot"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test_support::ProgramRun r = runZentra(temp.path(), args);
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    EXPECT_EQ(r.status, c.status) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << name << ": " << r.err;
    // The first line end must also be the last byte, which means exactly one line. An empty text
    // would pass here too, since npos equals size() - 1 when the size is 0; the search for a
    // non-empty part just above rules that out.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << name << ": " << r.err;
    EXPECT_FALSE(fs::exists(temp.path() / "x.png")) << name;
  }
}

TEST(PlotCommand, DatesAndAMissingFont) {
  // 2000 is a leap year because 400 divides it; 1900, in the list of bad dates below, is not, as
  // 100 divides it and 400 does not.
  EXPECT_EQ(parsePlotDate("02-29-2000").value(), (platform::CivilDate{2000, 2, 29}));
  EXPECT_EQ(parsePlotDate("12-31-1899").value(), (platform::CivilDate{1899, 12, 31}));
  for (const char* bad : {"02-29-1900", "00-10-1990", "1-1-1990", "01/01/1990", "01-32-1990",
                          "01-01-19901", "ab-01-1990"})
    EXPECT_FALSE(parsePlotDate(bad)) << bad;
  // The refusal quotes the text as one line, whatever it holds.
  const struct {
    // Bytes that could end the line or the quotation come out as \x and two hex digits, and a text
    // of 30 characters is cut to 24 with "..." after it. The second text is given its length of 3,
    // as it would otherwise end at its zero byte.
    std::string text, message;
  } quoted[] = {
      {"01-01\n1990", "expected a date as mm-dd-yyyy, not \"01-01\\x0A1990\""},
      {std::string("\r\"\0", 3), "expected a date as mm-dd-yyyy, not \"\\x0D\\x22\\x00\""},
      {std::string(30, '1'),
       "expected a date as mm-dd-yyyy, not \"" + std::string(24, '1') + "...\""},
  };
  for (const auto& c : quoted) {
    const auto refused = parsePlotDate(c.text);
    EXPECT_FALSE(refused) << c.message;
    // The message exists only when the date was refused; asking a successful result for its error
    // is avoided.
    if (!refused) {
      EXPECT_EQ(refused.error(), c.message);
    }
  }

  const test_support::TempDir temp;
  writeModels(temp);
  PlotRequest request;
  request.modelFile = (temp.path() / "XFILES" / "A.MOD").string();
  request.outputFile = (temp.path() / "x.png").string();
  // This folder is not created, so the model loads but the font cannot be found. The command must
  // then return 1, name the folder and leave no picture.
  request.fontDir = (temp.path() / "nofonts").string();
  std::ostringstream err;
  EXPECT_EQ(runPlot(request, platform::hostFiles(), err), 1);
  EXPECT_NE(err.str().find("nofonts"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(request.outputFile));
}

}  // namespace
}  // namespace modeler
