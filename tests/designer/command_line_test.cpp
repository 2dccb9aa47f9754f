// Both programs' command lines, run as built: output that cannot be written, empty file names
// and key files that are no scripts are refused with a message and a failure status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  std::string what;
  std::string command;  // run in a temporary directory holding the alignment tables
  // Only a prefix is compared. Texts that end in a newline fix the whole first line, while the
  // others leave open what follows, such as the system's reason.
  std::string error;    // the start of standard error
};

// Writes to /dev/full fail with "no space left", which gives a full disk without filling one. The
// commands run through the shell, so redirections, empty quoted arguments and key files made with
// printf can be written as a user would type them.
TEST(CommandLine, FaultsAreReportedWithAFailureStatus) {
  const std::string bin = std::string(ZENTRA_BINARY_DIR) + "/bin/";
  // The single quotes keep a build path with spaces in one word for the shell.
  const std::string zentra = "'" + bin + "zentra'", vantorex = "'" + bin + "vantorex'";
  const std::string design =
      vantorex + " design --ways 2 --order 2 --frequency 3000 --impedance 8,8";
  // In the last two entries printf turns the escapes into bytes. The NUL after "ab" is the third
  // character, hence position 3; \377 is the byte 0xFF, which UTF-8 never uses, and it follows E
  // at position 2.
  const Case cases[] = {
      {"show to a full disk", zentra + " show XFILES/TWOWAY.MOD >/dev/full",
       "zentra: cannot write standard output"},
      {"show as file to a full disk", zentra + " show --as-file XFILES/TWOWAY.MOD >/dev/full",
       "zentra: cannot write standard output"},
      {"parts list to a full disk", design + " --parts >/dev/full",
       "vantorex: cannot write standard output"},
      {"export to a full disk", design + " --export - >/dev/full",
       "vantorex: cannot write standard output"},
      {"help to a full disk", zentra + " --help >/dev/full",
       "zentra: cannot write standard output"},
      {"empty export name", design + " --export ''",
       "vantorex: --export: an empty file name names no file\n"},
      {"empty model name", zentra + " show ''",
       "zentra: MODEL: an empty file name names no file\n"},
      {"empty dump", zentra + " --keys E --dump ''",
       "zentra: --dump: an empty file name names no file\n"},
      {"empty attribute dump", vantorex + " --keys E --dump-attrs ''",
       "vantorex: --dump-attrs: an empty file name names no file\n"},
      {"empty picture dump", zentra + " --keys E --dump-png ''",
       "zentra: --dump-png: an empty file name names no file\n"},
      {"empty keys file", vantorex + " --keys-file ''",
       "vantorex: --keys-file: an empty file name names no file\n"},
      {"keys file is a folder", zentra + " --keys-file XFILES",
       "zentra: cannot read keys file XFILES: Is a directory\n"},
      {"keys file with a NUL", "printf 'ab\\0' >k.txt && " + vantorex + " --keys-file k.txt",
       "vantorex: k.txt: key script, position 3: a NUL character is not a key\n"},
      {"keys file not UTF-8", "printf 'E\\377' >k.txt && " + zentra + " --keys-file k.txt",
       "zentra: k.txt: key script, position 2: the bytes are not UTF-8 text\n"},
  };
  // All cases share this copy of the tables, so k.txt is written there and not into the source
  // tree.
  TempDir dir;
  fs::copy(fs::path(ZENTRA_SOURCE_DIR) / "share", dir.path(), fs::copy_options::recursive);
  for (const Case& c : cases) {
    // The parentheses let 2>err.txt collect the errors of the whole command, including both halves
    // of a "printf && program" pair, while the case's own redirection of standard output stays
    // inside.
    const std::string command = "cd '" + dir.path().string() + "' && (" + c.command + ") 2>err.txt";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status and not the exit code: on Linux an exit code of 1 arrives
    // as 256, so it has to be unpacked with the macros.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) != 0) << c.what << ": status " << raw;
    const std::string error = dir.read("err.txt");
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.what << ": " << error;
  }
}

// The counterpart of the faults above: with a writable output the same kinds of command must
// return 0 and write nothing to standard error. The error field is not used here.
TEST(CommandLine, WrittenOutputAndAHeadlessRunSucceed) {
  const std::string bin = std::string(ZENTRA_BINARY_DIR) + "/bin/";
  // The last script has no E, so a headless run whose keys run out before Exit also counts as a
  // success.
  const Case cases[] = {
      {"show", "'" + bin + "zentra' show XFILES/TWOWAY.MOD >/dev/null", ""},
      {"design",
       "'" + bin +
           "vantorex' design --ways 2 --order 1 --frequency 2000 --impedance 8,8 >/dev/null",
       ""},
      {"zentra headless", "'" + bin + "zentra' --keys E --dump page.txt", ""},
      {"vantorex headless", "'" + bin + "vantorex' --keys x", ""},
  };
  TempDir dir;
  fs::copy(fs::path(ZENTRA_SOURCE_DIR) / "share", dir.path(), fs::copy_options::recursive);
  for (const Case& c : cases) {
    const std::string command = "cd '" + dir.path().string() + "' && (" + c.command + ") 2>err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << c.what << ": status " << raw;
    EXPECT_EQ(dir.read("err.txt"), "") << c.what;
  }
}

}  // namespace
