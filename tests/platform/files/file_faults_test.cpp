// A replace that meets a read-only or full folder, or a kill before its rename: the old file or
// the new one is there, whole, and no temporary file outlives the next start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_layer.h"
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
    const Status status = hostFiles().replaceFile("XFILES\\A.MOD", kNew, FileRole::kStored);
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
// no listing shows and which a process that looks into the folder removes once it is stale.
TEST(FileFaults, AKillBeforeTheRenameIsSweptUpAtTheNextStart) {
  test_support::TempDir dir;
  test_support::InDirectory in(dir.path());
  fs::create_directory(dir.path() / "XFILES");
  dir.write("XFILES/A.MOD", kOld);

  ASSERT_EQ(test_support::killBeforeRename(
                [] { (void)hostFiles().replaceFile("XFILES\\A.MOD", kNew, FileRole::kStored); }),
            KillOutcome::kKilledBeforeRename);
  EXPECT_EQ(dir.read("XFILES/A.MOD"), kOld);
  const auto left = test_support::replaceTemporaries(dir.path() / "XFILES");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(dir.read("XFILES/" + left[0]), kNew) << "written whole before the rename";
  test_support::ageReplaceTemporaries(dir.path() / "XFILES");

  // Names that only look alike stay.
  for (const std::string& name :
       {std::string(".~B.MOD.tmp"), std::string("B.MOD.1-0.tmp"), std::string(".~.12-0.tmp")})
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
  EXPECT_EQ(test_support::replaceTemporaries(dir.path() / "XFILES"), std::vector<std::string>{});
  for (const char* name : {".~B.MOD.tmp", "B.MOD.1-0.tmp", ".~.12-0.tmp"})
    EXPECT_TRUE(fs::exists(dir.path() / "XFILES" / name)) << name;
  EXPECT_EQ(dir.read("XFILES/A.MOD"), kOld);
  EXPECT_EQ(sweepTemporaries("XFILES"), 0) << "asked directly, a sweep finds nothing more";
}

// Only what is certainly stale is swept: the writer's lock is free and the file has not been
// written to for a long while. The name's process id tells nothing: a writer in another PID
// namespace sharing the folder is unknown here, and an id may be taken again by another process.
TEST(FileFaults, TheSweepTakesOnlyWhatNoWriterHolds) {
  // A process id that is no process here, as a writer's in another PID namespace is.
  const pid_t gone = [] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
  }();
  struct Case {
    const char* what;
    bool liveWriter;  // a writer stopped before its rename holds the file
    pid_t owner;      // the process id in the file's name
    bool old;         // last written long ago
    bool swept;
  };
  const Case cases[] = {
      {"a live writer unknown here (another PID namespace), long stopped", true, gone, true, false},
      {"a live writer unknown here, just now", true, gone, false, false},
      {"a live writer known here", true, 0, true, false},
      {"nobody's, a process gone, just written (a writer that cannot lock)", false, gone, false,
       false},
      {"nobody's, a process gone, long ago", false, gone, true, true},
      {"nobody's, its id taken by another process, long ago", false, ::getppid(), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    test_support::InDirectory in(dir.path());
    fs::create_directory(dir.path() / "XFILES");
    dir.write("XFILES/A.MOD", kOld);
    const fs::path folder = dir.path() / "XFILES";
    std::optional<test_support::StoppedBeforeRename> writer;
    if (c.liveWriter) {
      writer.emplace(
          [] { (void)hostFiles().replaceFile("XFILES\\A.MOD", kNew, FileRole::kStored); });
      ASSERT_EQ(writer->outcome(), KillOutcome::kKilledBeforeRename);
    } else {
      dir.write("XFILES/.~A.MOD.1-0.tmp", kNew);
    }
    auto left = test_support::replaceTemporaries(folder);
    ASSERT_EQ(left.size(), 1u);
    // The file renamed to carry the owner's id keeps its lock: the lock is the file's.
    const std::string name =
        ".~A.MOD." + std::to_string(c.owner ? c.owner : writer->pid()) + "-0.tmp";
    if (left[0] != name) fs::rename(folder / left[0], folder / name);
    if (c.old) test_support::ageReplaceTemporaries(folder);

    // Swept by another process, as the next start does.
    const auto swept =
        test_support::answerWithin(10, [] { return std::to_string(sweepTemporaries("XFILES")); });
    if (!swept) {
      ADD_FAILURE() << "the sweep waited for ever";
      continue;
    }
    EXPECT_EQ(*swept, c.swept ? "1" : "0");
    EXPECT_EQ(test_support::replaceTemporaries(folder),
              c.swept ? std::vector<std::string>{} : std::vector<std::string>{name});
    EXPECT_EQ(dir.read("XFILES/A.MOD"), kOld);
    if (writer) {
      // Once its writer is gone the file is stale, when old enough.
      writer->kill();
      test_support::ageReplaceTemporaries(folder);
      EXPECT_EQ(sweepTemporaries("XFILES"), 1);
    }
  }
}

}  // namespace
}  // namespace platform
