/*
 * Runs batch files through the real program runner and checks the environment, exit status and
 * messages that come out of it. Small shell scripts write what they see into the test's directory,
 * and the tests read those files once runBatch has returned. The building of the child's
 * environment is also checked on its own, with plain lists and no process started. COMSPEC, PATH
 * and the current directory are process-wide, so each change lasts for one scope only.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/program_runner.h"
#include "platform/display/backend.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file is missing, so a script that never ran shows up as a failed
// comparison.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The file is closed before its permissions change, since the stream lives only for that one
// statement. The execute right is needed only for scripts started directly, such as the COMSPEC
// one.
void writeFile(const fs::path& path, const std::string& text, bool executable = false) {
  std::ofstream(path, std::ios::binary) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

using test_support::ScopedEnv;

// Each test runs in a fresh directory of its own.
class ServicesTest : public testing::Test {
 protected:
  test_support::TempDir temp_;
  // Keep these three in order: each is built from the one before, and the reverse destruction ends
  // inDirectory_ before temp_.
  const fs::path dir_ = temp_.path();
  test_support::InDirectory inDirectory_{dir_};
};

// The real runner: the batch file runs through /bin/sh in the current directory, waited for,
// without a terminal, with the program's folder first on PATH.
TEST_F(ServicesTest, TheRunnerRunsABatchFileAndWaits) {
  ScopedEnv comspec("COMSPEC", std::nullopt);
  // The script reports its PATH, its standard input and whether a terminal can be opened. The
  // delay before done.txt exposes a runner that returns early, and exit 7 is a status that could
  // not be mistaken for plain success.
  writeFile(dir_ / "TEST.BAT",
            "echo \"$PATH\" > path.txt\n"
            "readlink /proc/self/fd/0 > stdin.txt\n"
            "if (: </dev/tty) 2>/dev/null; then echo yes; else echo no; fi > tty.txt\n"
            "sleep 0.2; echo done > done.txt\n"
            "exit 7\n");
  HostProgramRunner runner(nullptr);
  Result<int> ran = runner.runBatch("TEST.BAT");
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(ran.value(), 7);
  EXPECT_EQ(fileText("done.txt"), "done\n");  // waited for
  const std::string folder = executableFolder();
  EXPECT_FALSE(folder.empty());
  EXPECT_EQ(fileText("path.txt").substr(0, folder.size() + 1), folder + ":");
  EXPECT_EQ(fileText("stdin.txt"), "/dev/null\n");
  EXPECT_EQ(fileText("tty.txt"), "no\n");
}

// The batch file's environment: the program's folder first on PATH when it is known and PATH
// can hold it; otherwise every entry exactly as the program got it.
TEST(ChildEnvironment, PathGetsTheFolderOrStaysAsItWas) {
  struct Case {
    std::string what;
    std::vector<std::string> parent;
    std::string folder;
    std::vector<std::string> child;
  };
  const std::vector<std::string> plain = {"HOME=/home/u", "PATH=/usr/bin:/bin", "TERM=xterm"};
  // A colon separates PATH entries, so "/opt/a:b" would be read as two folders and is left out, as
  // is a relative one. Without a PATH, a default list is added after the folder. An empty PATH
  // becomes "/opt/z:", whose empty last entry still means the current directory. Where PATH occurs
  // twice, only the first is changed.
  const Case cases[] = {
      {"folder found",
       plain,
       "/opt/z/bin",
       {"HOME=/home/u", "PATH=/opt/z/bin:/usr/bin:/bin", "TERM=xterm"}},
      {"folder unknown (no /proc)", plain, "", plain},
      {"folder relative", plain, "bin", plain},
      {"folder with a colon", plain, "/opt/a:b", plain},
      {"no PATH, folder found",
       {"HOME=/h"},
       "/opt/z",
       {"HOME=/h", "PATH=/opt/z:/usr/local/bin:/usr/bin:/bin"}},
      {"no PATH, folder unknown", {"HOME=/h"}, "", {"HOME=/h"}},
      {"empty PATH keeps meaning the current directory", {"PATH="}, "/opt/z", {"PATH=/opt/z:"}},
      {"empty PATH, folder unknown", {"PATH="}, "", {"PATH="}},
      {"second PATH untouched", {"PATH=/a", "PATH=/b"}, "/z", {"PATH=/z:/a", "PATH=/b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(childEnvironment(c.parent, c.folder), c.child) << c.what;
}

TEST_F(ServicesTest, WithoutTheProgramsFolderTheBatchFileGetsTheUsersPath) {
  // The path given here stands in for the link to the running program; when it does not exist, the
  // folder comes back empty instead of as an error.
  EXPECT_EQ(executableFolder((dir_ / "no-proc" / "self" / "exe").string()), "");
  ScopedEnv comspec("COMSPEC", std::nullopt);
  // The test's own directory makes this PATH unlike the usual one, so the comparison below cannot
  // succeed by chance.
  ScopedEnv path("PATH", "/usr/bin:/bin:" + dir_.string());
  writeFile(dir_ / "TEST.BAT", "echo \"$PATH\" > path.txt\n");
  // The second argument replaces the folder lookup with one that finds nothing, so the runner has
  // to pass PATH on unchanged.
  HostProgramRunner runner(nullptr, [] { return std::string(); });
  Result<int> ran = runner.runBatch("TEST.BAT");
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(fileText("path.txt"), "/usr/bin:/bin:" + dir_.string() + "\n");
}

TEST_F(ServicesTest, TheRunnerUsesComspecAndHandsTheTerminalOver) {
  // Both calls append to the same string, so "suspend resume" proves the order as well as the
  // count. The runner has no reason to ask for keys, and waitKey throws if it does.
  struct CountingTerminal : Backend {
    void present(const CellPage&) override {}
    KeyPress waitKey() override { throw KeysExhausted{}; }
    std::optional<KeyPress> pollKey() override { return std::nullopt; }
    AdapterClass detectAdapter() override { return adapter::kVgaColour; }
    void suspend() override { events += "suspend "; }
    void resume() override { events += "resume"; }
    std::string events;
  };
  writeFile(dir_ / "PASNET.BAT", "");
  // It only records its arguments, so the check sees exactly what the runner passes: "/C" and the
  // batch file's name. Its last command succeeds, hence the exit status 0.
  writeFile(dir_ / "command.sh", "#!/bin/sh\necho \"$*\" > args.txt\n", true);
  ScopedEnv comspec("COMSPEC", (dir_ / "command.sh").string());
  CountingTerminal terminal;
  HostProgramRunner runner(&terminal);
  Result<int> ran = runner.runBatch("PASNET.BAT");
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(ran.value(), 0);
  EXPECT_EQ(fileText("args.txt"), "/C PASNET.BAT\n");
  EXPECT_EQ(terminal.events, "suspend resume");
}

TEST_F(ServicesTest, TheRunnerRefusesWhatItCannotRun) {
  fs::create_directories(dir_ / "FOLDER.BAT");
  writeFile(dir_ / "SPARE.BAT", "exit 0\n");
  struct Case {
    std::string what, batch;
    std::optional<std::string> comspec;
    std::string message;
  };
  // The first two cases fail on the batch file itself; the others name an existing one, so the
  // command processor is what fails. In the last, the escape byte and the newline appear as \x1B
  // and \x0A within quotes, so that the message cannot drive the terminal it is printed on. An
  // ordinary path is shown bare.
  const Case cases[] = {
      {"missing", "NONE.BAT", std::nullopt, "cannot run NONE.BAT: No such file or directory"},
      {"a folder", "FOLDER.BAT", std::nullopt, "cannot run FOLDER.BAT: it is not a file"},
      {"no command processor", "SPARE.BAT", "/no/such/command",
       "cannot start /no/such/command: No such file or directory"},
      {"a command processor named with control bytes", "SPARE.BAT", "/no/\x1b[2J\n",
       "cannot start \"/no/\\x1B[2J\\x0A\": No such file or directory"},
  };
  HostProgramRunner runner(nullptr);
  for (const Case& c : cases) {
    ScopedEnv comspec("COMSPEC", c.comspec);
    Result<int> ran = runner.runBatch(c.batch);
    EXPECT_FALSE(ran.ok()) << c.what;
    // The error is read only after a refusal, so an unexpected success is reported by the check
    // above and the remaining cases still run.
    if (!ran.ok()) {
      EXPECT_EQ(ran.error(), c.message) << c.what;
    }
  }
}

}  // namespace
}  // namespace platform
