/*
 * Runs a batch file as a child process and waits for its exit status. runBatch checks the file,
 * picks the command processor, builds the argument and environment arrays, hands over the
 * terminal, spawns, waits and takes the terminal back. childEnvironment puts the looked-up folder
 * at the front of PATH. IgnoreInterrupts spans just the spawn and the wait, so the program's own
 * signal handling is back before the terminal resumes.
 */
#include "platform/devices/program_runner.h"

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
#include <vector>

#include "numtext/number_text.h"

extern char** environ;

namespace platform {
namespace {

// SIGINT and SIGQUIT go to the batch file while we wait for it, as a shell does.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // The former dispositions land in interrupt_ and quit_, from which the destructor restores
    // them.
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~IgnoreInterrupts() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }

 private:
  struct sigaction interrupt_ {
  }, quit_{};
};

}  // namespace

std::vector<std::string> childEnvironment(const std::vector<std::string>& parent,
                                          const std::string& folder) {
  // Only a folder that PATH can hold: absolute, and without the colon that would split it.
  const bool usable = folder.starts_with('/') && folder.find(':') == std::string::npos;
  std::vector<std::string> out = parent;
  if (!usable) return out;
  // Only the first PATH entry changes: with folder /opt/z, PATH=/bin becomes PATH=/opt/z:/bin.
  for (std::string& entry : out)
    if (entry.starts_with("PATH=")) {
      // An empty PATH (or one ending in a colon) means the current directory: kept so.
      entry = "PATH=" + folder + ":" + entry.substr(5);
      return out;
    }
  // The folder alone would hide the system's commands from the batch file, so the usual
  // directories follow it.
  out.push_back("PATH=" + folder + ":/usr/local/bin:/usr/bin:/bin");
  return out;
}

std::string executableFolder(const std::string& selfLink) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink(selfLink, error);
  if (error || !self.is_absolute()) return std::string();
  return self.parent_path().string();
}

Result<int> HostProgramRunner::runBatch(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0)
    return failure("cannot run " + numtext::shownName(name) + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode))
    return failure("cannot run " + numtext::shownName(name) + ": it is not a file");

  const char* comspec = std::getenv("COMSPEC");
  std::vector<std::string> args;
  if (comspec && *comspec)
    args = {comspec, "/C", name};
  else
    args = {"/bin/sh", name};
  // argv points into the strings of args, and envp below into environment, so neither vector may
  // change before the spawn returns. Both arrays must end in a null pointer.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> parent;
  for (char** entry = environ; *entry; ++entry) parent.emplace_back(*entry);
  std::vector<std::string> environment =
      childEnvironment(parent, findFolder_ ? findFolder_() : std::string());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // An ignored signal stays ignored across exec. Without this reset the child would inherit the
  // SIG_IGN that IgnoreInterrupts sets just before the spawn.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (!terminal_) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    flags |= POSIX_SPAWN_SETSID;
  }
  posix_spawnattr_setflags(&attributes, flags);

  if (terminal_) terminal_->suspend();
  pid_t child = -1;
  int error = 0;
  int raw = 0;
  {
    IgnoreInterrupts duringTheRun;
    // posix_spawn searches nothing: a bare COMSPEC name is looked up on PATH by spawnp.
    error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    // A signal can interrupt waitpid. Leaving the loop then would keep raw at 0, which reads as a
    // normal exit with status 0.
    if (error == 0)
      while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
      }
  }
  // Reached after a failed spawn too, so that the suspend above is matched.
  if (terminal_) terminal_->resume();
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);

  if (error != 0)
    return failure("cannot start " + numtext::shownName(args[0]) + ": " + std::strerror(error));
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  // Ended by a signal: numbered as shells do, so SIGKILL (9) gives 137.
  return 128 + WTERMSIG(raw);
}

}  // namespace platform
