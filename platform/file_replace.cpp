/*
 * Takes the text through create, write, sync, close and rename; the first step to fail decides the
 * reported cause.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

std::optional<ReplaceFailure> replaceFile(const std::string& hostFile, std::string_view text) {
  std::string temporary;
  int fd = -1;
  // A name of our own beside the target: O_EXCL never reuses a file that already stands there.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // Target a.txt and process 42 give a.txt.42-0.tmp, then a.txt.42-1.tmp. Standing in the
    // target's directory lets rename work, which cannot cross file systems.
    temporary =
        hostFile + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return ReplaceFailure{ReplaceFailure::kCreate, std::strerror(errno)};

  std::size_t written = 0;
  while (written < text.size()) {
    // write may take fewer bytes than asked, so each round goes on from where the last one
    // stopped.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  bool ok = written == text.size() && ::fsync(fd) == 0;
  // Kept at once, because the close and unlink calls below can overwrite errno.
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  ReplaceFailure::Stage stage = ReplaceFailure::kWrite;
  if (ok && std::rename(temporary.c_str(), hostFile.c_str()) != 0) {
    ok = false;
    saved = errno;
    stage = ReplaceFailure::kRename;
  }
  if (ok) return std::nullopt;
  ::unlink(temporary.c_str());
  return ReplaceFailure{stage, std::strerror(saved)};
}

}  // namespace platform
