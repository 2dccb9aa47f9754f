/*
 * Picks the folder the interactive programs work in, fills it when it is the user's own and still
 * lacks XFILES, and makes it the process's current directory. enterWorkspace drives the rest: it
 * gathers the environment, has chooseWorkspace pick a folder and its source, and lets that source
 * decide what is prepared. The presence of XFILES is the one lasting mark of a prepared workspace,
 * so it is tested before seeding and created last by it. The choice reaches the disk only through
 * the IsDirectory callback, while seeding reads and writes file contents through the FileLayer it
 * is given.
 */
#include "platform/session/workspace.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "numtext/number_text.h"
#include "platform/files/file_layer.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Tests for empty text again because a WorkspaceEnvironment can be filled by a caller that does
// not go through variable().
bool isSet(const std::optional<std::string>& value) {
  return value && !value->empty();
}

// Copies the files of `from` into `to` by the file layer's safe replace, so that a fault leaves
// no half-written file; whatever already stands at a name in `to` is left as it is.
Status copyMissingFiles(FileLayer& files, const fs::path& from, const fs::path& to) {
  auto entries = files.listDirectory(from.string());
  if (!entries) return failure(entries.error());
  for (const HostEntry& entry : entries.value()) {
    // Subfolders are skipped, not descended into, which is why seedWorkspace copies a share's
    // XFILES in a call of its own.
    if (entry.kind != EntryKind::kFile) continue;
    const fs::path target = to / entry.name;
    std::error_code error;
    // symlink_status does not follow links, so even a dangling link at the target counts as
    // present. A status that cannot be read is not not_found either, and that entry is skipped
    // too.
    if (fs::symlink_status(target, error).type() != fs::file_type::not_found) continue;
    auto text = files.readFile((from / entry.name).string(), kMaxTextFileBytes, FileRole::kStored);
    if (!text) return failure(text.error());
    if (Status written = files.replaceFile(target.string(), text.value(), FileRole::kStored);
        !written)
      return written;
  }
  return success();
}

}  // namespace

// The order is a preference, since seedWorkspace stops at the first entry holding XFILES. For
// /usr/bin/prog the list starts with /usr/share/zentra, then /usr/share.
std::vector<fs::path> installedShareDirectories(const fs::path& executable) {
  std::vector<fs::path> directories;
  if (executable.empty()) return directories;
  const fs::path bin = executable.parent_path();
  const fs::path prefix = bin.parent_path();
  directories.push_back(prefix / "share" / "zentra");
  directories.push_back(prefix / "share");
  // A program run from the build tree has no installation: the source tree supplies it.
  std::error_code error;
  // equivalent compares the directories themselves, not their spelling, so a path through a
  // symlink still matches. When either cannot be examined it yields false and the source share is
  // left out.
  if (fs::equivalent(bin, ZENTRA_BUILD_BIN_DIR, error))
    directories.push_back(ZENTRA_SOURCE_SHARE_DIR);
  return directories;
}

fs::path runningExecutable() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : path;
}

WorkspaceEnvironment hostWorkspaceEnvironment(const std::string& option) {
  WorkspaceEnvironment environment;
  if (!option.empty()) environment.option = option;
  environment.zentraWorkspace = variable("ZENTRA_WORKSPACE");
  environment.xdgDataHome = variable("XDG_DATA_HOME");
  environment.home = variable("HOME");
  return environment;
}

Result<WorkspaceChoice> chooseWorkspace(const WorkspaceEnvironment& environment,
                                        const fs::path& current, const IsDirectory& isDirectory) {
  const auto named = [&](const std::optional<std::string>& value, const char* what,
                         WorkspaceSource source) -> Result<WorkspaceChoice> {
    // Joining with an absolute value drops `current`: from /work, "models" gives /work/models but
    // "/srv/models" stays /srv/models.
    const fs::path directory = current / *value;
    if (!isDirectory(directory))
      return failure(std::string(what) + ": " + numtext::shownName(*value) + " is not a directory");
    return WorkspaceChoice{directory.lexically_normal(), source};
  };
  // A name given explicitly settles the matter: if it is no directory the call fails and does not
  // fall through to the next candidate.
  if (isSet(environment.option))
    return named(environment.option, "--workspace", WorkspaceSource::kOption);
  if (isSet(environment.zentraWorkspace))
    return named(environment.zentraWorkspace, "ZENTRA_WORKSPACE", WorkspaceSource::kEnvironment);
  if (isDirectory(current / "XFILES"))
    return WorkspaceChoice{current, WorkspaceSource::kCurrentDirectory};
  // A relative XDG_DATA_HOME is to be ignored.
  if (isSet(environment.xdgDataHome) && fs::path(*environment.xdgDataHome).is_absolute())
    return WorkspaceChoice{fs::path(*environment.xdgDataHome) / "zentra",
                           WorkspaceSource::kUserData};
  if (isSet(environment.home))
    return WorkspaceChoice{fs::path(*environment.home) / ".local" / "share" / "zentra",
                           WorkspaceSource::kUserData};
  return failure(
      "no workspace: the current directory has no XFILES and HOME is not set; "
      "give --workspace DIR or set ZENTRA_WORKSPACE");
}

Result<std::optional<fs::path>> seedWorkspace(const fs::path& workspace,
                                              const std::vector<fs::path>& shares,
                                              FileLayer& files) {
  std::error_code error;
  // An existing XFILES, even an empty one, ends the work here as a success with no share to
  // report.
  if (fs::is_directory(workspace / "XFILES", error)) return std::optional<fs::path>();
  // The models are gathered beside XFILES and renamed into place last: XFILES is what says the
  // workspace is seeded, so a seed cut short is done again whole at the next start.
  const fs::path staging = workspace / ".XFILES.seeding";
  fs::create_directories(workspace, error);
  // Leftovers of an interrupted seed must go first, because copyMissingFiles would keep them as
  // files already present. Each step runs only if the one before succeeded, so `error` still holds
  // the first failure for the message.
  if (!error) fs::remove_all(staging, error);
  if (!error) fs::create_directory(staging, error);
  if (error)
    return failure("cannot create the workspace " + numtext::shownName(workspace.string()) + ": " +
                   error.message());
  for (const fs::path& share : shares) {
    if (!fs::is_directory(share / "XFILES", error)) continue;
    // These files go straight into the workspace, not through staging. If a later step fails they
    // remain, and the next attempt passes over them.
    if (Status copied = copyMissingFiles(files, share, workspace); !copied)
      return failure(copied.error());
    if (Status copied = copyMissingFiles(files, share / "XFILES", staging); !copied)
      return failure(copied.error());
    // Staging lies in the same folder as its target, so this is a plain rename and XFILES appears
    // with all its models at once.
    fs::rename(staging, workspace / "XFILES", error);
    if (error)
      return failure("cannot create " + numtext::shownName((workspace / "XFILES").string()) + ": " +
                     error.message());
    return std::optional<fs::path>(share.lexically_normal());
  }
  // With no usable share the empty staging folder becomes XFILES. The workspace then counts as
  // seeded, and later starts will not copy models into it.
  fs::rename(staging, workspace / "XFILES", error);
  if (error)
    return failure("cannot create " + numtext::shownName((workspace / "XFILES").string()) + ": " +
                   error.message());
  return std::optional<fs::path>();
}

bool enterWorkspace(SessionOptions& options, const std::vector<fs::path>& shares) {
  const auto say = [&](const std::string& line) {
    std::cerr << options.programName << ": " << line << '\n';
  };
  std::error_code error;
  const fs::path current = fs::current_path(error);
  if (error) {
    say("cannot tell the current directory: " + error.message());
    return false;
  }
  auto choice = chooseWorkspace(hostWorkspaceEnvironment(options.workspace), current,
                                [](const fs::path& path) {
                                  // A path that cannot be examined counts as no directory, so the
                                  // choice moves on or reports it instead of throwing.
                                  std::error_code ignored;
                                  return fs::is_directory(path, ignored);
                                });
  if (!choice) {
    say(choice.error());
    return false;
  }
  const fs::path& directory = choice.value().directory;
  // Already in place: nothing is created, printed or changed in `options`.
  if (choice.value().source == WorkspaceSource::kCurrentDirectory) return true;
  for (std::string* path : {&options.keysFile, &options.dump, &options.dumpAttrs, &options.dumpPng})
    if (!path->empty()) *path = (current / *path).string();
  std::string line = "using the workspace " + numtext::shownName(directory.string());
  if (choice.value().source != WorkspaceSource::kUserData) {
    // A folder named to work in gets the models' folder, so that saves there have a place.
    if (!fs::is_directory(directory / "XFILES", error)) {
      fs::create_directory(directory / "XFILES", error);
      if (error) {
        say("cannot create " + numtext::shownName((directory / "XFILES").string()) + ": " +
            error.message());
        return false;
      }
    }
  } else {
    // Only the user's own folder is seeded from a share; the choice does not require it to exist,
    // so seedWorkspace creates it.
    auto seeded = seedWorkspace(directory, shares, hostFiles());
    if (!seeded) {
      say(seeded.error());
      return false;
    }
    if (seeded.value())
      line += " (created from " + numtext::shownName(seeded.value()->string()) + ")";
  }
  // The directory changes only after the preparation has succeeded, so a failure before this
  // leaves the process where it started.
  if (::chdir(directory.c_str()) != 0) {
    say("cannot enter the workspace " + numtext::shownName(directory.string()) + ": " +
        std::generic_category().message(errno));
    return false;
  }
  // Held back until the folder is entered, so a failed start prints its error line alone.
  say(line);
  return true;
}

}  // namespace platform
