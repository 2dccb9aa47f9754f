// The one way the programs reach files: read, replace, remove and list, with one set of messages
// and DOS names resolved on a case-sensitive file system.
//
// Names. Every operation takes the file's name as the program knows it: a DOS path
// (XFILES\PASSIVE.TMP, a drive letter dropped) or a host path given on a command line, which is a
// DOS path too as long as it holds no backslash. Each failure names the file exactly as it was
// passed, then what failed and the system's reason:
//   XFILES\A.MOD: cannot open (No such file or directory)
// The verbs are "cannot open", "cannot read", "cannot create", "cannot write", "cannot remove".
//
// Resolution (resolveHostPath). A DOS name does not care about case, the host file system does.
// Each element of the path is taken as it is when an entry of that name exists; otherwise as the
// single entry of its directory whose name matches it without regard to case (a-z and A-Z).
// When no entry matches, or two or more do (a.mod and A.MOD, neither written as asked), the
// element is taken as written: a read then fails with "No such file or directory" rather than
// guessing, and a create makes the name as written. "", "." and ".." are kept as they are.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace platform {

// The host path of a DOS name, each element resolved as described above.
std::string resolveHostPath(std::string_view name);

enum class EntryKind { kFile, kDirectory, kOther };

// One entry of a directory, as stat (following symbolic links) sees it.
struct HostEntry {
  std::string name;  // as it is on disk
  EntryKind kind = EntryKind::kOther;
  mode_t permissions = 0;  // the permission bits only
  uid_t owner = 0;
  gid_t group = 0;
};

// What a name stands for, which decides what may be found at it.
enum class FileRole {
  // A file the programs keep or read as their own: a model, the printer settings, the design
  // for ZENTRA, an alignment table. A regular file and nothing else; a save stays in the folder
  // the name names.
  kStored,
  // What the user named on a command line for a command's output or input (-o, --export,
  // --dump, --keys-file): as a shell's redirection would take it, also a device, a terminal or
  // a pipe, and a symbolic link wherever it leads. The name "-" (kStandardStreamName) is the
  // process's standard input for a read and its standard output for a replace.
  kNamedStream,
};

// The named stream that stands for standard input or output, as the shell's tools take "-". A
// file of that name is still reached as ./-, and a stored file named "-" is a file like any other.
inline constexpr std::string_view kStandardStreamName = "-";

class FileLayer {
 public:
  virtual ~FileLayer() = default;

  // The whole file; a file larger than `maxBytes` is an error ("cannot read (larger than 1 MiB)").
  // Nothing waits for a peer: a stored file that is a pipe or a device is refused at once
  // ("cannot read (a named pipe, not a file)"), and a named stream that is a pipe no process
  // writes to reads as empty. Standard input is read to its end and left open; its errors name
  // it "standard input".
  virtual Result<std::string> readFile(const std::string& name, std::size_t maxBytes,
                                       FileRole role) = 0;

  // Makes the file hold `text`, so that a failure never leaves it half-written:
  // - a regular file (or none yet) is written as a new file beside it, flushed to disk and
  //   renamed over it; it keeps the permission bits (and, where allowed, the owner) of the file
  //   it replaces, and a new file gets 0666 less the umask;
  // - a symbolic link is followed, and its target replaced; the link stays a link. A stored
  //   file's link must lead to an existing file in the folder the name names (or below it):
  //   a save never leaves its folder, and never creates a file where a dangling link points.
  //   The folder itself may be a link; that is the user's choice;
  // - a named stream that is a character device (/dev/null, a printer, a terminal) or a FIFO is
  //   written in place: it cannot be replaced by a file, and renaming over it would destroy the
  //   device node. A FIFO that no process reads fails at once. A stored file is never a device
  //   or a pipe: that is refused, as a directory, a block device or a socket always is.
  // Standard output takes the bytes as they are, after what stdio holds for it; its errors name
  // it "standard output". A reader that has gone is a write error (EPIPE), never SIGPIPE, here
  // and for a pipe written in place.
  // On failure an earlier file is as it was and no temporary file is left. The temporary file is
  // named .~NAME.<pid>-<n>.tmp, NAME cut short where the whole would not fit a file name; it is
  // locked (flock) while it is written. One that a killed process left is swept up (see
  // sweepTemporaries) the first time the host layer lists or replaces into its directory, which
  // a program does as it starts. With ZENTRA_STOP_BEFORE_RENAME set in the environment the
  // process stops itself (SIGSTOP) between the last write and the rename, for fault tests.
  virtual Status replaceFile(const std::string& name, std::string_view text, FileRole role) = 0;

  virtual Status removeFile(const std::string& name) = 0;

  // The entries of a directory except ".", ".." and a replace's temporary files, in no
  // particular order. Entries that vanish
  // or cannot be looked at while listed (a dangling symbolic link) are left out.
  virtual Result<std::vector<HostEntry>> listDirectory(const std::string& name) = 0;
};

// The real file system.
FileLayer& hostFiles();

// Removes from `directory` (a DOS name, "" for the current one) the temporary files of replaces
// that are certainly stale: nobody holds the lock its writer holds until the rename, and it has
// not been written to for kStaleTemporaryAge. The answer is how many. The name's process id
// decides nothing: in another PID namespace sharing the folder a live writer's id is unknown.
int sweepTemporaries(const std::string& directory);

// How long an unlocked temporary file is left alone: a writer that cannot lock (an older build,
// a file system without locks) renames within moments.
constexpr int kStaleTemporaryAge = 3600;  // seconds

// Whether a file name (without its directory) has the pattern of a replace's temporary file.
bool isReplaceTemporary(std::string_view fileName);

// The model reader's bound: a model file is a few hundred bytes.
constexpr std::size_t kMaxTextFileBytes = std::size_t(1) << 20;

// Opens `path` for writing (`flags` beside O_WRONLY) without waiting for a peer: a FIFO that no
// process reads fails at once (ENXIO), a serial line does not wait for its carrier. Once open the
// descriptor blocks again, so that writes are whole. -1 with errno set on failure.
int openWithoutWaiting(const std::string& path, int flags, mode_t mode = 0);

// The system's reason for a failed open of `path`, in words; a FIFO without a reader says so.
std::string openFailureText(const std::string& path, int error);

}  // namespace platform
