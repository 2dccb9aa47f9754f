/*
 * Starts a child process with its three standard streams on pipes, feeds its input, gathers both
 * outputs and turns its end into one status number. runProgram holds the whole sequence: make the
 * pipes, spawn, close the child's ends, pump data until both outputs reach end of file, then reap
 * the child. The child's ends have to be closed before the pumping, because an output reports end
 * of file only when no write end is left open. runBuilt takes the same path once builtProgram has
 * turned a name into a path.
 */
#include "tests/support/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace test_support {
namespace {

// Closes a descriptor at the end of its scope.
struct Descriptor {
  // -1 means nothing is held, so a second reset(), or the destructor after one, does not close a
  // number that now belongs to another file.
  int fd = -1;
  ~Descriptor() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

struct Pipe {
  Descriptor read, write;
  Pipe() {
    int ends[2];
    // Close-on-exec keeps the child from inheriting these ends; the copies dup2 puts on 0, 1 and 2
    // lack the flag and stay open. A child holding the write end of its own input would never see
    // that input end.
    if (::pipe2(ends, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    read.fd = ends[0];
    write.fd = ends[1];
  }
};

// Later sources win: the runner's own variables, then XDG_DATA_HOME, then `changes`. The map keeps
// one value per name.
std::vector<std::string> environmentWith(
    const std::vector<std::pair<std::string, std::string>>& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    // Splits at the first '=', so "A=b=c" becomes A with the value "b=c".
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // A program that makes the user's own workspace makes it here, not in the real home.
  static const TempDir userData;
  // Stands before the loop over `changes`, so a test can still choose its own folder. The static
  // directory is shared by the runs of this process and lasts until it exits.
  variables["XDG_DATA_HOME"] = userData.path().string();
  for (const auto& [name, value] : changes) variables[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : variables) out.push_back(name + "=" + value);
  return out;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged until the
// spawn; the closing null ends the list, as exec requires.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments, const RunOptions& options) {
  ProgramRun run;
  Pipe in, out, err;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read.fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write.fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write.fd, 2);
  if (!options.directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
  // The runner ignores SIGPIPE (a program may leave its input unread); the program must not.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  ::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> argv = {program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = environmentWith(options.environment);
  std::vector<char*> argvPointers = pointersTo(argv), envpPointers = pointersTo(envp);
  pid_t pid = 0;
  // "sh" has no parent path and is looked up on PATH; "/bin/sh" is started as given.
  const int spawned = program.has_parent_path()
                          ? posix_spawn(&pid, program.c_str(), &actions, &attributes,
                                        argvPointers.data(), envpPointers.data())
                          : posix_spawnp(&pid, program.c_str(), &actions, &attributes,
                                         argvPointers.data(), envpPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number instead of setting errno. There is no child to wait for
  // here, and the Pipe destructors close the ends.
  if (spawned != 0) {
    run.status = 127;
    run.err = program.string() + ": cannot start: " + std::strerror(spawned);
    return run;
  }
  in.read.reset();
  out.write.reset();
  err.write.reset();

  // Feed the input and drain both outputs together: a program that fills one pipe while the
  // runner waits on another would never end.
  const std::string input = options.input.value_or("");
  std::size_t written = 0;
  if (input.empty())
    in.write.reset();
  else
    ::fcntl(in.write.fd, F_SETFL, O_NONBLOCK);
  // Runs until both outputs are closed, not until the input is written, since the child may leave
  // input unread.
  while (out.read.fd >= 0 || err.read.fd >= 0) {
    pollfd watched[3];
    int count = 0;
    for (Descriptor* d : {&out.read, &err.read})
      if (d->fd >= 0) watched[count++] = {d->fd, POLLIN, 0};
    if (in.write.fd >= 0) watched[count++] = {in.write.fd, POLLOUT, 0};
    if (::poll(watched, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < count; ++i) {
      // A hangup sets revents too, so a closed output gets as far as the read, which returns 0 and
      // resets its descriptor.
      if (!watched[i].revents) continue;
      if (watched[i].fd == in.write.fd) {
        const ssize_t n = ::write(in.write.fd, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // EAGAIN leaves `written` as it is and the next poll tries again; an error such as EPIPE
        // counts the rest as written, so the pipe is closed below.
        if (n < 0 && errno != EAGAIN) written = input.size();  // the program closed its input
        if (written == input.size()) in.write.reset();
        continue;
      }
      Descriptor& source = watched[i].fd == out.read.fd ? out.read : err.read;
      std::string& sink = &source == &out.read ? run.out : run.err;
      char buffer[4096];
      const ssize_t n = ::read(source.fd, buffer, sizeof buffer);
      if (n > 0)
        sink.append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR)
        source.reset();
    }
  }
  // A child can close its outputs and go on reading; without this it might wait for more input
  // while waitpid waits for it.
  in.write.reset();

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // "exit 3" gives 3; an end by SIGTERM, signal 15, gives 128 + 15 = 143.
  run.status = WIFEXITED(status)     ? WEXITSTATUS(status)
               : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                     : -1;
  return run;
}

std::filesystem::path builtProgram(const std::string& name) {
  // Every program of the build lands in bin/, where a batch file finds the others.
  if (name != "zentra" && name != "vantorex" && name != "kitdemo")
    throw std::invalid_argument("no program " + name + " in this build");
  return std::filesystem::path(ZENTRA_BINARY_DIR) / "bin" / name;
}

ProgramRun runBuilt(const std::string& name, const std::vector<std::string>& arguments,
                    const RunOptions& options) {
  return runProgram(builtProgram(name), arguments, options);
}

}  // namespace test_support
