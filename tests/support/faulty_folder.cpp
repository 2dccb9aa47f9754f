#include "tests/support/faulty_folder.h"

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

#include "platform/file_layer.h"

namespace test_support {
namespace fs = std::filesystem;
namespace {

// A mount namespace of this process's own, so that nothing it mounts is seen outside it.
std::string privateMounts() {
  static const std::string reason = [] {
    if (::unshare(CLONE_NEWNS) != 0)
      return std::string("cannot have mounts of its own (") + std::strerror(errno) + ")";
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("cannot make its mounts private (") + std::strerror(errno) + ")";
    return std::string();
  }();
  return reason;
}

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
  if (fault == FolderFault::kReadOnly && ::geteuid() != 0) {
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    chmodded_ = true;
    return;
  }
  if (std::string why = privateMounts(); !why.empty()) {
    unavailable_ = why;
    return;
  }
  const auto kept = regularFiles(folder_);
  if (::mount("faulty", folder_.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
    unavailable_ = std::string("cannot mount a tmpfs (") + std::strerror(errno) + ")";
    return;
  }
  mounted_ = true;
  for (const auto& [name, text] : kept) std::ofstream(folder_ / name, std::ios::binary) << text;
  if (fault == FolderFault::kReadOnly) {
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
  std::setvbuf(filler, nullptr, _IONBF, 0);
  const std::string block(4096, 'f');
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
  }
  std::fwrite("f", 1, 1, filler);  // the last partial block
  std::fclose(filler);
}

FaultyFolder::~FaultyFolder() {
  if (chmodded_) fs::permissions(folder_, fs::perms::owner_all);
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

KillOutcome killBeforeRename(const std::function<void()>& child) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("ZENTRA_STOP_BEFORE_RENAME", "1", 1);
    child();
    ::_exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (done == pid && WIFSTOPPED(status)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return KillOutcome::kKilledBeforeRename;
    }
    if (done == pid) return KillOutcome::kExited;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return KillOutcome::kTimedOut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<std::string> replaceTemporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (platform::isReplaceTemporary(entry.path().filename().string()))
      found.push_back(entry.path().filename().string());
  return found;
}

}  // namespace test_support
