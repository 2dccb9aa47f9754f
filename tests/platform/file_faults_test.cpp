// A replace that meets a read-only or full folder, or a kill before its rename: the old file or
// the new one is there, whole, and no temporary file outlives the next start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_layer.h"
#include "tests/support/faulty_folder.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::FaultyFolder;
using test_support::FolderFault;
using test_support::KillOutcome;

const std::string kOld = "the old model, whole\r\n";
const std::string kNew = std::string(3000, 'n') + "\r\n";  // spans a block or so

TEST(FileFaults, AFaultyFolderKeepsTheOldFileOrNone) {
  struct Case {
    const char* what;
    FolderFault fault;
    bool oldFile;
    std::vector<std::string> reasons;  // the system's word, by who runs the test
  };
  const Case cases[] = {
      {"read-only, over a file",
       FolderFault::kReadOnly,
       true,
       {"Permission denied", "Read-only file system"}},
      {"read-only, a new file",
       FolderFault::kReadOnly,
       false,
       {"Permission denied", "Read-only file system"}},
      {"full, over a file", FolderFault::kFull, true, {"No space left on device"}},
      {"full, a new file", FolderFault::kFull, false, {"No space left on device"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    fs::create_directory(dir.path() / "XFILES");
    if (c.oldFile) dir.write("XFILES/A.MOD", kOld);
    FaultyFolder folder(dir.path() / "XFILES", c.fault);
    if (!folder.unavailable().empty()) {
      std::cout << "skipped (" << c.what << "): " << folder.unavailable() << "\n";
      continue;
    }
    test_support::InDirectory in(dir.path());
    const Status status = replaceFile("XFILES\\A.MOD", kNew);
    ASSERT_FALSE(status.ok());
    bool named = false;
    for (const std::string& reason : c.reasons)
      named = named || status.error().ends_with("(" + reason + ")");
    EXPECT_TRUE(named && status.error().starts_with("XFILES\\A.MOD: cannot ")) << status.error();
    if (c.oldFile)
      EXPECT_EQ(dir.read("XFILES/A.MOD"), kOld);
    else
      EXPECT_FALSE(fs::exists(dir.path() / "XFILES" / "A.MOD"));
    EXPECT_EQ(test_support::replaceTemporaries(dir.path() / "XFILES"), std::vector<std::string>{});
  }
}

// A kill between the write and the rename leaves the old file and a whole temporary one, which
// no listing shows and the next process that looks into the folder removes.
TEST(FileFaults, AKillBeforeTheRenameIsSweptUpAtTheNextStart) {
  test_support::TempDir dir;
  test_support::InDirectory in(dir.path());
  fs::create_directory(dir.path() / "XFILES");
  dir.write("XFILES/A.MOD", kOld);

  ASSERT_EQ(test_support::killBeforeRename([] { (void)replaceFile("XFILES\\A.MOD", kNew); }),
            KillOutcome::kKilledBeforeRename);
  EXPECT_EQ(dir.read("XFILES/A.MOD"), kOld);
  const auto left = test_support::replaceTemporaries(dir.path() / "XFILES");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(dir.read("XFILES/" + left[0]), kNew) << "written whole before the rename";

  // Another process's file and names that only look alike stay.
  const std::string live = ".~B.MOD." + std::to_string(::getppid()) + "-0.tmp";
  for (const std::string& name :
       {live, std::string(".~B.MOD.tmp"), std::string("B.MOD.1-0.tmp"), std::string(".~.12-0.tmp")})
    dir.write("XFILES/" + name, "kept");

  auto listed = hostFiles().listDirectory("XFILES");
  ASSERT_TRUE(listed);
  for (const HostEntry& entry : listed.value())
    EXPECT_FALSE(isReplaceTemporary(entry.name)) << entry.name << " is listed";

  // The next start, a fresh process, sweeps as it lists the folder.
  const pid_t next = ::fork();
  if (next == 0) {
    (void)hostFiles().listDirectory("xfiles");
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(next, &status, 0);
  EXPECT_EQ(test_support::replaceTemporaries(dir.path() / "XFILES"),
            (std::vector<std::string>{live}))
      << "only the live process's temporary file is left";
  for (const char* name : {".~B.MOD.tmp", "B.MOD.1-0.tmp", ".~.12-0.tmp"})
    EXPECT_TRUE(fs::exists(dir.path() / "XFILES" / name)) << name;
  EXPECT_EQ(dir.read("XFILES/A.MOD"), kOld);

  // Asked directly, a sweep finds nothing more.
  EXPECT_EQ(sweepTemporaries("XFILES"), 0);
}

}  // namespace
}  // namespace platform
