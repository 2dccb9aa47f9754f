// Writing a whole file so that a failure never leaves it half-written: the text goes to a new
// file beside the target, is flushed to disk and renamed over the target.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct ReplaceFailure {
  enum Stage { kCreate, kWrite, kRename } stage;
  std::string cause;  // the system's words for it ("No such file or directory")
};

// Replaces `hostFile` with `text`; nothing when it worked. On failure the old file is as it was
// and no temporary file is left.
std::optional<ReplaceFailure> replaceFile(const std::string& hostFile, std::string_view text);

}  // namespace platform
