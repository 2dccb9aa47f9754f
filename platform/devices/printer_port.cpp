#include "platform/devices/printer_port.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "numtext/number_text.h"
#include "platform/files/file_layer.h"

extern char** environ;

namespace platform {
namespace {

bool writeAll(int fd, std::string_view bytes) {
  // A print command that ended early must not end the program with SIGPIPE: the write fails
  // with EPIPE instead.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  bool ok = true;
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  sigaction(SIGPIPE, &previous, nullptr);
  return ok;
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (dir.empty()) dir = ".";
    if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// A port with nothing behind it: every byte fails.
class AbsentPort : public PrinterPort {
 public:
  explicit AbsentPort(std::string why) : why_(std::move(why)) {}
  Status send(std::string_view) override { return failure(why_); }
  uint8_t status() override { return printer::kError; }
  Status endJob() override { return failure(why_); }

 private:
  std::string why_;
};

// A file or a device: opened at the first byte of a job, each byte written as it comes, closed
// at the job's end.
class PathPort : public PrinterPort {
 public:
  PathPort(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}
  ~PathPort() override { (void)endJob(); }

  Status send(std::string_view bytes) override {
    if (failed_) return failure(message(errno_));
    if (fd_ < 0)
      if (Status opened = open(); !opened) return opened;
    if (!writeAll(fd_, bytes)) return fail(errno);
    return success();
  }
  uint8_t status() override {
    if (failed_) return printer::kError;
    if (fd_ >= 0) return printer::kReady;
    // A FIFO's reader would take an open and close for the end of a job: opened for the job
    // at once, or not ready when nobody reads it.
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
      if (open()) return printer::kReady;
      failed_ = false;
      return printer::kError;
    }
    // Before a job: ready when the target can be opened for writing.
    const int fd = openWithoutWaiting(path_, O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      ::close(fd);
      return printer::kReady;
    }
    if (errno != ENOENT) return printer::kError;
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    return ::access(parent.empty() ? "." : parent.c_str(), W_OK) == 0 ? printer::kReady
                                                                      : printer::kError;
  }
  Status endJob() override {
    int error = failed_ ? errno_ : 0;
    failed_ = false;
    if (fd_ >= 0) {
      if (::close(fd_) != 0 && error == 0) error = errno;
      fd_ = -1;
    }
    if (error != 0) return failure(message(error));
    return success();
  }
  void cancelJob() override {
    if (fd_ >= 0) {
      // A file loses what this job wrote, and a file the job made goes again. A device has
      // printed what it took; nothing can be taken back there.
      if (regular_) {
        if (created_)
          ::unlink(path_.c_str());
        else
          (void)::ftruncate(fd_, jobStart_);
      }
      ::close(fd_);
      fd_ = -1;
    }
    failed_ = false;
  }

 private:
  Status open() {
    struct stat before {};
    const bool existed = ::stat(path_.c_str(), &before) == 0;
    // Never waits: a FIFO that nobody reads fails at once, a serial line opens without carrier.
    fd_ = openWithoutWaiting(path_, O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd_ < 0) return fail(errno);
    struct stat opened {};
    regular_ = ::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode);
    created_ = !existed;
    jobStart_ = regular_ ? opened.st_size : 0;
    return success();
  }
  std::string message(int error) const {
    return name_ + ": " + numtext::shownName(path_) + ": " + openFailureText(path_, error);
  }
  Status fail(int error) {
    failed_ = true;
    errno_ = error;
    return failure(message(error));
  }

  std::string name_, path_;
  int fd_ = -1;
  bool failed_ = false;
  int errno_ = 0;
  bool regular_ = false;  // the open target is a regular file
  bool created_ = false;  // ... that this job made
  off_t jobStart_ = 0;    // ... and its size when the job began
};

// A print command run by /bin/sh once a job ends, the whole job on its standard input: a
// spooler gets one job, or none when the job is cancelled. What the command says goes to
// /dev/null, so that it cannot write over the screen.
class CommandPort : public PrinterPort {
 public:
  CommandPort(std::string name, std::string command)
      : name_(std::move(name)), command_(std::move(command)) {}
  ~CommandPort() override { (void)endJob(); }

  // The bytes wait in memory for the end of the job; nothing can fail before the command runs.
  Status send(std::string_view bytes) override {
    job_.append(bytes);
    return success();
  }
  uint8_t status() override { return printer::kReady; }
  Status endJob() override {
    const std::string job = std::move(job_);
    job_.clear();
    if (job.empty()) return success();
    return run(job);
  }
  void cancelJob() override { job_.clear(); }

 private:
  Status run(std::string_view job) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
      return failure(name_ + ": cannot start " + shownCommand() + ": " + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The command's own pipes behave as in a shell, whatever this program does with SIGPIPE.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const char* argv[] = {"/bin/sh", "-c", command_.c_str(), nullptr};
    pid_t child = -1;
    const int error = posix_spawn(&child, "/bin/sh", &actions, &attributes,
                                  const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (error != 0) {
      ::close(ends[1]);
      return failure(name_ + ": cannot start " + shownCommand() + ": " + std::strerror(error));
    }
    const bool written = writeAll(ends[1], job);
    ::close(ends[1]);
    int raw = 0;
    while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    const std::string what = name_ + ": the print command " + shownCommand();
    if (!WIFEXITED(raw)) return failure(what + " was stopped by a signal");
    if (WEXITSTATUS(raw) == 127) return failure(what + " was not found");
    if (WEXITSTATUS(raw) != 0)
      return failure(what + " failed (exit status " + std::to_string(WEXITSTATUS(raw)) + ")");
    if (!written) return failure(what + " stopped taking bytes");
    return success();
  }

  std::string shownCommand() const {
    return numtext::quotedItem(command_, numtext::kQuotedNameLimit);
  }

  std::string name_, command_;
  std::string job_;
};

}  // namespace

std::unique_ptr<PrinterPort> hostPrinterPort(int number) {
  const std::string name = "LPT" + std::to_string(number);
  const std::string variable = "ZENTRA_" + name;
  const char* target = std::getenv(variable.c_str());
  if (!target) {
    if (onPath("lp")) return std::make_unique<CommandPort>(name, "lp -o raw");
    return std::make_unique<AbsentPort>(name + " is not set up (" + variable +
                                        " is not set and lp is not installed)");
  }
  const std::string_view text = target;
  if (text.starts_with('|'))
    return std::make_unique<CommandPort>(name, std::string(text.substr(1)));
  if (text.empty()) return std::make_unique<AbsentPort>(name + ": " + variable + " is empty");
  return std::make_unique<PathPort>(name, std::string(text));
}

}  // namespace platform
