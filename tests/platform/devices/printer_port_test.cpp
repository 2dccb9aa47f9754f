#include "platform/devices/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/faulty_folder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, const std::string& text, bool executable = false) {
  std::ofstream(path, std::ios::binary) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

// Each test runs in a fresh directory of its own.
class PrinterPortTest : public testing::Test {
 protected:
  test_support::TempDir temp_;
  const fs::path dir_ = temp_.path();
  test_support::InDirectory inDirectory_{dir_};
};

// Where each kind of target sends two jobs, and what the port answers.
TEST_F(PrinterPortTest, PrinterPortsSendJobsToTheirTargets) {
  const std::string out = (dir_ / "out.prn").string();
  struct Case {
    std::string what;
    std::optional<std::string> target;  // ZENTRA_LPT2
    uint8_t statusBefore;
    bool sends;
    std::string printed;  // what out.prn holds after two jobs "AB" + "C" and "D"
  };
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
  ScopedEnv path("PATH", dir_.string() + ":/usr/bin:/bin");
  for (const Case& c : cases) {
    fs::remove(out);
    ScopedEnv target("ZENTRA_LPT2", c.target);
    auto port = hostPrinterPort(2);
    EXPECT_EQ(+port->status(), +c.statusBefore) << c.what;
    EXPECT_EQ(port->send("AB").ok(), c.sends) << c.what;
    EXPECT_EQ(port->send("C").ok(), c.sends) << c.what;
    EXPECT_EQ(+port->status(), +(c.sends ? printer::kReady : printer::kError)) << c.what;
    EXPECT_EQ(port->endJob().ok(), c.sends) << c.what;
    EXPECT_EQ(port->send("D").ok(), c.sends) << c.what;
    EXPECT_EQ(port->endJob().ok(), c.sends) << c.what;
    EXPECT_EQ(fileText(out), c.printed) << c.what;
  }
}

// The programs ignore SIGPIPE for their own output; a print command gets it back, so that its
// own pipelines end as they would in a shell.
TEST_F(PrinterPortTest, APrintCommandDoesNotInheritAnIgnoredSigpipe) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  ScopedEnv target("ZENTRA_LPT1", "|grep SigIgn /proc/self/status > ignored.txt");
  auto port = hostPrinterPort(1);
  EXPECT_TRUE(port->send("job").ok());
  EXPECT_TRUE(port->endJob().ok());
  sigaction(SIGPIPE, &previous, nullptr);
  // "SigIgn:\t<hex mask>", bit n - 1 for signal n.
  const std::string line = fileText(dir_ / "ignored.txt");
  ASSERT_TRUE(line.starts_with("SigIgn:")) << line;
  const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << line;
}

TEST_F(PrinterPortTest, APrinterPortWithoutLpIsNotReady) {
  ScopedEnv path("PATH", dir_.string());
  ScopedEnv target("ZENTRA_LPT1", std::nullopt);
  auto port = hostPrinterPort(1);
  EXPECT_EQ(+port->status(), +printer::kError);
  Status sent = port->send("x");
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error(), "LPT1 is not set up (ZENTRA_LPT1 is not set and lp is not installed)");
}

// A print command that fails, is missing or stops reading ends the job with an error (never
// a signal); the port is ready for the next job.
TEST_F(PrinterPortTest, AFailingPrintCommandFailsTheJob) {
  writeFile(dir_ / "lp",
            "#!/bin/sh\ncat >/dev/null\necho 'lp: no default destination' >&2\nexit 1\n", true);
  ScopedEnv path("PATH", dir_.string() + ":/usr/bin:/bin");
  struct Case {
    std::optional<std::string> target;  // ZENTRA_LPT3
    std::string error;
  };
  const Case cases[] = {
      {"|exit 3", "LPT3: the print command \"exit 3\" failed (exit status 3)"},
      {"|no-such-print-command", "LPT3: the print command \"no-such-print-command\" was not found"},
      // Reads one byte and ends: the rest of a large job cannot go out.
      {"|head -c 1 >/dev/null",
       "LPT3: the print command \"head -c 1 >/dev/null\" stopped taking bytes"},
      // The spooler refuses the job.
      {std::nullopt, "LPT3: the print command \"lp -o raw\" failed (exit status 1)"},
  };
  const std::string job(1 << 22, 'x');
  for (const Case& c : cases) {
    const std::string what = c.target.value_or("unset");
    ScopedEnv target("ZENTRA_LPT3", c.target);
    auto port = hostPrinterPort(3);
    EXPECT_TRUE(port->send(job).ok()) << what;
    const Status ended = port->endJob();
    EXPECT_FALSE(ended.ok()) << what;
    if (!ended.ok()) {
      EXPECT_EQ(ended.error(), c.error) << what;
    }
    EXPECT_EQ(+port->status(), +printer::kReady) << what;  // the next job starts afresh
  }
}

// A target that takes no bytes answers the error status from the first byte on, never success.
TEST_F(PrinterPortTest, ATargetThatRefusesBytesIsAnError) {
  fs::create_directory(dir_ / "folder");
  struct Case {
    std::string target;
    uint8_t statusBefore;
    std::string reason;
  };
  const Case cases[] = {
      {"/dev/full", printer::kReady, "No space left on device"},
      {(dir_ / "folder").string(), printer::kError, "Is a directory"},
  };
  for (const Case& c : cases) {
    ScopedEnv target("ZENTRA_LPT1", c.target);
    auto port = hostPrinterPort(1);
    EXPECT_EQ(+port->status(), +c.statusBefore) << c.target;
    const Status sent = port->send("x");
    EXPECT_FALSE(sent.ok()) << c.target;
    if (!sent.ok()) {
      EXPECT_EQ(sent.error(), "LPT1: " + c.target + ": " + c.reason);
    }
    EXPECT_EQ(+port->status(), +printer::kError) << c.target;
    EXPECT_FALSE(port->send("y").ok()) << c.target;
    EXPECT_FALSE(port->endJob().ok()) << c.target;
  }
}

// A cancelled job leaves no half page: a file is as it was before the job (or not there when
// the job made it), a print command never runs; the next job goes out whole.
TEST_F(PrinterPortTest, ACancelledJobPrintsNothing) {
  const fs::path out = dir_ / "out.prn";
  struct Case {
    std::string what;
    std::string target;
    std::optional<std::string> before;  // out.prn before the job
  };
  const Case cases[] = {
      {"a file with earlier jobs", out.string(), "OLD"},
      {"a file the job makes", out.string(), std::nullopt},
      {"a print command", "|cat >> '" + out.string() + "'", std::nullopt},
  };
  for (const Case& c : cases) {
    fs::remove(out);
    if (c.before) writeFile(out, *c.before);
    ScopedEnv target("ZENTRA_LPT2", c.target);
    auto port = hostPrinterPort(2);
    EXPECT_TRUE(port->send("AB").ok()) << c.what;
    port->cancelJob();
    EXPECT_EQ(fs::exists(out), c.before.has_value()) << c.what;
    EXPECT_EQ(fileText(out), c.before.value_or("")) << c.what;
    EXPECT_EQ(+port->status(), +printer::kReady) << c.what;
    EXPECT_TRUE(port->send("C").ok()) << c.what;
    EXPECT_TRUE(port->endJob().ok()) << c.what;
    EXPECT_EQ(fileText(out), c.before.value_or("") + "C") << c.what;
  }
}

// A port set to a FIFO never waits for a reader: with none the port is not ready and a job fails
// at once; with one the job reaches it, and asking the status gives the reader no early end.
TEST_F(PrinterPortTest, APortOnAFifoNeverWaitsForAReader) {
  const std::string fifo = (dir_ / "lpt.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ScopedEnv port("ZENTRA_LPT1", fifo);
  for (const bool withReader : {false, true}) {
    SCOPED_TRACE(withReader ? "a reader" : "no reader");
    const int reader = withReader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const auto answer = test_support::answerWithin(10, [] {
      auto lpt = hostPrinterPort(1);
      std::string text = lpt->status() == printer::kReady ? "ready" : "not ready";
      const Status sent = lpt->send("JOB");
      text += sent ? ", sent" : ", " + sent.error();
      const Status ended = lpt->endJob();
      text += ended ? ", ended" : ", not ended";
      return text;
    });
    std::string got;
    if (reader >= 0) {
      char buffer[64];
      ssize_t n;
      while ((n = ::read(reader, buffer, sizeof buffer)) > 0) got.append(buffer, size_t(n));
      ::close(reader);
    }
    if (!answer) {
      ADD_FAILURE() << "the port waited for ever";
      continue;
    }
    EXPECT_EQ(*answer, withReader
                           ? "ready, sent, ended"
                           : "not ready, LPT1: " + fifo + ": no process reads the pipe, not ended");
    EXPECT_EQ(got, withReader ? "JOB" : "");
  }
}

}  // namespace
}  // namespace platform
