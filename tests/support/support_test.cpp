/*
 * Exercises the support helpers themselves, with real folders, real child processes and pages
 * filled in memory. The folder tests look at the file system after a scope has ended, the runner
 * tests use small shell scripts whose output is known exactly, and the screen tests compare a page
 * with goldens that match, differ or are malformed. The runner tests need sh, cat, head and true
 * on PATH.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/cell_page.h"
#include "tests/support/program_runner.h"
#include "tests/support/screen_match.h"
#include "tests/support/temp_dir.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, UniqueAndRemovedWithWhatItHolds) {
  fs::path first, second;
  {
    // The inner scope makes both destructors run before the last checks; the paths are copied out
    // because the objects are gone by then.
    TempDir a, b;
    first = a.path();
    second = b.path();
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_EQ(fs::equivalent(first.parent_path(), ::testing::TempDir()), true) << first;
    EXPECT_NE(first.filename().string().find("TempDir_UniqueAndRemovedWithWhatItHolds_"),
              std::string::npos)
        << first;
    // The explicit length 5 keeps the zero byte, where a plain literal would end, and "\r\n" would
    // show up any translation of line ends.
    a.write("NOTE.TXT", std::string("a\0b\r\n", 5));
    EXPECT_EQ(a.read("NOTE.TXT"), std::string("a\0b\r\n", 5));
    // A folder the test made read-only and unsearchable is still removed.
    fs::create_directories(first / "LOCKED" / "INNER");
    a.write("LOCKED/INNER/FILE", "x");
    // INNER loses search permission, so its file cannot be reached, and LOCKED loses write
    // permission, so INNER cannot be removed from it. The destructor has to restore both.
    fs::permissions(first / "LOCKED" / "INNER", fs::perms::owner_read);
    fs::permissions(first / "LOCKED", fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

TEST(InDirectory, RestoresTheWorkingDirectory) {
  const fs::path before = fs::current_path();
  TempDir dir;
  {
    InDirectory here(dir.path());
    // Both sides are made canonical because the temporary path may run through a symbolic link,
    // which the working directory shows resolved.
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(dir.path()));
  }
  EXPECT_EQ(fs::current_path(), before);
}

TEST(RunProgram, ArgumentsReachTheProgramUnquoted) {
  // Each argument is printed back between brackets; a shell in between would split or expand.
  const std::vector<std::string> arguments = {"two words", "it's", "$HOME", "*", "a\"b", ""};
  // The "sh" after the script becomes $0, so the loop starts with the first real argument. The
  // empty last one must still arrive, as "[]".
  const ProgramRun run =
      runProgram("/bin/sh", {"-c", "for a; do printf '[%s]' \"$a\"; done", "sh", arguments[0],
                             arguments[1], arguments[2], arguments[3], arguments[4], arguments[5]});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "[two words][it's][$HOME][*][a\"b][]");
  EXPECT_EQ(run.err, "");
}

TEST(RunProgram, InputOutputsStatusDirectoryAndEnvironment) {
  TempDir dir;
  RunOptions options;
  options.directory = dir.path();
  options.input = "line one\nline two\n";
  options.environment = {{"ZENTRA_TEST_VALUE", "set here"}};
  // The script runs in a fixed order, so one comparison of the output covers input, directory and
  // environment; the 3 and the error text cover the rest.
  const ProgramRun run = runProgram(
      "sh", {"-c", "cat; pwd; echo \"$ZENTRA_TEST_VALUE\"; echo to-err >&2; exit 3"}, options);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "line one\nline two\n" + fs::canonical(dir.path()).string() + "\nset here\n");
  EXPECT_EQ(run.err, "to-err\n");

  // Megabytes on both streams and in: nothing blocks on a full pipe.
  RunOptions big;
  // 3 << 20 is 3145728 bytes, far more than a pipe holds by default, so cat can finish only if the
  // runner reads while it writes.
  big.input = std::string(3 << 20, 'x');
  const ProgramRun copied = runProgram("sh", {"-c", "cat; head -c 2000000 /dev/zero >&2"}, big);
  EXPECT_EQ(copied.status, 0);
  EXPECT_EQ(copied.out.size(), big.input->size());
  EXPECT_EQ(copied.err.size(), 2000000u);

  // A program that leaves its input unread does not end the runner.
  const ProgramRun unread = runProgram("true", {}, big);
  EXPECT_EQ(unread.status, 0);
}

TEST(RunProgram, SignalsAndProgramsThatCannotStart) {
  // $$ is the shell's own process number, so the signal ends the very program being waited for.
  EXPECT_EQ(runProgram("sh", {"-c", "kill -TERM $$"}).status, 128 + 15);
  const ProgramRun missing = runProgram("/no/such/program", {});
  EXPECT_EQ(missing.status, 127);
  EXPECT_NE(missing.err.find("/no/such/program: cannot start"), std::string::npos) << missing.err;
  // Checks only that the bin folder exists, not the program in it.
  EXPECT_TRUE(fs::exists(builtProgram("zentra").parent_path())) << builtProgram("zentra");
  EXPECT_THROW(builtProgram("other"), std::invalid_argument);
}

TEST(ScreenMatches, WholePageWithLeftOutBlanks) {
  platform::CellPage page;
  page.fill({' ', 0x07});
  // Rows and columns count from 1: HELLO fills columns 3 to 7 of row 2, hence the two leading
  // blanks in the golden.
  for (int c = 0; c < 5; ++c)
    page.setCell(platform::CellPage::indexOf(2, 3 + c), {static_cast<uint8_t>("HELLO"[c]), 0x70});
  page.setCell(platform::CellPage::indexOf(25, 80), {0xC4, 0x1F});  // ─ in the last cell
  const std::string lastRow = std::string(79, ' ') + "\u2500";
  const std::string lastAttributes = std::string(79, ' ') + "f";
  const std::map<char, int> legend = {{' ', 0x07}, {'h', 0x70}, {'f', 0x1F}};
  // The first line feed is dropped and the second makes row 1 empty; HELLO is row 2, the 22 line
  // feeds are rows 3 to 24, and lastRow is row 25.
  const std::string text = "\n\n  HELLO\n" + std::string(22, '\n') + lastRow + "\n";
  const std::string attributes = "\n\n  hhhhh\n" + std::string(22, '\n') + lastAttributes + "\n";
  EXPECT_TRUE(screenMatches(page, {text, attributes, legend}));

  // One character and one attribute off: the message names the rows and marks the columns.
  page.setCell(platform::CellPage::indexOf(2, 5), {'X', 0x4E});
  const ::testing::AssertionResult differs = screenMatches(page, {text, attributes, legend});
  ASSERT_FALSE(differs);
  const std::string message = differs.message();
  EXPECT_NE(message.find("row 2 text:\n  golden |  HELLO"), std::string::npos) << message;
  EXPECT_NE(message.find("  actual |  HEXLO"), std::string::npos) << message;
  // Ten blanks stand before the marks and four columns before the fifth, so the mark follows 14
  // blanks.
  EXPECT_NE(message.find("\n              ^ "), std::string::npos) << message;
  EXPECT_NE(message.find("row 2 attributes"), std::string::npos) << message;
  EXPECT_NE(message.find("  actual |  hh?hh"), std::string::npos) << message;
  EXPECT_NE(message.find(" 5:70/4E"), std::string::npos) << message;
  // Row 25 still matches and must not be mentioned.
  EXPECT_EQ(message.find("row 25"), std::string::npos) << message;
}

TEST(ScreenMatches, MalformedGoldensAreReported) {
  platform::CellPage page;
  page.fill({' ', 0x07});
  // Each case breaks one rule. In the second, the first of 26 line feeds is dropped, the other 25
  // make empty rows, and "x" lands in row 26. The empty goldens are filled with blanks that match
  // the page.
  struct Case {
    const char* name;
    std::string text, attributes;
    const char* problem;
  } cases[] = {
      {"row too long", std::string(81, ' '), "", "golden text row 1: 81 cells, more than 80"},
      {"too many rows", std::string(26, '\n') + "x", "", "golden text: 26 rows, more than 25"},
      {"letter not in the legend", "", "  z", "row 1 column 3: 'z' is not in the legend"},
  };
  for (const Case& c : cases) {
    const ::testing::AssertionResult result =
        screenMatches(page, {c.text, c.attributes, {{' ', 0x07}}});
    EXPECT_FALSE(result) << c.name;
    EXPECT_NE(std::string(result.message()).find(c.problem), std::string::npos)
        << c.name << ": " << result.message();
  }
}

}  // namespace
}  // namespace test_support
