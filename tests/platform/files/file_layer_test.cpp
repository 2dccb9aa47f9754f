/*
 * Runs the host file layer against a real file system: lookup of DOS names regardless of case,
 * reads up to a limit, replacement, removal and listing. Apart from the terminal test, a test
 * enters a Workspace, makes its files relative to the current directory, calls the layer and
 * compares exact error texts and the bytes left on disk. The larger tests are tables whose rows
 * prepare a target and state the outcome; the last two run their rows for both file roles, as a
 * stored file and as a named stream. The tests change the current directory, the umask and
 * descriptors 0 and 1, which belong to the whole process, so they cannot share it with tests
 * running at the same time.
 */
#include "platform/files/file_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/faulty_folder.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, made current for the test's scope and removed afterwards.
class Workspace {
 public:
  Workspace() : here_(temp_.path()) {}
  const fs::path& root() const { return temp_.path(); }

 private:
  // Declared before here_ so that the directory exists when it is entered. Destruction runs the
  // other way: the old current directory comes back first, then the tree is removed.
  test_support::TempDir temp_;
  test_support::InDirectory here_;
};

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// can be read back as soon as this returns.
void writeBytes(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
// A file that cannot be opened gives an empty string, so a comparison with expected text fails
// instead of throwing.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes each path of `entries` below the current directory: a trailing "/" makes a directory.
void makeEntries(const std::vector<std::string>& entries) {
  // Entries are made in the order given, and writing a file does not make its directory: "xfiles/"
  // has to stand before "xfiles/a.mod".
  for (const std::string& entry : entries) {
    if (entry.ends_with('/'))
      fs::create_directories(entry);
    else
      writeBytes(entry, "x");
  }
}

// Every temporary file the replace may have left below `directory`: NAME.<pid>-<n>.tmp.
std::vector<std::string> leftovers(const fs::path& directory) {
  // For process 123 the mark is ".123-", found in a name such as A.MOD.123-0.tmp. Only the last
  // component of a path is searched, so a workspace whose own path holds the mark does no harm.
  const std::string mark = "." + std::to_string(::getpid()) + "-";
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(directory))
    if (e.path().filename().string().find(mark) != std::string::npos)
      found.push_back(e.path().string());
  return found;
}

// Looks at the node itself and does not follow a link. A missing path gives 0, for which S_ISREG,
// S_ISCHR and S_ISSOCK are all false.
mode_t modeOf(const fs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(FileLayer, ResolvesDosNamesWithoutRegardToCase) {
  const std::string root = "@ROOT@";  // stands for the workspace's absolute path
  // `host` is the exact string expected, not merely a path to the same file: dot and dot-dot parts
  // stay in it. Components are matched one by one, so with only xfiles/ present XFILES\NEW.MOD
  // becomes xfiles/NEW.MOD. Where xfiles/ and Xfiles/ both match and neither is exact, the name is
  // kept as XFILES/A.MOD.
  const struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::string name;
    std::string host;
  } cases[] = {
      {"as written", {"XFILES/", "XFILES/A.MOD"}, "XFILES\\A.MOD", "XFILES/A.MOD"},
      {"all lower case", {"xfiles/", "xfiles/a.mod"}, "XFILES\\A.MOD", "xfiles/a.mod"},
      {"mixed case", {"Xfiles/", "Xfiles/A.mod"}, "XFILES\\A.MOD", "Xfiles/A.mod"},
      {"the exact name wins",
       {"xfiles/", "xfiles/a.mod", "xfiles/A.MOD"},
       "xfiles\\A.MOD",
       "xfiles/A.MOD"},
      {"two files differing in case: taken as written",
       {"xfiles/", "xfiles/a.mod", "xfiles/A.Mod"},
       "XFILES\\A.MOD",
       "xfiles/A.MOD"},
      {"two directories differing in case: taken as written",
       {"xfiles/", "Xfiles/", "xfiles/a.mod"},
       "XFILES\\A.MOD",
       "XFILES/A.MOD"},
      {"a missing file: taken as written", {"xfiles/"}, "XFILES\\NEW.MOD", "xfiles/NEW.MOD"},
      {"a missing directory: the rest as written", {"a.mod"}, "XFILES\\A.MOD", "XFILES/A.MOD"},
      {"a file where a directory belongs", {"xfiles"}, "XFILES\\A.MOD", "xfiles/A.MOD"},
      {"a drive letter", {"xfiles/", "xfiles/a.mod"}, "C:XFILES\\A.MOD", "xfiles/a.mod"},
      {"dot and dot-dot",
       {"xfiles/", "xfiles/sub/", "a.mod"},
       ".\\XFILES\\SUB\\..\\..\\A.MOD",
       "./xfiles/sub/../../a.mod"},
      {"a trailing separator", {"xfiles/"}, "XFILES\\", "xfiles/"},
      {"an absolute path",
       {"xfiles/", "xfiles/a.mod"},
       root + "\\XFILES\\A.MOD",
       root + "/xfiles/a.mod"},
      {"a host path with slashes", {"xfiles/", "xfiles/a.mod"}, "XFILES/A.MOD", "xfiles/a.mod"},
      {"only the letters a-z fold",
       {"xfiles/", "xfiles/a_1.mod"},
       "XFILES\\A_1.MOD",
       "xfiles/a_1.mod"},
  };
  // The table is built before any workspace exists, so its absolute paths can only be filled in
  // once a row runs. Text without the marker passes through unchanged.
  auto withRoot = [](std::string text, const std::string& path) {
    // 6 is the length of "@ROOT@"; the marker counts only at the start of the text.
    if (text.starts_with("@ROOT@")) text.replace(0, 6, path);
    return text;
  };
  for (const Case& c : cases) {
    // A new directory per row keeps one row's entries from becoming candidates for the next row's
    // name.
    Workspace here;
    makeEntries(c.entries);
    const std::string rootPath = here.root().string();
    EXPECT_EQ(resolveHostPath(withRoot(c.name, rootPath)), withRoot(c.host, rootPath)) << c.what;
  }
}

TEST(FileLayer, ReadsAFileAndNamesItInEveryFailure) {
  Workspace here;
  makeEntries({"xfiles/", "xfiles/dir.mod/"});
  // Exactly 10 bytes: the read with a limit of 10 succeeds and the one with a limit of 9 fails,
  // which fixes the limit as inclusive.
  writeBytes("xfiles/a.mod", "ten bytes!");
  // One byte over the limit, the smallest file that has to be refused at kMaxTextFileBytes.
  writeBytes("xfiles/huge.mod", std::string(kMaxTextFileBytes + 1, ' '));

  auto read = hostFiles().readFile("XFILES\\A.MOD", 10, FileRole::kStored);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value(), "ten bytes!");

  // Errors start with the name as the caller gave it, XFILES\A.MOD, not with the resolved
  // xfiles/a.mod. The limit is printed in the largest unit that suits it: 9 bytes, 4 KiB for 4096,
  // 1 MiB for kMaxTextFileBytes.
  const struct {
    std::string name;
    std::size_t maxBytes;
    std::string error;
  } cases[] = {
      {"XFILES\\NONE.MOD", 100, "XFILES\\NONE.MOD: cannot open (No such file or directory)"},
      {"NOWHERE\\A.MOD", 100, "NOWHERE\\A.MOD: cannot open (No such file or directory)"},
      {"XFILES\\DIR.MOD", 100, "XFILES\\DIR.MOD: cannot read (Is a directory)"},
      {"XFILES\\A.MOD", 9, "XFILES\\A.MOD: cannot read (larger than 9 bytes)"},
      {"XFILES\\HUGE.MOD", kMaxTextFileBytes, "XFILES\\HUGE.MOD: cannot read (larger than 1 MiB)"},
      {"XFILES\\HUGE.MOD", 4096, "XFILES\\HUGE.MOD: cannot read (larger than 4 KiB)"},
  };
  for (const auto& c : cases) {
    auto failed = hostFiles().readFile(c.name, c.maxBytes, FileRole::kStored);
    EXPECT_FALSE(failed) << c.name;
    // There is no error to ask for after a success, so the row ends here and the next ones still
    // run.
    if (!failed) continue;
    EXPECT_EQ(failed.error(), c.error) << c.name;
  }
}

TEST(FileLayer, ReplacesThroughTheResolvedName) {
  Workspace here;
  makeEntries({"xfiles/"});
  // The old text has 24 bytes and the new one 3, so writing over it without cutting it off would
  // leave a tail that the comparison shows.
  writeBytes("xfiles/passive.tmp", "an older and longer file");
  ASSERT_TRUE(hostFiles().replaceFile("XFILES\\PASSIVE.TMP", "new", FileRole::kStored));
  EXPECT_EQ(readBytes("xfiles/passive.tmp"), "new");
  ASSERT_TRUE(hostFiles().replaceFile("XFILES\\OTHER.MOD", "made", FileRole::kStored));
  EXPECT_EQ(readBytes("xfiles/OTHER.MOD"), "made") << "a new file is made as written";
  // The existing xfiles/ was used; no second directory in the caller's spelling was made beside
  // it.
  EXPECT_FALSE(fs::exists("XFILES"));
  EXPECT_TRUE(leftovers(here.root()).empty());
}

// A command's output to a device must not replace it, and a replaced file keeps its mode: each
// case checks that the node is what it was.
TEST(FileLayer, ReplaceWritesDevicesInPlaceAndKeepsModes) {
  struct Case {
    const char* what;
    // Prepares the target; returns the name to replace. May start a reader in `reader`.
    std::function<std::string(const fs::path& root, std::thread& reader, std::string& got)> setUp;
    std::string error;  // empty: the replace succeeds
    std::function<void(const fs::path& root, const std::string& got)> check;
  };
  const std::string text = "the new text";
  // Under 027 a plainly created file gets 0666 & ~027 = 0640. That differs from both 0600 and
  // 0644, so the rows can tell a kept mode from a newly made one. The old value is put back at the
  // end of the test, since the umask belongs to the process.
  const mode_t oldUmask = ::umask(027);
  const bool root = ::geteuid() == 0;
  const Case cases[] = {
      {"/dev/null", [](const fs::path&, std::thread&, std::string&) { return "/dev/null"; }, "",
       [](const fs::path&, const std::string&) {
         EXPECT_TRUE(S_ISCHR(modeOf("/dev/null"))) << "/dev/null is still a device";
       }},
      {"/dev/full", [](const fs::path&, std::thread&, std::string&) { return "/dev/full"; },
       "/dev/full: cannot write (No space left on device)",
       [](const fs::path&, const std::string&) { EXPECT_TRUE(S_ISCHR(modeOf("/dev/full"))); }},
      {"a file of mode 0600",
       [](const fs::path& dir, std::thread&, std::string&) {
         writeBytes(dir / "A.MOD", "old");
         ::chmod((dir / "A.MOD").c_str(), 0600);
         return std::string("A.MOD");
       },
       "",
       [&](const fs::path& dir, const std::string&) {
         // The mask drops the file type bits that lstat reports along with the permissions.
         EXPECT_EQ(modeOf(dir / "A.MOD") & 07777, 0600u);
         EXPECT_EQ(readBytes(dir / "A.MOD"), text);
       }},
      {"a file of mode 0644 (wider than the umask allows)",
       [](const fs::path& dir, std::thread&, std::string&) {
         writeBytes(dir / "A.MOD", "old");
         ::chmod((dir / "A.MOD").c_str(), 0644);
         return std::string("A.MOD");
       },
       "",
       [&](const fs::path& dir, const std::string&) {
         // Creation under this umask can give at most 0640 here, so reading 0644 shows that the
         // old mode was applied explicitly.
         EXPECT_EQ(modeOf(dir / "A.MOD") & 07777, 0644u);
       }},
      {"a new file: 0666 less the umask (027)",
       [](const fs::path&, std::thread&, std::string&) { return std::string("NEW.MOD"); }, "",
       [&](const fs::path& dir, const std::string&) {
         EXPECT_TRUE(S_ISREG(modeOf(dir / "NEW.MOD")));
         EXPECT_EQ(modeOf(dir / "NEW.MOD") & 07777, 0640u);
         EXPECT_EQ(readBytes(dir / "NEW.MOD"), text);
       }},
      {"a missing directory",
       [](const fs::path&, std::thread&, std::string&) { return std::string("NOPE\\A.MOD"); },
       "NOPE\\A.MOD: cannot create (No such file or directory)",
       [](const fs::path& dir, const std::string&) { EXPECT_FALSE(fs::exists(dir / "NOPE")); }},
      {"a read-only directory",
       [](const fs::path& dir, std::thread&, std::string&) {
         makeEntries({"locked/"});
         // Written before the directory loses its write permission; afterwards only root could
         // make the file. The file itself stays writable for its owner, so the refusal comes from
         // making a new entry in the directory.
         writeBytes(dir / "locked" / "a.mod", "old");
         ::chmod((dir / "locked").c_str(), 0555);
         return std::string("LOCKED\\A.MOD");
       },
       // root may write anywhere; everyone else is refused and the old file stays
       root ? "" : "LOCKED\\A.MOD: cannot create (Permission denied)",
       [&](const fs::path& dir, const std::string&) {
         EXPECT_EQ(readBytes(dir / "locked" / "a.mod"), root ? text : "old");
       }},
      {"a directory as target",
       [](const fs::path& dir, std::thread&, std::string&) {
         makeEntries({"xfiles/", "xfiles/passive.tmp/"});
         // A file inside shows whether the directory came through whole, neither emptied nor
         // swapped for a file.
         writeBytes(dir / "xfiles" / "passive.tmp" / "inside", "kept");
         return std::string("XFILES\\PASSIVE.TMP");
       },
       "XFILES\\PASSIVE.TMP: cannot write (Is a directory)",
       [](const fs::path& dir, const std::string&) {
         EXPECT_EQ(readBytes(dir / "xfiles" / "passive.tmp" / "inside"), "kept");
       }},
      {"a socket",
       [](const fs::path& dir, std::thread&, std::string&) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = (dir / "SOCKET").string();
         // `address` starts as zeros and the last byte is never copied over, so the path stays
         // terminated.
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         // Binding is what makes the node in the file system, and the node stays after the
         // descriptor is closed.
         EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
         return std::string("SOCKET");
       },
       "SOCKET: cannot write (not a file, a character device or a pipe)",
       [](const fs::path& dir, const std::string&) {
         EXPECT_TRUE(S_ISSOCK(modeOf(dir / "SOCKET")));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace here;
    std::thread reader;
    std::string got;
    // Runs once the workspace is current, because some rows name their files relative to it.
    const std::string name = c.setUp(here.root(), reader, got);
    // The named stream role is what lets /dev/null be written; as a stored file the same name is
    // refused.
    const Status status = hostFiles().replaceFile(name, text, FileRole::kNamedStream);
    // A thread still joinable at its destruction would end the program, and `got` may be read only
    // after the thread has finished.
    if (reader.joinable()) reader.join();
    // An unexpected success in a row that wants an error is compared as the word "success", so the
    // failure message shows what happened.
    if (c.error.empty())
      EXPECT_TRUE(status.ok()) << status.error();
    else
      EXPECT_EQ(status.ok() ? "success" : status.error(), c.error);
    c.check(here.root(), got);
    EXPECT_EQ(leftovers(here.root()), std::vector<std::string>{}) << "no temporary file is left";
  }
  ::umask(oldUmask);
}

// Puts `fd` (0 or 1) on another file for the scope, as a shell's redirection would.
class Redirected {
 public:
  // The original is duplicated before dup2 replaces it. dup2 also makes its own copy of `to`, so
  // the caller can close that descriptor right after construction.
  Redirected(int fd, int to) : fd_(fd), saved_(::dup(fd)) {
    // Text still in stdio's buffer belongs to the old target and has to leave before the
    // descriptor changes.
    std::fflush(stdout);
    ::dup2(to, fd);
  }
  ~Redirected() {
    // The same the other way: what was printed within the scope must reach the redirected file
    // before the old target returns.
    std::fflush(stdout);
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  // A copy would restore the descriptor and close saved_ a second time.
  Redirected(const Redirected&) = delete;
  Redirected& operator=(const Redirected&) = delete;

 private:
  int fd_, saved_;
};

// "-" as a named stream is standard input or output, the bytes as they are and after what stdio
// holds; as a stored file it is a file of that name. A reader that has gone fails the write.
TEST(FileLayer, TheDashIsAStandardStreamOnlyAsANamedStream) {
  Workspace here;
  writeBytes("-", "stored");
  // The length is given because a zero byte stands inside: 5 + 1 + 2 = 8 bytes. Without it the
  // string would end at "typed".
  writeBytes("input.txt", std::string("typed\0in", 8));
  // Ten bytes with a CR LF pair, 0x1A and a zero among them, which text conversion or handling as
  // a C string would alter or cut short.
  const std::string png("\x89PNG\r\n\x1a\n\0\n", 10);
  Result<std::string> stored = hostFiles().readFile("-", 100, FileRole::kStored);
  const Status replaced = hostFiles().replaceFile("-", "new", FileRole::kStored);

  // The results are kept in optionals and judged after the scopes close, since a failure message
  // printed to a redirected standard output would land in the test's own file or pipe.
  std::optional<Result<std::string>> input;
  {
    const int in = ::open("input.txt", O_RDONLY | O_CLOEXEC);
    Redirected redirected(STDIN_FILENO, in);
    ::close(in);
    input = hostFiles().readFile("-", 100, FileRole::kNamedStream);
  }
  std::optional<Status> output;
  {
    const int out = ::open("output.bin", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Redirected redirected(STDOUT_FILENO, out);
    ::close(out);
    // Stays in stdio's buffer while the layer is called. Unless the layer flushes it before its
    // own write, the 15 bytes would come after the ten of `png` and not before them.
    std::fputs("printed first, ", stdout);
    output = hostFiles().replaceFile("-", png, FileRole::kNamedStream);
  }
  std::optional<Status> gone;
  {
    int ends[2];
    // With the reading end closed a write fails with EPIPE and raises SIGPIPE, whose default
    // action ends the process. Getting as far as the check therefore also shows that the signal
    // did not do so.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    Redirected redirected(STDOUT_FILENO, ends[1]);
    ::close(ends[1]);
    gone = hostFiles().replaceFile("-", png, FileRole::kNamedStream);
  }

  ASSERT_TRUE(stored.ok()) << stored.error();
  EXPECT_EQ(stored.value(), "stored");
  EXPECT_TRUE(replaced.ok()) << replaced.error();
  ASSERT_TRUE(input->ok()) << input->error();
  EXPECT_EQ(input->value(), std::string("typed\0in", 8));
  EXPECT_TRUE(output->ok()) << output->error();
  EXPECT_EQ(readBytes("output.bin"), "printed first, " + png);
  ASSERT_FALSE(gone->ok());
  // The message says "standard output", not the "-" that was passed.
  EXPECT_EQ(gone->error(), "standard output: cannot write (Broken pipe)");
  // This text was written before the three stream calls, so finding it unchanged shows that none
  // of them touched the file named "-".
  EXPECT_EQ(readBytes("-"), "new");
}

TEST(FileLayer, ReplaceWritesATerminalInPlace) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminals here";
  // Access has to be granted and the pair unlocked before the other side can be opened.
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // Copied into a string because ptsname returns a buffer that a later call may overwrite.
  const std::string slave = ::ptsname(master);
  // Held open so that the terminal's buffer outlives the writer's close.
  const int held = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);

  const Status status = hostFiles().replaceFile(slave, "on the terminal", FileRole::kNamedStream);
  EXPECT_TRUE(status.ok()) << status.error();
  EXPECT_TRUE(S_ISCHR(modeOf(slave)));
  std::string got;
  pollfd ready{master, POLLIN, 0};
  // The text may arrive in pieces: read until its 15 bytes are there, or until 2000 milliseconds
  // pass with nothing new. The text has no newline, which a terminal would commonly turn into CR
  // LF.
  while (got.size() < 15 && ::poll(&ready, 1, 2000) > 0) {
    char buffer[64];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, size_t(n));
  }
  EXPECT_EQ(got, "on the terminal");
  ::close(held);
  ::close(master);
}

TEST(FileLayer, RemovesAndListsThroughTheResolvedName) {
  Workspace here;
  makeEntries({"xfiles/", "xfiles/sub/", "xfiles/a.mod"});
  ::chmod("xfiles/a.mod", 0640);
  // The target does not exist, so this entry has no file or directory behind it and the listing
  // must leave it out.
  fs::create_symlink("nowhere", "xfiles/broken");

  auto listed = hostFiles().listDirectory("XFILES");
  ASSERT_TRUE(listed) << listed.error();
  std::vector<std::string> names;
  for (const HostEntry& e : listed.value()) {
    // The slash puts the kind into the name, so one comparison checks both.
    names.push_back(e.name + (e.kind == EntryKind::kDirectory ? "/" : ""));
    if (e.name == "a.mod") {
      EXPECT_EQ(e.kind, EntryKind::kFile);
      // Compared with the bare 0640, so the entry must hold permission bits without the file type.
      EXPECT_EQ(e.permissions, 0640u);
      EXPECT_EQ(e.owner, ::geteuid());
    }
  }
  // Sorted because the order in which a directory yields its entries is not fixed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.mod", "sub/"}))
      << "no dot entries, no dangling link";

  auto missing = hostFiles().listDirectory("NOWHERE");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "NOWHERE: cannot open (No such file or directory)");

  EXPECT_TRUE(hostFiles().removeFile("XFILES\\A.MOD"));
  EXPECT_FALSE(fs::exists("xfiles/a.mod"));
  auto again = hostFiles().removeFile("XFILES\\A.MOD");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "XFILES\\A.MOD: cannot remove (No such file or directory)");
  // The directory is empty, so the refusal rests on its being a directory and not on its contents.
  auto directory = hostFiles().removeFile("XFILES\\SUB");
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error(), "XFILES\\SUB: cannot remove (Is a directory)");
  EXPECT_TRUE(fs::is_directory("xfiles/sub"));
}

// What a name leads to decides what a save and a command's output do there. Each replace runs
// in a child with a watchdog: one that would wait for ever for a reader fails instead of hanging.
TEST(FileLayer, ASaveStaysAFileInItsFolderAndAnOutputGoesWhereTheNameLeads) {
  const std::string text = "the new text";
  // Set by the row that needs it, then drained, closed and put back to -1 by the loop, so the next
  // row starts without a reader.
  int reader = -1;  // a FIFO's reader, held open across the replace
  // A relative `to` is read from the folder that holds the link, not from the current directory:
  // link("b.mod", "xfiles/LINK.MOD") leads to xfiles/b.mod.
  auto link = [](const std::string& to, const std::string& at) { fs::create_symlink(to, at); };
  auto fifo = [](const std::string& at) { EXPECT_EQ(::mkfifo(at.c_str(), 0600), 0) << at; };
  const std::string tooLong = "File name too long";
  struct Case {
    std::string what;
    std::function<void()> setUp;  // in the workspace, where xfiles/ and store/ stand empty
    std::string name;
    std::string watched;         // the file a write fills; "" for a device or a pipe
    std::string stored, stream;  // the error, "" for written
  };
  // A save follows links only if the chain ends at an existing regular file in or below the folder
  // of the name. An output follows them anywhere and makes the missing target of a dangling link.
  // In both roles the link itself has to survive.
  std::vector<Case> cases = {
      {"a regular file", [] { writeBytes("xfiles/a.mod", "old"); }, "XFILES\\A.MOD", "xfiles/a.mod",
       "", ""},
      {"a link to a file in its folder",
       [&] {
         writeBytes("xfiles/b.mod", "old");
         link("b.mod", "xfiles/LINK.MOD");
       },
       "XFILES\\LINK.MOD", "xfiles/b.mod", "", ""},
      {"a link to a file below its folder",
       [&] {
         makeEntries({"xfiles/sub/"});
         writeBytes("xfiles/sub/b.mod", "old");
         link("sub/b.mod", "xfiles/LINK.MOD");
       },
       "XFILES\\LINK.MOD", "xfiles/sub/b.mod", "", ""},
      {"a link to a file in another folder",
       [&] {
         writeBytes("store/real.mod", "old");
         link("../store/real.mod", "xfiles/VICTIM.MOD");
       },
       "XFILES\\VICTIM.MOD", "store/real.mod",
       "XFILES\\VICTIM.MOD: cannot write (a symbolic link to a file outside its folder)", ""},
      {"a link to a link that leads out by an absolute path",
       [&] {
         writeBytes("store/real.mod", "old");
         link((fs::current_path() / "store" / "real.mod").string(), "xfiles/b.mod");
         // The first step, a.mod to b.mod, stays in the folder and only the second leaves it, so
         // the end of the chain has to be judged and not just the first link.
         link("b.mod", "xfiles/a.mod");
       },
       "XFILES\\A.MOD", "store/real.mod",
       "XFILES\\A.MOD: cannot write (a symbolic link to a file outside its folder)", ""},
      {"a dangling link", [&] { link("made.mod", "xfiles/LINK.MOD"); }, "XFILES\\LINK.MOD",
       "xfiles/made.mod", "XFILES\\LINK.MOD: cannot create (a symbolic link to a missing file)",
       ""},
      {"a dangling link out of its folder", [&] { link("../made.mod", "xfiles/LINK.MOD"); },
       "XFILES\\LINK.MOD", "made.mod",
       "XFILES\\LINK.MOD: cannot create (a symbolic link to a missing file)", ""},
      {"its folder a link, the user's choice",
       [&] {
         // The loop has already made xfiles/ as an empty directory, which must go before a link
         // can take its name.
         fs::remove("xfiles");
         writeBytes("store/a.mod", "old");
         link("store", "xfiles");
       },
       "XFILES\\A.MOD", "store/a.mod", "", ""},
      {"a link in a folder that is a link",
       [&] {
         fs::remove("xfiles");
         writeBytes("store/a.mod", "old");
         // Link and target both lie in store/, reached through xfiles. The target counts as inside
         // only if the folder, too, is compared by where it leads.
         link("a.mod", "store/LINK.MOD");
         link(fs::current_path() / "store", "xfiles");
       },
       "XFILES\\LINK.MOD", "store/a.mod", "", ""},
      {"/dev/null", [] {}, "/dev/null", "", "/dev/null: cannot write (a device, not a file)", ""},
      {"a link to /dev/null", [&] { link("/dev/null", "xfiles/NULL.MOD"); }, "XFILES\\NULL.MOD", "",
       "XFILES\\NULL.MOD: cannot write (a device, not a file)", ""},
      {"a FIFO with a reader",
       [&] {
         fifo("PIPE");
         // Without O_NONBLOCK this open would itself wait for a writer, and the test would stop
         // here.
         reader = ::open("PIPE", O_RDONLY | O_NONBLOCK);
       },
       "PIPE", "", "PIPE: cannot write (a named pipe, not a file)", ""},
      {"a FIFO without a reader", [&] { fifo("PIPE"); }, "PIPE", "",
       "PIPE: cannot write (a named pipe, not a file)",
       "PIPE: cannot open (no process reads the pipe)"},
      {"a link to a FIFO in its folder",
       [&] {
         fifo("xfiles/pipe");
         link("pipe", "xfiles/PASSIVE.TMP");
       },
       "XFILES\\PASSIVE.TMP", "", "XFILES\\PASSIVE.TMP: cannot write (a named pipe, not a file)",
       "XFILES\\PASSIVE.TMP: cannot open (no process reads the pipe)"},
  };
  // Every legal length of a name, the temporary name beside it included; one more is refused.
  for (std::size_t length : {236u, 240u, 247u, 250u, 254u, 255u, 256u}) {
    // The 4 bytes taken off are those of ".OUT": length 236 gives 232 letters and the ending. A
    // name of 250 bytes leaves 5 of the permitted 255, too few for a suffix such as .123-0.tmp
    // with its 10, so the temporary name cannot always be the full name plus a suffix.
    const std::string name = std::string(length - 4, 'n') + ".OUT";
    const std::string error = length > 255 ? name + ": cannot create (" + tooLong + ")" : "";
    cases.push_back(
        {"a name of " + std::to_string(length) + " bytes", [] {}, name, name, error, error});
  }
  for (FileRole role : {FileRole::kStored, FileRole::kNamedStream}) {
    for (const Case& c : cases) {
      const bool stored = role == FileRole::kStored;
      SCOPED_TRACE(c.what + (stored ? " (a save)" : " (a command's output)"));
      Workspace here;
      makeEntries({"xfiles/", "store/"});
      c.setUp();
      // The overload with an error code is needed: asking about the 256-byte name is itself an
      // error, which gives false here and would throw otherwise.
      std::error_code unused;
      // Taken after setUp and before the replace. It decides what a refusal must leave behind: the
      // old text, or no file at all.
      const bool existed = !c.watched.empty() && fs::exists(c.watched, unused);
      // Collected before the replace and checked after it: a rename onto the link's own name would
      // turn the link into a regular file.
      std::vector<fs::path> links;
      for (const auto& e : fs::recursive_directory_iterator(here.root()))
        if (e.is_symlink()) links.push_back(e.path());

      // Success comes back as an empty string and a timeout as no answer, so the two cannot be
      // confused.
      const auto answer = test_support::answerWithin(10, [&] {
        const Status status = hostFiles().replaceFile(c.name, text, role);
        return status.ok() ? std::string() : status.error();
      });
      std::string got;
      // Done before the timeout check so that the descriptor is closed on that path as well. The
      // reader does not block, so the loop ends when the pipe is empty or has no writer left.
      if (reader >= 0) {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(reader, buffer, sizeof buffer)) > 0) got.append(buffer, size_t(n));
        ::close(reader);
        reader = -1;
      }
      const std::string& expected = stored ? c.stored : c.stream;
      if (!answer) {
        ADD_FAILURE() << "the replace waited for ever";
        continue;
      }
      EXPECT_EQ(*answer, expected);
      if (!c.watched.empty()) {
        if (expected.empty()) {
          EXPECT_EQ(readBytes(c.watched), text);
        } else if (existed) {
          EXPECT_EQ(readBytes(c.watched), "old");
        } else {
          EXPECT_FALSE(fs::exists(c.watched, unused));
        }
      }
      // A refused save must not have put a single byte into the pipe; an output must deliver the
      // whole text.
      if (c.what == "a FIFO with a reader") {
        EXPECT_EQ(got, expected.empty() ? text : "") << "what the reader got";
      }
      for (const fs::path& kept : links) EXPECT_TRUE(fs::is_symlink(kept)) << kept;
      // Checked after each completed row, because a user allowed to write in /dev could have the
      // device replaced by a regular file.
      EXPECT_TRUE(fs::is_character_file("/dev/null"));
      EXPECT_EQ(leftovers(here.root()), std::vector<std::string>{});
    }
  }
}

// A model, a table or the settings is a regular file: a pipe or a device at its name is refused
// at once, and never waited for. A command's named input may be either, and does not wait for a
// writer that is not there.
TEST(FileLayer, AStoredFileIsNeverAPipeOrADevice) {
  int writer = -1;  // a FIFO's writer, held open across the read
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::string name;
    // The prefix separates an empty read, "read: ", from the empty string, which marks a
    // combination that is not run.
    std::string stored, stream;  // "read: " and the text, or the error
  };
  // Reading is freer than saving: a stored file may be a link into another folder. /dev/zero has
  // no end, so as a named input it is stopped only by the size limit, while the stored role
  // refuses it by its kind.
  const Case cases[] = {
      {"a regular file", [] { writeBytes("a.mod", "old"); }, "A.MOD", "read: old", "read: old"},
      {"a link to a file in another folder",
       [] {
         makeEntries({"store/", "xfiles/"});
         writeBytes("store/real.mod", "old");
         fs::create_symlink("../store/real.mod", "xfiles/a.mod");
       },
       "XFILES\\A.MOD", "read: old", "read: old"},
      {"a FIFO without a writer", [] { ::mkfifo("PIPE", 0600); }, "PIPE",
       "PIPE: cannot read (a named pipe, not a file)", "read: "},
      {"a FIFO with a writer that writes nothing",
       [&] {
         ::mkfifo("PIPE", 0600);
         // Opened for both directions because a nonblocking open for writing alone fails while
         // nobody reads. The descriptor counts as a writer, so a reader of the pipe sees no end of
         // file.
         writer = ::open("PIPE", O_RDWR | O_NONBLOCK);
       },
       "PIPE", "PIPE: cannot read (a named pipe, not a file)", ""},
      {"a link to a FIFO",
       [] {
         ::mkfifo("pipe", 0600);
         fs::create_symlink("pipe", "TSGPP.DTA");
       },
       "TSGPP.DTA", "TSGPP.DTA: cannot read (a named pipe, not a file)", "read: "},
      {"/dev/null", [] {}, "/dev/null", "/dev/null: cannot read (a device, not a file)", "read: "},
      {"/dev/zero", [] {}, "/dev/zero", "/dev/zero: cannot read (a device, not a file)",
       "/dev/zero: cannot read (larger than 1 MiB)"},
  };
  for (FileRole role : {FileRole::kStored, FileRole::kNamedStream}) {
    for (const Case& c : cases) {
      const bool stored = role == FileRole::kStored;
      const std::string& expected = stored ? c.stored : c.stream;
      if (expected.empty()) continue;  // a writer that never ends: a stream waits for it
      SCOPED_TRACE(std::string(c.what) + (stored ? " (stored)" : " (a named input)"));
      Workspace here;
      c.setUp();
      const auto answer = test_support::answerWithin(10, [&] {
        auto read = hostFiles().readFile(c.name, kMaxTextFileBytes, role);
        return read ? "read: " + read.value() : read.error();
      });
      // Closed before the timeout check and reset, so neither a late answer nor the next row meets
      // a descriptor left over from this one.
      if (writer >= 0) ::close(writer), writer = -1;
      if (!answer) {
        ADD_FAILURE() << "the read waited for ever";
        continue;
      }
      EXPECT_EQ(*answer, expected);
    }
  }
}

}  // namespace
}  // namespace platform
