/*
 * Exercises the printer ports and the batch file runner against real files, shell commands and
 * environment variables. The tests set ZENTRA_LPTn, PATH or COMSPEC for one scope, create the port
 * or runner, and then read the files that the started commands left in the test's directory. Those
 * variables and the current directory belong to the whole process, so the tests depend on the
 * scoped helpers putting them back and cannot share a process in parallel.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/printer_port.h"
#include "platform/program_runner.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, which is what the printer cases with no
// output compare against.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of its statement, so the text is on file before the
// permissions change and before a script can be started.
void writeFile(const fs::path& path, const std::string& text, bool executable = false) {
  std::ofstream(path, std::ios::binary) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

// An environment variable set for one scope, then put back.
class ScopedEnv {
 public:
  // The old value is copied into a string because setenv may invalidate the pointer getenv
  // returned. No value means unset, which differs from an empty string: the printer cases expect
  // different results for the two. Only the name's pointer is kept, so the name must outlive the
  // object; the tests pass literals.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Each test runs in a fresh directory of its own.
class ServicesTest : public testing::Test {
 protected:
  test_support::TempDir temp_;
  // The order of these members matters: dir_ is read from temp_ and inDirectory_ from dir_.
  // Destruction runs the other way, so inDirectory_ ends while temp_ still exists.
  const fs::path dir_ = temp_.path();
  test_support::InDirectory inDirectory_{dir_};
};

// Where each kind of target sends two jobs, and what the port answers.
TEST_F(ServicesTest, PrinterPortsSendJobsToTheirTargets) {
  const std::string out = (dir_ / "out.prn").string();
  struct Case {
    std::string what;
    std::optional<std::string> target;  // ZENTRA_LPT2
    uint8_t statusBefore;
    bool sends;
    std::string printed;  // what out.prn holds after two jobs "AB" + "C" and "D"
  };
  // The targets fall into three kinds: a plain path, a command after "|", and no setting at all,
  // which falls back to lp. A bad target shows as an error in status before anything is sent, and
  // each later send and endJob fails too.
  const Case cases[] = {
      {"a file collects the jobs", out, printer::kReady, true, "ABCD"},
      {"a command takes each job on its input", "|cat >> '" + out + "'", printer::kReady, true,
       "ABCD"},
      {"a file in a missing folder", (dir_ / "none" / "out.prn").string(), printer::kError, false,
       ""},
      {"an empty target", "", printer::kError, false, ""},
      // Unset, with a PATH where lp stands for the spooler: lp gets the raw option.
      {"unset: lp -o raw", std::nullopt, printer::kReady, true, "-o raw:ABC-o raw:D"},
  };
  writeFile(dir_ / "lp", "#!/bin/sh\nprintf '%s:' \"$*\" >> '" + out + "'\ncat >> '" + out + "'\n",
            true);
  // The test's directory comes first so that its lp is found before an installed one; the system
  // folders stay because the scripts need cat.
  ScopedEnv path("PATH", dir_.string() + ":/usr/bin:/bin");
  for (const Case& c : cases) {
    // The targets append, so output left by the case before would spoil the comparison.
    fs::remove(out);
    ScopedEnv target("ZENTRA_LPT2", c.target);
    auto port = hostPrinterPort(2);
    // The unary plus turns the byte into an int, so a failed check prints a number instead of a
    // character.
    EXPECT_EQ(+port->status(), +c.statusBefore) << c.what;
    EXPECT_EQ(port->send("AB").ok(), c.sends) << c.what;
    // No endJob lies between these two sends, so "AB" and "C" belong to one job.
    EXPECT_EQ(port->send("C").ok(), c.sends) << c.what;
    EXPECT_EQ(+port->status(), +(c.sends ? printer::kReady : printer::kError)) << c.what;
    EXPECT_EQ(port->endJob().ok(), c.sends) << c.what;
    EXPECT_EQ(port->send("D").ok(), c.sends) << c.what;
    EXPECT_EQ(port->endJob().ok(), c.sends) << c.what;
    EXPECT_EQ(fileText(out), c.printed) << c.what;
  }
}

TEST_F(ServicesTest, APrinterPortWithoutLpIsNotReady) {
  // With only the fresh directory on PATH, lp cannot be found even where it is installed.
  ScopedEnv path("PATH", dir_.string());
  ScopedEnv target("ZENTRA_LPT1", std::nullopt);
  auto port = hostPrinterPort(1);
  EXPECT_EQ(+port->status(), +printer::kError);
  Status sent = port->send("x");
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error(), "LPT1 is not set up (ZENTRA_LPT1 is not set and lp is not installed)");
}

TEST_F(ServicesTest, APrintCommandThatFailsOrStopsReadingIsAnErrorNotASignal) {
  {
    ScopedEnv target("ZENTRA_LPT3", std::string("|exit 3"));
    // The result of send is ignored because it depends on timing: the command may or may not have
    // ended before the byte is written. The failing exit status has to come out of endJob.
    auto port = hostPrinterPort(3);
    (void)port->send("x");
    EXPECT_FALSE(port->endJob().ok());
  }
  {
    // The command reads one byte and ends: the rest of a large job cannot go out.
    ScopedEnv target("ZENTRA_LPT3", std::string("|head -c 1 >/dev/null"));
    auto port = hostPrinterPort(3);
    // Up to 64 chunks of 64 KiB make 4 MiB, far more than a pipe normally buffers, so some write
    // must meet the closed end. An unhandled SIGPIPE there would end the test program itself
    // instead of giving an error.
    const std::string chunk(1 << 16, 'x');
    bool failed = false;
    for (int i = 0; i < 64 && !failed; ++i) failed = !port->send(chunk).ok();
    EXPECT_TRUE(failed);
    EXPECT_EQ(+port->status(), +printer::kError);
    EXPECT_FALSE(port->endJob().ok());
    EXPECT_EQ(+port->status(), +printer::kReady);  // the next job starts afresh
  }
}

// The real runner: the batch file runs through /bin/sh in the current directory, waited for,
// without a terminal, with the program's folder first on PATH.
TEST_F(ServicesTest, TheRunnerRunsABatchFileAndWaits) {
  ScopedEnv comspec("COMSPEC", std::nullopt);
  // Each line records one fact for the checks below. The /dev/tty test sits in a subshell because
  // a failed redirection on ":" may end a POSIX shell. The sleep makes a runner that does not wait
  // miss done.txt, and the 7 shows that the exit status is passed on.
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
  // One character more than the folder is compared, so that the colon proves it is a whole PATH
  // entry and not the start of a longer name.
  EXPECT_EQ(fileText("path.txt").substr(0, folder.size() + 1), folder + ":");
  EXPECT_EQ(fileText("stdin.txt"), "/dev/null\n");
  EXPECT_EQ(fileText("tty.txt"), "no\n");
}

TEST_F(ServicesTest, TheRunnerUsesComspecAndHandsTheTerminalOver) {
  // Only suspend and resume matter here. They add to one string, so the final comparison checks
  // their order and that each came once; a request for a key would throw.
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
  // This command processor writes down its arguments and does not run the batch file, which may
  // therefore be empty.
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
  // SPARE.BAT exists, so the last case gets past the batch file and fails on COMSPEC alone.
  const Case cases[] = {
      {"missing", "NONE.BAT", std::nullopt, "cannot run NONE.BAT: No such file or directory"},
      {"a folder", "FOLDER.BAT", std::nullopt, "cannot run FOLDER.BAT: it is not a file"},
      {"no command processor", "SPARE.BAT", "/no/such/command",
       "cannot start /no/such/command: No such file or directory"},
  };
  HostProgramRunner runner(nullptr);
  for (const Case& c : cases) {
    ScopedEnv comspec("COMSPEC", c.comspec);
    Result<int> ran = runner.runBatch(c.batch);
    EXPECT_FALSE(ran.ok()) << c.what;
    if (!ran.ok()) {
      EXPECT_EQ(ran.error(), c.message) << c.what;
    }
  }
}

}  // namespace
}  // namespace platform
