#include "platform/files/file_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "numtext/number_text.h"
#include "platform/files/dos_path.h"

namespace platform {
namespace {

char folded(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (folded(a[i]) != folded(b[i])) return false;
  return true;
}

using DirHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

DirHandle openDirectory(const std::string& host) {
  return DirHandle(::opendir(host.empty() ? "." : host.c_str()), ::closedir);
}

// The one entry of `directory` (a host prefix, "" for the current directory) that matches
// `element` without regard to case; none when there is no such entry or more than one.
std::optional<std::string> onlyCaseMatch(const std::string& directory, std::string_view element) {
  DirHandle dir = openDirectory(directory);
  if (!dir) return std::nullopt;
  std::optional<std::string> match;
  while (const dirent* d = ::readdir(dir.get())) {
    if (!sameIgnoringCase(d->d_name, element)) continue;
    if (match) return std::nullopt;  // ambiguous: do not guess
    match = d->d_name;
  }
  return match;
}

// The directory part of a host path, with its slash ("" when there is none).
std::string directoryOf(const std::string& host) {
  const std::size_t slash = host.rfind('/');
  return slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
}

// The part after the directory.
std::string baseOf(const std::string& host) {
  const std::size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

constexpr std::string_view kTemporaryPrefix = ".~", kTemporarySuffix = ".tmp";

// The process that made a replace's temporary file, from its name; none for any other name.
std::optional<pid_t> temporaryOwner(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return std::nullopt;
  name.remove_suffix(kTemporarySuffix.size());
  const std::size_t dash = name.rfind('-');
  const std::size_t dot = name.rfind('.', dash);
  if (dash == std::string_view::npos || dot == std::string_view::npos ||
      dot < kTemporaryPrefix.size() + 1)
    return std::nullopt;
  auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string_view pid = name.substr(dot + 1, dash - dot - 1);
  if (!digits(pid) || !digits(name.substr(dash + 1))) return std::nullopt;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kKiB = 1024, kMiB = kKiB * kKiB;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

Error failed(const std::string& name, const char* what, const std::string& reason) {
  return failure(numtext::shownName(name) + ": " + what + " (" + reason + ")");
}
Error failed(const std::string& name, const char* what, int error) {
  return failed(name, what, std::strerror(error));
}

// Writes all of `text`; false with errno set when the system refuses.
bool writeAll(int fd, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// writeAll to a peer that may go away: a pipe whose reader has ended fails with EPIPE instead of
// ending the program by SIGPIPE.
bool writeAllToPeer(int fd, std::string_view text) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const bool replaced = ::sigaction(SIGPIPE, &ignore, &previous) == 0;
  const bool ok = writeAll(fd, text);
  const int error = errno;
  if (replaced) ::sigaction(SIGPIPE, &previous, nullptr);
  errno = error;
  return ok;
}

// Reads `fd` to its end, refusing more than `maxBytes`; errors name the file `name`.
Result<std::string> readAll(int fd, const std::string& name, std::size_t maxBytes) {
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(name, "cannot read", errno);
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > maxBytes)
      return failed(name, "cannot read", "larger than " + sizeText(maxBytes));
  }
}

constexpr const char* kStandardInput = "standard input";
constexpr const char* kStandardOutput = "standard output";

bool isStandardStream(const std::string& name, FileRole role) {
  return role == FileRole::kNamedStream && name == kStandardStreamName;
}

Status writeStandardOutput(std::string_view text) {
  // Text the program printed before belongs before these bytes.
  if (std::fflush(stdout) != 0) return failed(kStandardOutput, "cannot write", errno);
  if (!writeAllToPeer(STDOUT_FILENO, text)) return failed(kStandardOutput, "cannot write", errno);
  return success();
}

// The file a path finally names once its symbolic links are followed; what the path names
// itself when it does not exist (yet), or a dangling link's target, which a replace creates.
struct Target {
  std::string path;
  bool exists = false;
  struct stat status {};
};

Result<Target> followLinks(const std::string& name, std::string path) {
  Target target;
  for (int hop = 0;; ++hop) {
    if (::lstat(path.c_str(), &target.status) != 0) break;  // the create reports why, if need be
    if (!S_ISLNK(target.status.st_mode)) {
      target.exists = true;
      break;
    }
    if (hop == 40) return failed(name, "cannot open", ELOOP);
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
    if (n < 0) return failed(name, "cannot open", errno);
    const std::string to(link, static_cast<std::size_t>(n));
    path = to.starts_with('/') ? to : directoryOf(path) + to;
  }
  target.path = std::move(path);
  return target;
}

// Devices and pipes take the text where they are.
Status writeInPlace(const std::string& name, const std::string& path, std::string_view text) {
  const int fd = openWithoutWaiting(path, O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failed(name, "cannot open", openFailureText(path, errno));
  bool ok = writeAllToPeer(fd, text);
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) return failed(name, "cannot write", error);
  return success();
}

// What a stored file is not, in words, from its type; empty for a regular file.
std::string notAFile(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  return "not a file";
}

// The host's real path of a directory ("" for the current one); empty when it cannot be had.
std::string realDirectory(const std::string& directory) {
  char real[PATH_MAX];
  return ::realpath(directory.empty() ? "." : directory.c_str(), real) ? std::string(real)
                                                                       : std::string();
}

// Whether `inner` (a real path) is `folder` (a real path) or lies below it.
bool within(const std::string& inner, const std::string& folder) {
  if (inner.empty() || folder.empty()) return false;
  if (inner == folder) return true;
  const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
  return inner.starts_with(prefix);
}

// The longest file name the directory takes.
std::size_t nameLimit(const std::string& directory) {
  const long limit = ::pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

// The temporary name for `base` in a directory taking names of up to `limit` bytes: its own
// part is kept whole, the target's name cut short (to one byte at the least) to make room.
std::string temporaryName(const std::string& base, int attempt, std::size_t limit) {
  const std::string own = "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) +
                          std::string(kTemporarySuffix);
  const std::size_t room = limit > kTemporaryPrefix.size() + own.size() + 1
                               ? limit - kTemporaryPrefix.size() - own.size()
                               : 1;
  return std::string(kTemporaryPrefix) + base.substr(0, room) + own;
}

Status replaceRegular(const std::string& name, const Target& target, std::string_view text) {
  const std::string directory = directoryOf(target.path), base = baseOf(target.path);
  const std::size_t limit = nameLimit(directory);
  if (base.size() > limit) return failed(name, "cannot create", ENAMETOOLONG);
  std::string temporary;
  int fd = -1;
  // Until the text is in, only we may read the new file; then it gets the old file's mode.
  const mode_t createMode = target.exists ? 0600 : 0666;
  // A name of our own beside the target: O_EXCL never reuses a file that already stands there.
  // Its pattern (.~NAME.<pid>-<n>.tmp) lets a later start sweep it up after a kill; the lock,
  // held until the rename, tells any sweeper that the file is live.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = directory + temporaryName(base, attempt, limit);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd < 0) {
      if (errno != EEXIST) break;
      continue;
    }
    struct stat made {};
    // A sweeper that has the lock, or took the name in the moment before ours: another name.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (!locked || (::fstat(fd, &made) == 0 && made.st_nlink == 0)) {
      if (!locked) ::unlink(temporary.c_str());  // still ours: nobody sweeps a fresh file
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return failed(name, "cannot create", errno);

  bool ok = true;
  int error = 0;
  if (target.exists) {
    const struct stat& old = target.status;
    // Keeping the owner works for root only (and the group for its members); else the file
    // becomes ours, as any new file would. Done before fchmod, which chown would undo in part.
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)!::fchown(fd, uid_t(-1), old.st_gid);
    if (::fchmod(fd, old.st_mode & 07777) != 0) ok = false, error = errno;
  }
  if (ok && !(writeAll(fd, text) && ::fsync(fd) == 0)) ok = false, error = errno;
  // Fault tests stop the process here and kill it: the temporary file is whole, not renamed.
  if (ok && std::getenv("ZENTRA_STOP_BEFORE_RENAME")) ::raise(SIGSTOP);
  if (ok && std::rename(temporary.c_str(), target.path.c_str()) != 0) ok = false, error = errno;
  if (!ok) ::unlink(temporary.c_str());
  // Closed (and unlocked) only once the temporary name is gone; fsync has had every error.
  ::close(fd);
  if (!ok) return failed(name, "cannot write", error);
  // The rename itself reaches the disk with the directory.
  const int dirFd =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return success();
}

// Whether the temporary file at `path` is certainly stale, and then removes it: nobody holds its
// lock (its writer holds it until the rename) and it has not been written to for a long while.
bool sweepIfStale(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES)
    fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;  // what cannot be looked at is not judged stale
  struct stat opened {
  }, named{};
  bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
               std::time(nullptr) - opened.st_mtime >= kStaleTemporaryAge &&
               ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Still the file that was judged, and the lock held until it is gone.
  stale = stale && ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
          named.st_ino == opened.st_ino && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return stale;
}

// Removes the stale temporary files in `host` (a host directory, "" for the current one); the
// answer is how many.
int sweepHostDirectory(const std::string& host) {
  DirHandle dir = openDirectory(host);
  if (!dir) return 0;
  const std::string prefix = host.empty() || host.ends_with('/') ? host : host + '/';
  std::vector<std::string> candidates;
  while (const dirent* d = ::readdir(dir.get()))
    if (temporaryOwner(d->d_name)) candidates.push_back(prefix + d->d_name);
  int removed = 0;
  for (const std::string& path : candidates)
    if (sweepIfStale(path)) ++removed;
  return removed;
}

class HostFiles final : public FileLayer {
 public:
  // Sweeps a directory the first time the layer lists it or replaces a file in it: a program
  // scans its folders as it starts, so what a killed run left is gone before anyone looks.
  void sweepOnce(const std::string& host) {
    char real[PATH_MAX];
    const std::string key = ::realpath(host.empty() ? "." : host.c_str(), real) ? real : host;
    {
      std::lock_guard lock(mutex_);
      if (!swept_.insert(key).second) return;
    }
    sweepHostDirectory(host);
  }

  Result<std::string> readFile(const std::string& name, std::size_t maxBytes,
                               FileRole role) override {
    if (isStandardStream(name, role)) return readAll(STDIN_FILENO, kStandardInput, maxBytes);
    const std::string host = resolveHostPath(name);
    struct stat st {};
    // A stored file is looked at before it is opened: opening a device may act on it.
    if (role == FileRole::kStored && ::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISDIR(st.st_mode))
      return failed(name, "cannot read", notAFile(st.st_mode));
    // Never waits for a FIFO's writer; once open, a read waits only while a writer is there.
    const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return failed(name, "cannot open", errno);
    if (::fstat(fd, &st) == 0 && role == FileRole::kStored && !S_ISREG(st.st_mode) &&
        !S_ISDIR(st.st_mode)) {
      ::close(fd);
      return failed(name, "cannot read", notAFile(st.st_mode));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto text = readAll(fd, name, maxBytes);
    ::close(fd);
    return text;
  }

  Status replaceFile(const std::string& name, std::string_view text, FileRole role) override {
    if (isStandardStream(name, role)) return writeStandardOutput(text);
    const std::string host = resolveHostPath(name);
    auto target = followLinks(name, host);
    if (!target) return failure(target.error());
    const Target& t = target.value();
    if (role == FileRole::kStored && t.path != host) {
      if (!t.exists) return failed(name, "cannot create", "a symbolic link to a missing file");
      if (!S_ISREG(t.status.st_mode))
        return failed(name, "cannot write", notAFile(t.status.st_mode));
      if (!within(realDirectory(directoryOf(t.path)), realDirectory(directoryOf(host))))
        return failed(name, "cannot write", "a symbolic link to a file outside its folder");
    }
    if (!t.exists || S_ISREG(t.status.st_mode)) {
      sweepOnce(directoryOf(t.path));
      return replaceRegular(name, t, text);
    }
    if (role == FileRole::kStored) return failed(name, "cannot write", notAFile(t.status.st_mode));
    if (S_ISCHR(t.status.st_mode) || S_ISFIFO(t.status.st_mode))
      return writeInPlace(name, t.path, text);
    if (S_ISDIR(t.status.st_mode)) return failed(name, "cannot write", EISDIR);
    return failed(name, "cannot write", "not a file, a character device or a pipe");
  }

  Status removeFile(const std::string& name) override {
    if (::unlink(resolveHostPath(name).c_str()) != 0) return failed(name, "cannot remove", errno);
    return success();
  }

  Result<std::vector<HostEntry>> listDirectory(const std::string& name) override {
    std::string host = resolveHostPath(name);
    sweepOnce(host);
    DirHandle dir = openDirectory(host);
    if (!dir) return failed(name, "cannot open", errno);
    if (!host.empty() && !host.ends_with('/')) host += '/';
    std::vector<HostEntry> entries;
    for (;;) {
      errno = 0;
      const dirent* d = ::readdir(dir.get());
      if (!d) {
        if (errno != 0) return failed(name, "cannot read", errno);
        break;
      }
      const std::string_view entry = d->d_name;
      if (entry == "." || entry == ".." || temporaryOwner(entry)) continue;
      struct stat st;
      if (::stat((host + d->d_name).c_str(), &st) != 0) continue;
      const EntryKind kind = S_ISREG(st.st_mode)   ? EntryKind::kFile
                             : S_ISDIR(st.st_mode) ? EntryKind::kDirectory
                                                   : EntryKind::kOther;
      entries.push_back(
          {std::string(entry), kind, mode_t(st.st_mode & 07777), st.st_uid, st.st_gid});
    }
    return entries;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> swept_;
};

}  // namespace

std::string resolveHostPath(std::string_view name) {
  const std::string host = hostPath(name);
  std::string resolved;
  std::size_t start = 0;
  bool resolving = true;  // no longer once an element does not exist: nothing can lie below it
  for (;;) {
    const std::size_t end = host.find('/', start);
    std::string element = host.substr(start, end == std::string::npos ? end : end - start);
    if (resolving && !element.empty() && element != "." && element != "..") {
      struct stat st;
      if (::lstat((resolved + element).c_str(), &st) != 0) {
        std::optional<std::string> match;
        if (errno == ENOENT) match = onlyCaseMatch(resolved, element);
        if (match)
          element = std::move(*match);
        else
          resolving = false;
      }
    }
    resolved += element;
    if (end == std::string::npos) break;
    resolved += '/';
    start = end + 1;
  }
  return resolved;
}

int sweepTemporaries(const std::string& directory) {
  return sweepHostDirectory(resolveHostPath(directory));
}

bool isReplaceTemporary(std::string_view fileName) {
  return temporaryOwner(fileName).has_value();
}

int openWithoutWaiting(const std::string& path, int flags, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | flags, mode);
  if (fd < 0) return -1;
  const int now = ::fcntl(fd, F_GETFL);
  if (now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

std::string openFailureText(const std::string& path, int error) {
  struct stat st {};
  if (error == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
    return "no process reads the pipe";
  return std::strerror(error);
}

FileLayer& hostFiles() {
  static HostFiles files;
  return files;
}

}  // namespace platform
