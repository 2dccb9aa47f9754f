/*
 * Runs the built program's `show` command on model files in a temporary directory and compares its
 * status, output and error text. One test follows a shipped sample through the readable listing
 * and through `--as-file`, which must return the file's bytes, then tries a malformed and an
 * absent file. The other writes small models whose descriptions hold CP437 and control characters,
 * and checks what reaches the terminal and what `--as-file` refuses. Files are read and written in
 * binary, so line endings count in the comparisons.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps each "\r\n" as it is on platforms that translate line ends. A file that cannot
// be opened gives an empty string and no error.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs the built program with `args` in `dir`.
test_support::ProgramRun runZentra(const fs::path& dir, const std::vector<std::string>& args) {
  EXPECT_TRUE(fs::exists(test_support::builtProgram("zentra"))) << "built with the zentra target";
  return test_support::runBuilt("zentra", args, {.directory = dir});
}

TEST(ZentraShow, GoodAndBadFiles) {
  const test_support::TempDir temp;
  const fs::path& dir = temp.path();
  fs::create_directories(dir / "XFILES");
  const fs::path sample = fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES" / "TWOWAY.MOD";
  fs::copy_file(sample, dir / "XFILES" / "TWOWAY.MOD");

  test_support::ProgramRun shown = runZentra(dir, {"show", "XFILES/TWOWAY.MOD"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.err, "");
  // Read off share/XFILES/TWOWAY.MOD: Q = 1 / (2 DR) = 1 / 1.24 and 1 / 1.4; the network's
  // 4.973597E-06 F and 1.273241E-03 H in uF and mH, to six digits.
  for (const std::string& part : std::initializer_list<std::string>{
           "File: XFILES/TWOWAY.MOD\n", "Drivers: 2\n",
           "Model: Two-way bookshelf with a 2nd order crossover at 2000 Hz",
           "Driver 1: 6.5 inch polypropylene woofer", "55 Hz, DR 0.62, Q 0.806452",
           "5000 Hz, DR 0.7, Q 0.714286, roll-off order 4", "88 dB", "500 Hz, 3 dB",
           "2nd Order LOWPASS", "k0 load                 8 ohm",
           "k1 shunt C" + std::string(14, ' ') + "4.9736 µF",
           "k2 series L" + std::string(13, ' ') + "1.27324 mH", "2nd Order HIGHPASS", "0.75 in"})
    EXPECT_NE(shown.out.find(part), std::string::npos) << part << "\n" << shown.out;

  test_support::ProgramRun asFile = runZentra(dir, {"show", "XFILES/TWOWAY.MOD", "--as-file"});
  EXPECT_EQ(asFile.status, 0);
  // Compared with the shipped sample itself, not the copy the program was given.
  EXPECT_EQ(asFile.out, readBytes(sample));

  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the program opens the file.
  std::ofstream(dir / "XFILES" / "BAD.MOD", std::ios::binary)
      << " 1 \r\n 0 \r\n 0 \r\nN\r\n 89            0             abc \r\n";
  test_support::ProgramRun bad = runZentra(dir, {"show", "XFILES/BAD.MOD"});
  EXPECT_NE(bad.status, 0);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "zentra: XFILES/BAD.MOD: item 7: expected a number, found \"abc\"\n");

  test_support::ProgramRun missing = runZentra(dir, {"show", "XFILES/NONE.MOD", "--as-file"});
  EXPECT_NE(missing.status, 0);
  EXPECT_EQ(missing.err, "zentra: XFILES/NONE.MOD: cannot open (No such file or directory)\n");
}

// Descriptions are CP437 in the file and UTF-8 on the terminal; a control code never reaches the
// terminal as itself. --as-file writes CP437 as the file holds it, and refuses what the model
// file writer cannot write.
TEST(ZentraShow, DescriptionsReachTheTerminalAsUtf8) {
  // `cp437` holds the raw bytes put into the file, and `shown` the UTF-8 text expected for them.
  struct Case {
    std::string cp437;
    std::string shown;
    std::string asFileError;  // empty: --as-file gives the file back
  };
  // Byte 0x94 is ö and 0xE6 is µ in CP437. DEL (0x7F) is escaped on the terminal, yet the file
  // writer accepts it; the codes below 32 used here are escaped and refused by the writer. A plain
  // backslash is not doubled.
  const Case cases[] = {
      {"Hocht\x94ner \xE6", "Hochtöner µ", ""},
      {"\xC9\xCD\xBB \xB0\xB1\xB2 \x7F", "╔═╗ ░▒▓ \\x7F", ""},
      {"back\\slash", "back\\slash", ""},
      {"bell\x07", "bell\\x07",
       "\"bell\\x07\" cannot be written: it holds the control character \\x07"},
      {"\x1B[2Jclear", "\\x1B[2Jclear",
       "\"\\x1B[2Jclear\" cannot be written: it holds the control character \\x1B"},
      {"one \x01", "one \\x01",
       "\"one \\x01\" cannot be written: it holds the control character \\x01"},
  };
  const test_support::TempDir temp;
  const fs::path& dir = temp.path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The description appears twice, for driver 1 and, after "Model ", for the whole model, so
    // both paths to the terminal are tested. The spacing has to be what the writer itself
    // produces, because `--as-file` is compared with this string byte by byte.
    const std::string file =
        " 1 \r\n 0 \r\n 0 \r\nN\r\n 90            0             0 \r\n 0 \r\n" + c.cp437 +
        "\r\nModel " + c.cp437 + "\r\n";
    std::ofstream(dir / "M.MOD", std::ios::binary) << file;
    test_support::ProgramRun shown = runZentra(dir, {"show", "M.MOD"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("Driver 1: " + c.shown + "\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("Model: Model " + c.shown + "\n"), std::string::npos) << shown.out;
    // Without the cast, UTF-8 bytes above 127 would be negative where `char` is signed and would
    // count as control codes.
    for (char ch : shown.out)
      EXPECT_FALSE((static_cast<unsigned char>(ch) < 32 && ch != '\n') || ch == 127)
          << "raw control code " << int(ch);
    test_support::ProgramRun asFile = runZentra(dir, {"show", "M.MOD", "--as-file"});
    if (c.asFileError.empty()) {
      EXPECT_EQ(asFile.status, 0) << asFile.err;
      EXPECT_EQ(asFile.out, file);
    } else {
      EXPECT_NE(asFile.status, 0);
      // Both descriptions hold the control code, but the exact match allows one message, the one
      // for the driver.
      EXPECT_EQ(asFile.err, "zentra: M.MOD: driver 1: description " + c.asFileError + "\n");
    }
  }
}

}  // namespace
