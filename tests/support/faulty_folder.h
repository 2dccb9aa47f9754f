// Folders that refuse writes the way a real disk does, and a process killed in the middle of a
// replace: the faults a save must survive without a half-written file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

enum class FolderFault {
  kReadOnly,  // every create fails (EACCES for a user, EROFS for root)
  kFull,      // a create succeeds, its first write fails (ENOSPC)
};

// Makes an existing folder read-only or full until destroyed, keeping the files in it. A user
// gets a read-only folder by its permission bits; root (who writes through those) gets a small
// tmpfs mounted over the folder, in a mount namespace of the test's own, read-only or filled to
// its last block. Where that cannot be done, unavailable() says why: the test then skips.
// Run the code under test with the folder (or one above it) entered after this is built, since
// a mount hides what a working directory opened before it.
class FaultyFolder {
 public:
  FaultyFolder(const std::filesystem::path& folder, FolderFault fault);
  ~FaultyFolder();
  FaultyFolder(const FaultyFolder&) = delete;
  FaultyFolder& operator=(const FaultyFolder&) = delete;

  // Empty when the fault is in place; otherwise the reason it is not.
  const std::string& unavailable() const { return unavailable_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false, chmodded_ = false;
  std::string unavailable_;
};

// How a child process that was meant to stop before a rename ended.
enum class KillOutcome {
  kKilledBeforeRename,  // it stopped itself there and was killed with SIGKILL
  kExited,              // it ended without reaching a rename
  kTimedOut,            // it neither stopped nor ended within 10 s; killed
};

// A forked child stopped by the file layer between writing a temporary file and renaming it, as
// a live writer is for a moment: it holds the temporary file's lock until it is killed with
// SIGKILL, at kill() or at the end of this.
class StoppedBeforeRename {
 public:
  // `child` as for killBeforeRename.
  explicit StoppedBeforeRename(const std::function<void()>& child);
  ~StoppedBeforeRename() { kill(); }
  StoppedBeforeRename(const StoppedBeforeRename&) = delete;
  StoppedBeforeRename& operator=(const StoppedBeforeRename&) = delete;

  KillOutcome outcome() const { return outcome_; }  // kKilledBeforeRename while it is stopped
  pid_t pid() const { return pid_; }
  void kill();

 private:
  pid_t pid_ = -1;
  KillOutcome outcome_ = KillOutcome::kTimedOut;
};

// Runs `child` in a forked process with ZENTRA_STOP_BEFORE_RENAME set, so that the file layer
// stops it between writing a temporary file and renaming it, and kills it there with SIGKILL.
// `child` may exec a program; if it returns, the child exits with status 0.
KillOutcome killBeforeRename(const std::function<void()>& child);

// The names in `folder` that have the pattern of a replace's temporary file.
std::vector<std::string> replaceTemporaries(const std::filesystem::path& folder);

// Sets the time of every temporary file in `folder` a day back, as a crash long ago left it.
void ageReplaceTemporaries(const std::filesystem::path& folder);

// What `work` answered, run in a forked child in a process group of its own; none when it has
// not answered within `seconds`, and the group is then killed. A call that blocks for ever
// fails its test this way instead of stopping the suite.
std::optional<std::string> answerWithin(int seconds, const std::function<std::string()>& work);

}  // namespace test_support
