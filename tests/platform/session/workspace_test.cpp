/*
 * Checks how the workspace directory is chosen and how it is first filled. The choice is tested as
 * a table against an invented set of directories, so it does not touch the disk. Seeding works on
 * real files in a temporary directory, in three steps that build on one another: a first copy, a
 * second call that must change nothing, and a target that cannot be created.
 */
#include "platform/session/workspace.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/temp_dir.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

TEST(Workspace, TheChoiceFollowsOptionVariableCurrentDirectoryThenTheUsersOwn) {
  struct Case {
    const char* name;
    // Filled in the order option, environment variable, XDG_DATA_HOME and HOME; {} leaves one
    // unset.
    WorkspaceEnvironment environment;
    std::set<fs::path> directories;  // what exists
    std::string chosen;              // empty: refused with `error`
    WorkspaceSource source;
    std::string error;
  };
  // Neither set contains /x or /h, so the user's own directory is chosen without having to exist
  // yet.
  const std::set<fs::path> withXfiles = {"/cwd", "/cwd/XFILES", "/w", "/e"};
  const std::set<fs::path> bare = {"/cwd", "/w", "/e"};
  // A directory named by option or variable that does not exist is an error, not a reason to try
  // the next source: /none is refused although /e or /cwd/XFILES is there.
  const Case cases[] = {
      {"option first", {"/w", "/e", "/x", "/h"}, withXfiles, "/w", WorkspaceSource::kOption, ""},
      {"option relative to the current directory",
       {"sub", {}, {}, "/h"},
       {"/cwd", "/cwd/sub"},
       "/cwd/sub",
       WorkspaceSource::kOption,
       ""},
      {"option not a directory",
       {"/none", "/e", {}, "/h"},
       bare,
       "",
       WorkspaceSource::kOption,
       "--workspace: /none is not a directory"},
      {"variable", {{}, "/e", "/x", "/h"}, withXfiles, "/e", WorkspaceSource::kEnvironment, ""},
      {"empty variable counts as unset",
       {{}, "", {}, "/h"},
       withXfiles,
       "/cwd",
       WorkspaceSource::kCurrentDirectory,
       ""},
      {"variable not a directory",
       {{}, "/none", {}, "/h"},
       withXfiles,
       "",
       WorkspaceSource::kEnvironment,
       "ZENTRA_WORKSPACE: /none is not a directory"},
      {"current directory with XFILES",
       {{}, {}, "/x", "/h"},
       withXfiles,
       "/cwd",
       WorkspaceSource::kCurrentDirectory,
       ""},
      {"XDG_DATA_HOME", {{}, {}, "/x", "/h"}, bare, "/x/zentra", WorkspaceSource::kUserData, ""},
      {"relative XDG_DATA_HOME ignored",
       {{}, {}, "x", "/h"},
       bare,
       "/h/.local/share/zentra",
       WorkspaceSource::kUserData,
       ""},
      {"HOME", {{}, {}, {}, "/h"}, bare, "/h/.local/share/zentra", WorkspaceSource::kUserData, ""},
      {"nothing to go by",
       {},
       bare,
       "",
       WorkspaceSource::kUserData,
       "no workspace: the current directory has no XFILES and HOME is not set; give --workspace "
       "DIR or set ZENTRA_WORKSPACE"},
  };
  for (const Case& c : cases) {
    // Stands in for the disk. Normalising first lets a path written with "." or ".." parts match
    // its plain entry in the set.
    const auto chosen = chooseWorkspace(c.environment, "/cwd", [&](const fs::path& path) {
      return c.directories.count(path.lexically_normal()) > 0;
    });
    // In a refused case only the message is compared; the source given in the table is not.
    if (c.chosen.empty()) {
      ASSERT_FALSE(chosen) << c.name;
      EXPECT_EQ(chosen.error(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(chosen) << c.name << ": " << chosen.error();
    EXPECT_EQ(chosen.value().directory, fs::path(c.chosen)) << c.name;
    EXPECT_EQ(chosen.value().source, c.source) << c.name;
  }
}

TEST(Workspace, SeedingCopiesTheShareOnceAndKeepsTheUsersFiles) {
  test_support::TempDir dir;
  const fs::path share = dir.path() / "share";
  // Its parent does not exist either, so seeding has to create both levels.
  const fs::path workspace = dir.path() / "data" / "zentra";
  fs::create_directories(share / "XFILES");
  dir.write("share/PASNET.BAT", "bat");
  dir.write("share/XFILES/A.MOD", "a");
  const fs::path emptyShare = dir.path() / "empty";
  fs::create_directories(emptyShare);

  // A share without XFILES is passed over.
  auto seeded = seedWorkspace(workspace, {emptyShare, share}, hostFiles());
  ASSERT_TRUE(seeded) << seeded.error();
  // Success carries an optional path: the share that was copied, or nothing when the workspace was
  // left alone.
  ASSERT_TRUE(seeded.value());
  EXPECT_EQ(*seeded.value(), share);
  EXPECT_EQ(dir.read("data/zentra/PASNET.BAT"), "bat");
  EXPECT_EQ(dir.read("data/zentra/XFILES/A.MOD"), "a");

  // The user's changes and removals stay: a workspace with XFILES is not seeded again.
  dir.write("data/zentra/XFILES/A.MOD", "mine");
  // The removed file is still in the share, so a second copy would bring it back and be noticed
  // below.
  fs::remove(workspace / "PASNET.BAT");
  seeded = seedWorkspace(workspace, {share}, hostFiles());
  ASSERT_TRUE(seeded) << seeded.error();
  EXPECT_FALSE(seeded.value());
  EXPECT_EQ(dir.read("data/zentra/XFILES/A.MOD"), "mine");
  EXPECT_FALSE(fs::exists(workspace / "PASNET.BAT"));

  // A home that cannot hold it: a plain file in the way.
  dir.write("file", "");
  seeded = seedWorkspace(dir.path() / "file" / "zentra", {share}, hostFiles());
  ASSERT_FALSE(seeded);
  // Only the beginning of the message is compared; the reason after the colon is left open.
  EXPECT_NE(seeded.error().find("cannot create the workspace " +
                                (dir.path() / "file" / "zentra").string() + ": "),
            std::string::npos)
      << seeded.error();
}

}  // namespace
}  // namespace platform
