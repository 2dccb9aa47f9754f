/*
 * Runs the built zentra program through the shell in a scratch directory and compares its exit
 * status, standard output and standard error with what the show command has to give. The test lays
 * out XFILES with a copy of the sample model and one broken file; runZentra starts the program
 * there and reads back the two files its output went to. The runs share that directory, so each
 * overwrites out.txt and err.txt of the run before.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  // A single quote can't stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the built program with `args` in `dir`.
ProgramRun runZentra(const fs::path& dir, const std::string& args) {
  const fs::path binary = fs::path(ZENTRA_BINARY_DIR) / "bin" / "zentra";
  EXPECT_TRUE(fs::exists(binary)) << binary << " is built with the zentra target";
  // The program starts in dir, so its messages name files by the relative path given. args stays
  // unquoted and is split into words by the shell.
  const std::string command = "cd " + shellQuoted(dir.string()) + " && " +
                              shellQuoted(binary.string()) + " " + args + " >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  // A shell that doesn't exit normally gives -1, which no exit status can equal.
  ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(dir / "out.txt"),
                 readBytes(dir / "err.txt")};
  return run;
}

TEST(ZentraShow, GoodAndBadFiles) {
  const fs::path dir = fs::temp_directory_path() / "zentra_show_test";
  fs::remove_all(dir);
  fs::create_directories(dir / "XFILES");
  const fs::path sample = fs::path(ZENTRA_SOURCE_DIR) / "share" / "XFILES" / "TWOWAY.MOD";
  fs::copy_file(sample, dir / "XFILES" / "TWOWAY.MOD");

  ProgramRun shown = runZentra(dir, "show XFILES/TWOWAY.MOD");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.err, "");
  for (const std::string& part : std::initializer_list<std::string>{
           "File: XFILES/TWOWAY.MOD\n", "Drivers: 2\n",
           "Model: Two-way bookshelf with a 2nd order crossover",
           "Driver 1: 6.5 inch polypropylene woofer", "55 Hz, DR 0.62, Q 0.806452",
           "3500 Hz, DR 0.7, Q 0.714286, roll-off order 4", "88 dB", "500 Hz, 3 dB",
           "2nd Order LOWPASS", "k0 load                 8 ohm",
           "k1 shunt C" + std::string(14, ' ') + "5.63 µF",
           "k2 series L" + std::string(13, ' ') + "0.72 mH", "2nd Order HIGHPASS", "0.75 in"})
    EXPECT_NE(shown.out.find(part), std::string::npos) << part << "\n" << shown.out;

  ProgramRun asFile = runZentra(dir, "show XFILES/TWOWAY.MOD --as-file");
  EXPECT_EQ(asFile.status, 0);
  EXPECT_EQ(asFile.out, readBytes(sample));

  // The item abc is the seventh, after six good ones: 1, 0, 0, N, 89 and 0.
  std::ofstream(dir / "XFILES" / "BAD.MOD", std::ios::binary)
      << " 1 \r\n 0 \r\n 0 \r\nN\r\n 89            0             abc \r\n";
  ProgramRun bad = runZentra(dir, "show XFILES/BAD.MOD");
  EXPECT_NE(bad.status, 0);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "XFILES/BAD.MOD: item 7: expected a number, found \"abc\"\n");

  ProgramRun missing = runZentra(dir, "show XFILES/NONE.MOD --as-file");
  EXPECT_NE(missing.status, 0);
  EXPECT_EQ(missing.err, "XFILES/NONE.MOD: cannot open (No such file or directory)\n");

  fs::remove_all(dir);
}

}  // namespace
