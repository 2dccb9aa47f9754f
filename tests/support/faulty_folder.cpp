/*
 * Stages disk faults in the test's own process and runs work that may hang or be killed in forked
 * children. A folder is made unwritable by its permission bits or by a tmpfs mounted over it, and
 * the destructor undoes whichever was used. The fork helpers flush stdio before forking, leave the
 * child through _exit so that none of the parent's exit handlers run in it, and wait against a
 * deadline. Each child is reaped, after a SIGKILL if it has not ended by itself.
 */
#include "tests/support/faulty_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "platform/files/file_layer.h"

namespace test_support {
namespace fs = std::filesystem;
namespace {

// A mount namespace of this process's own, so that nothing it mounts is seen outside it.
std::string privateMounts() {
  // Tried once per process; later calls get the same result, a failure included.
  static const std::string reason = [] {
    if (::unshare(CLONE_NEWNS) != 0)
      return std::string("cannot have mounts of its own (") + std::strerror(errno) + ")";
    // A new namespace keeps the sharing of the mounts it was copied from, so without this a mount
    // made here could still spread to the host.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("cannot make its mounts private (") + std::strerror(errno) + ")";
    return std::string();
  }();
  return reason;
}

// Reads the top-level files whole into memory; subfolders and their contents are not kept.
std::map<std::string, std::string> regularFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

}  // namespace

FaultyFolder::FaultyFolder(const fs::path& folder, FolderFault fault) : folder_(folder) {
  // Root writes through permission bits, so only an ordinary user takes this way. A full folder
  // needs the mount whoever runs the test.
  if (fault == FolderFault::kReadOnly && ::geteuid() != 0) {
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    chmodded_ = true;
    return;
  }
  if (std::string why = privateMounts(); !why.empty()) {
    unavailable_ = why;
    return;
  }
  // Has to come before the mount, which hides the folder's files.
  const auto kept = regularFiles(folder_);
  if (::mount("faulty", folder_.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
    unavailable_ = std::string("cannot mount a tmpfs (") + std::strerror(errno) + ")";
    return;
  }
  // Set before the steps that can still fail, so that the destructor unmounts after those too.
  mounted_ = true;
  for (const auto& [name, text] : kept) std::ofstream(folder_ / name, std::ios::binary) << text;
  if (fault == FolderFault::kReadOnly) {
    // Read-only comes as a second step because the kept files must first be written into the
    // tmpfs.
    if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      unavailable_ = std::string("cannot make the tmpfs read-only (") + std::strerror(errno) + ")";
    return;
  }
  // Filled block by block until the file system says it is full.
  std::FILE* filler = std::fopen((folder_ / "FILLER").c_str(), "wb");
  if (!filler) {
    unavailable_ = "cannot fill the tmpfs";
    return;
  }
  // Without a buffer each fwrite meets the file system directly, so a short count means that it is
  // full.
  std::setvbuf(filler, nullptr, _IONBF, 0);
  const std::string block(4096, 'f');
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
  }
  std::fwrite("f", 1, 1, filler);  // the last partial block
  std::fclose(filler);
}

FaultyFolder::~FaultyFolder() {
  // Gives the owner back the right to write, so that the folder can be cleaned up.
  if (chmodded_) fs::permissions(folder_, fs::perms::owner_all);
  // MNT_DETACH takes the mount off even while a file or working directory in it is in use, and the
  // folder's own files show again.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

StoppedBeforeRename::StoppedBeforeRename(const std::function<void()>& child) {
  // Text still in the buffers would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setenv("ZENTRA_STOP_BEFORE_RENAME", "1", 1);
    child();
    ::_exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    int status = 0;
    // WUNTRACED reports a stopped child as well as an ended one, and WNOHANG returns at once so
    // that the deadline is checked.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (done == pid_ && WIFSTOPPED(status)) {
      // The child is still alive and stopped here. pid_ is kept, and kill() or the destructor ends
      // it later.
      outcome_ = KillOutcome::kKilledBeforeRename;
      return;
    }
    if (done == pid_) {
      outcome_ = KillOutcome::kExited;
      // The child is already reaped and its number may be given to another process, so kill() must
      // find nothing to do.
      pid_ = -1;
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      outcome_ = KillOutcome::kTimedOut;
      kill();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// May be called repeatedly. SIGKILL ends a stopped process without its being continued first, and
// the wait leaves no zombie.
void StoppedBeforeRename::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

KillOutcome killBeforeRename(const std::function<void()>& child) {
  StoppedBeforeRename stopped(child);
  // The outcome is copied out before the destructor kills the child.
  return stopped.outcome();
}

std::vector<std::string> replaceTemporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (platform::isReplaceTemporary(entry.path().filename().string()))
      found.push_back(entry.path().filename().string());
  return found;
}

void ageReplaceTemporaries(const fs::path& folder) {
  for (const std::string& name : replaceTemporaries(folder))
    fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours(24));
}

std::optional<std::string> answerWithin(int seconds, const std::function<std::string()>& work) {
  int ends[2];
  // O_CLOEXEC keeps a program started by `work` from holding the write end open, which would delay
  // the end of file that marks the answer as complete.
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::string("no pipe for the answer");
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::close(ends[0]);
    const std::string answer = work();
    std::size_t at = 0;
    // A pipe may take less than was offered, so a long answer goes in pieces.
    while (at < answer.size()) {
      const ssize_t n = ::write(ends[1], answer.data() + at, answer.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::setpgid(pid, pid);  // also here, so that the group is there whoever runs first
  ::close(ends[1]);
  std::string answer;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{ends[0], POLLIN, 0};
    // A timeout or an interrupting signal only leads back to the deadline check, with the time
    // left worked out anew.
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    // End of file comes when the last write end is closed, so a child that crashes counts as
    // having answered, with whatever it had written.
    if (n <= 0)
      ended = true;
    else
      answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  // A negative number addresses the whole group, so processes that `work` started there end too.
  if (!ended) ::kill(-pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!ended) return std::nullopt;
  return answer;
}

}  // namespace test_support
