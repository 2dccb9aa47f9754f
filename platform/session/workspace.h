// The folder the interactive programs work in: XFILES, ZENTRAPR.INI, the batch files, the tables.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/files/file_layer.h"
#include "platform/session/session.h"

namespace platform {

// Where the installed share may be for a program at `executable`: ../share/zentra and ../share
// beside its bin/, and from the build tree's bin/ the source tree's share/. Empty when the
// executable is not known.
std::vector<std::filesystem::path> installedShareDirectories(
    const std::filesystem::path& executable);

// The running program's own file (/proc/self/exe); empty when it cannot be told.
std::filesystem::path runningExecutable();

// What the choice reads from the environment; an empty variable counts as unset.
struct WorkspaceEnvironment {
  std::optional<std::string> option;           // --workspace DIR
  std::optional<std::string> zentraWorkspace;  // ZENTRA_WORKSPACE
  std::optional<std::string> xdgDataHome;      // XDG_DATA_HOME
  std::optional<std::string> home;             // HOME
};

// The host's variables, with the --workspace value given (empty: none).
WorkspaceEnvironment hostWorkspaceEnvironment(const std::string& option);

enum class WorkspaceSource { kOption, kEnvironment, kCurrentDirectory, kUserData };

struct WorkspaceChoice {
  std::filesystem::path directory;
  WorkspaceSource source;
};

using IsDirectory = std::function<bool(const std::filesystem::path&)>;

// --workspace, else ZENTRA_WORKSPACE (each must name a directory), else `current` when it holds
// XFILES, else $XDG_DATA_HOME/zentra (an absolute XDG_DATA_HOME only), else ~/.local/share/zentra.
Result<WorkspaceChoice> chooseWorkspace(const WorkspaceEnvironment& environment,
                                        const std::filesystem::path& current,
                                        const IsDirectory& isDirectory);

// Makes the user's own workspace ready: when it has no XFILES yet, creates it and copies in what
// the first share holding an XFILES has (its files and its XFILES' files) through `files`, never
// replacing a file already there; XFILES appears only once its models are all in. The answer is
// the share copied from, or none when nothing was seeded.
Result<std::optional<std::filesystem::path>> seedWorkspace(
    const std::filesystem::path& workspace, const std::vector<std::filesystem::path>& shares,
    FileLayer& files);

// For an interactive program: chooses the workspace from the host's environment and
// options.workspace, seeds the user's own (a folder named gets an empty XFILES when it has none),
// says on stderr where it is when it is not the current directory, and enters it; the session's own
// files (key script, dumps) stay where the shell named them. A failure is one line on stderr,
// program name first, and false.
bool enterWorkspace(SessionOptions& options, const std::vector<std::filesystem::path>& shares);

}  // namespace platform
