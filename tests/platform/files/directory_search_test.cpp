/*
 * Checks the DOS style directory search at three levels: matching a pattern against a name,
 * deciding whether a host name fits the DOS 8.3 form, and searching a real folder. The folder
 * tests build files, directories, links and a pipe in a temporary directory, then compare the
 * entries found and their attribute bits.
 */
#include "platform/files/directory_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(DirectorySearch, PatternMatching) {
  // Name and extension are matched as separate fields of 8 and 3 padded with blanks, ignoring
  // case. A "?" accepts a blank, so "A?" takes "A" and "AB", but "ABC" has a character left over.
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "TWOWAY.MOD", true},
      {"*.*", "README", true},  // no extension: the extension field is blank, "?" takes it
      {"*", "README", true},
      {"*", "TWOWAY.MOD", false},  // "*" alone is "????????.   "
      {"*.MOD", "twoway.mod", true},
      {"*.MOD", "TWOWAY.MO", false},
      {"*.MO?", "TWOWAY.MO", true},
      {"A?", "A", true},
      {"A?", "AB", true},
      {"A?", "ABC", false},
      {"A*B.TXT", "AXYZ.TXT", true},  // anything after "*" in its field is ignored
      {"TWOWAY.MOD", "TwoWay.Mod", true},
      {"TWOWAY.MOD", "TWOWAY.MOX", false},
      {"TWOWAY", "TWOWAY.MOD", false},
      {"*.", "README", true},
      {"?????????", "ABCDEFGH", true},  // the name field holds only 8
      {"", "A", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(DirectorySearch, DosNames) {
  // A fitting name has 1 to 8 characters and may add one dot with 1 to 3 more; lower case is
  // accepted.
  const struct {
    const char* name;
    bool fits;
  } cases[] = {{"TWOWAY.MOD", true}, {"ABCDEFGH.XYZ", true}, {"readme", true},
               {"A.B", true},        {"ABCDEFGHI", false},   {"ABC.WXYZ", false},
               {"A.B.C", false},     {".hidden", false},     {"NAME.", false},
               {"TWO WAY", false},   {"A+B", false},         {"", false},
               {".", false},         {"..", false},          {"ABCDEFGHI.X", false}};
  for (const auto& c : cases) EXPECT_EQ(fitsDosName(c.name), c.fits) << c.name;
}

class DirectorySearchFiles : public ::testing::Test {
 protected:
  void SetUp() override { root_ = temp_.path(); }
  void touch(const std::string& name,
             fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    std::ofstream(root_ / name) << "x";
    // Set after the write, so that a read-only file can still be filled and the umask does not
    // affect the attributes expected.
    fs::permissions(root_ / name, perms);
  }
  // The root keeps its forward slashes and a backslash joins the rest, so these patterns mix both
  // separators.
  std::string dos(const std::string& rest) const { return root_.string() + "\\" + rest; }
  test_support::TempDir temp_;
  fs::path root_;
};

TEST_F(DirectorySearchFiles, AttributesAndSelection) {
  touch("PLAIN.TXT");
  touch("lower.txt");
  touch("RO.TXT", fs::perms::owner_read | fs::perms::group_read);
  touch("LONGFILENAME.TXT");
  touch(".hidden");
  fs::create_directory(root_ / "SUB");
  fs::create_directory(root_ / "LOCKED");
  fs::permissions(root_ / "LOCKED", fs::perms::owner_read | fs::perms::owner_exec);
  ASSERT_EQ(::mkfifo((root_ / "PIPE").c_str(), 0600), 0);
  fs::create_symlink(root_ / "PLAIN.TXT", root_ / "LINK.TXT");
  fs::create_symlink(root_ / "MISSING", root_ / "BROKEN.TXT");

  // Joins the entries into one string, which checks their order too: capitals sort before small
  // letters, so lower.txt comes last.
  auto names = [](const std::vector<DirectoryEntry>& entries) {
    std::string text;
    for (const auto& e : entries) text += e.name + ":" + std::to_string(e.attributes) + " ";
    return text;
  };
  // The DOS attribute bits: 1 read-only, 16 directory (LOCKED, not writable, is 17).
  // Files only: directories need their bit; the pipe, the broken link and the long name are
  // never entries.
  EXPECT_EQ(names(findEntries(dos("*.*"), kAttrReadOnly | kAttrHidden | kAttrSystem,
                              platform::hostFiles())),
            "LINK.TXT:0 PLAIN.TXT:0 RO.TXT:1 lower.txt:0 ");
  // RO.TXT is found although the mask lacks the read-only bit, so that bit does not filter files;
  // the directory bit adds SUB and LOCKED.
  EXPECT_EQ(names(findEntries(dos("*.*"), kAttrDirectory, platform::hostFiles())),
            "LINK.TXT:0 LOCKED:17 PLAIN.TXT:0 RO.TXT:1 SUB:16 lower.txt:0 ");
  // The entry carries the name as the disk spells it, not as the pattern does.
  EXPECT_EQ(names(findEntries(dos("LOWER.TXT"), 0, platform::hostFiles())), "lower.txt:0 ");
  // A pattern with a drive and forward directory part maps like any DOS path.
  EXPECT_EQ(names(findEntries("C:" + dos("PLAIN.*"), 0, platform::hostFiles())), "PLAIN.TXT:0 ");
}

TEST_F(DirectorySearchFiles, ErrorsGiveNothing) {
  touch("PLAIN.TXT");
  // A missing folder, a file used as a folder, an empty pattern and a pattern without matches all
  // give an empty list. The mask 0xff keeps attributes from being the reason.
  for (const std::string& pattern :
       {dos("NOSUCH\\*.*"), dos("PLAIN.TXT\\*.*"), dos(""), std::string(), dos("*.NONE")})
    EXPECT_TRUE(findEntries(pattern, 0xff, platform::hostFiles()).empty()) << pattern;
}

}  // namespace
}  // namespace platform
