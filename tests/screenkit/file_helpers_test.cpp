#include "screenkit/file_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace screenkit {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh temporary directory, as the programs run in their workspace.
class FileHelpers : public ::testing::Test {
 protected:
  FileHelpers() : here_(temp_.path()), root_(temp_.path()) {}
  static void touch(const fs::path& path) { std::ofstream(path) << "x"; }
  static void makeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  test_support::TempDir temp_;
  test_support::InDirectory here_;
  fs::path root_;
};

TEST_F(FileHelpers, CountDirectories) {
  EXPECT_EQ(countDirectories("XFILES", platform::hostFiles()), 0);
  fs::create_directory("XFILES");
  EXPECT_EQ(countDirectories("XFILES", platform::hostFiles()), 1);
  EXPECT_EQ(countDirectories("xfiles", platform::hostFiles()), 1);
  makeReadOnly("XFILES");
  EXPECT_EQ(countDirectories("XFILES", platform::hostFiles()), 0)
      << "a read-only directory carries another bit";
  fs::remove("XFILES");
  touch("XFILES");
  EXPECT_EQ(countDirectories("XFILES", platform::hostFiles()), 0) << "a file is no directory";
  fs::remove("XFILES");
  fs::create_directory("xfiles");  // Linux names may be lower case
  EXPECT_EQ(countDirectories("XFILES", platform::hostFiles()), 1);
  fs::create_directory("XDATA");
  fs::create_directory("XLONGDIRNAME");
  touch("XFILE.TXT");
  EXPECT_EQ(countDirectories("X*", platform::hostFiles()), 2);
  EXPECT_EQ(countDirectories("", platform::hostFiles()), 0);
}

TEST_F(FileHelpers, FileExistsAndCountFiles) {
  fs::create_directory("XFILES");
  for (const char* name : {"TWOWAY.MOD", "threeway.mod", "README", "LONGFILENAME.MOD"})
    touch(fs::path("XFILES") / name);
  fs::create_directory("XFILES/SUB.MOD");
  touch("zentrapr.ini");
  const struct {
    const char* pattern;
    int exists, count;
  } cases[] = {
      {"XFILES\\*.*", -1, 3},  // not the directory, not the 16-character name
      {"XFILES\\*.MOD", -1, 2},  {"XFILES\\*", -1, 1},  {"XFILES\\TWOWAY.MOD", -1, 1},
      {"XFILES\\SUB.MOD", 0, 0}, {"XFILES", 0, 0},      {"ZENTRAPR.INI", -1, 1},
      {"C:ZENTRAPR.INI", -1, 1}, {"NOSUCH\\*.*", 0, 0}, {"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fileExists(c.pattern, platform::hostFiles()), c.exists) << c.pattern;
    EXPECT_EQ(countFiles(c.pattern, platform::hostFiles()), c.count) << c.pattern;
  }
  // Up to 64 characters name a file; 65 name nothing, even when they lead to one.
  const std::string deep(60, 'D');
  fs::create_directory(deep);
  touch(fs::path(deep) / "A.B");
  touch(fs::path(deep) / "AB.C");
  EXPECT_EQ(fileExists(deep + "\\A.B", platform::hostFiles()), -1);
  EXPECT_EQ(fileExists(deep + "\\AB.C", platform::hostFiles()), 0);
  EXPECT_EQ(countFiles(deep + "\\AB.C", platform::hostFiles()), 0);
}

TEST_F(FileHelpers, ListFiles) {
  fs::create_directory("XFILES");
  for (const char* name : {"TWOWAY.MOD", "A.B", "SUBWOOF1.MOD"}) touch(fs::path("XFILES") / name);
  const std::string blanks(12, ' ');
  std::vector<std::string> names = {"XFILES\\*.*", blanks, blanks, blanks, "untouched   "};
  listFiles(names, platform::hostFiles());
  std::vector<std::string> listed(names.begin() + 1, names.begin() + 4);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"A.B         ", "SUBWOOF1.MOD", "TWOWAY.MOD  "}));
  EXPECT_EQ(names[4], "untouched   ");

  // A short element stops the listing; a longer one keeps what follows its 12 characters.
  names = {"XFILES\\*.*", blanks + "tail", "short", blanks};
  listFiles(names, platform::hostFiles());
  EXPECT_EQ(names[1].substr(12), "tail");
  EXPECT_NE(names[1].substr(0, 12), blanks);
  EXPECT_EQ(names[2], "short");
  EXPECT_EQ(names[3], blanks);

  names = {"XFILES\\*.*", blanks};  // fewer elements than files: no overrun
  listFiles(names, platform::hostFiles());
  EXPECT_NE(names[1], blanks);
}

TEST_F(FileHelpers, DeleteFile) {
  fs::create_directory("XFILES");
  touch("XFILES/GONE.MOD");
  touch("XFILES/KEPT.MOD");
  touch("XFILES/lower.mod");
  makeReadOnly("XFILES/KEPT.MOD");
  fs::create_directory("XFILES/DIR.MOD");
  deleteFile("XFILES\\GONE.MOD", platform::hostFiles());
  deleteFile("XFILES\\KEPT.MOD", platform::hostFiles());  // read-only: DOS refuses
  deleteFile("XFILES\\DIR.MOD", platform::hostFiles());
  deleteFile("XFILES\\*.MOD", platform::hostFiles());  // no wildcards
  deleteFile("XFILES\\NOSUCH.MOD", platform::hostFiles());
  deleteFile("", platform::hostFiles());
  EXPECT_FALSE(fs::exists("XFILES/GONE.MOD"));
  EXPECT_TRUE(fs::exists("XFILES/KEPT.MOD"));
  EXPECT_TRUE(fs::exists("XFILES/DIR.MOD"));
  EXPECT_TRUE(fs::exists("XFILES/lower.mod"));
  deleteFile("XFILES\\LOWER.MOD", platform::hostFiles());  // DOS names are not case sensitive
  EXPECT_FALSE(fs::exists("XFILES/lower.mod"));
}

// The checked delete says what happened: gone, nothing there to delete, or why the file stays.
TEST_F(FileHelpers, DeleteFileCheckedSaysWhatHappened) {
  fs::create_directory("XFILES");
  touch("XFILES/GONE.MOD");
  touch("XFILES/lower.mod");
  touch("XFILES/KEPT.MOD");
  makeReadOnly("XFILES/KEPT.MOD");
  fs::create_directory("XFILES/DIR.MOD");
  const struct {
    const char* name;
    bool deleted;         // when it succeeds
    std::string refusal;  // empty: it succeeds
    const char* stays;    // the file still there afterwards, or ""
  } cases[] = {
      {"XFILES\\GONE.MOD", true, "", ""},
      {"XFILES\\LOWER.MOD", true, "", ""},
      {"XFILES\\NOSUCH.MOD", false, "", ""},
      {"XFILES\\DIR.MOD", false, "", "XFILES/DIR.MOD"},
      {"XFILES\\*.MOD", false, "", "XFILES/KEPT.MOD"},
      {"XFILES\\KEPT.MOD", false, "XFILES\\KEPT.MOD: cannot remove (the file is read-only)",
       "XFILES/KEPT.MOD"},
  };
  for (const auto& c : cases) {
    const platform::Result<bool> result = deleteFileChecked(c.name, platform::hostFiles());
    if (c.refusal.empty()) {
      ASSERT_TRUE(result) << c.name << ": " << result.error();
      EXPECT_EQ(result.value(), c.deleted) << c.name;
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), c.refusal) << c.name;
    }
    if (*c.stays) {
      EXPECT_TRUE(fs::exists(c.stays)) << c.name;
    }
  }
  EXPECT_FALSE(fs::exists("XFILES/GONE.MOD"));
  EXPECT_FALSE(fs::exists("XFILES/lower.mod"));
}

// A workspace whose XFILES is spelled in lower case is counted, listed and deleted from alike.
TEST_F(FileHelpers, XfilesInLowerCase) {
  fs::create_directory("xfiles");
  touch("xfiles/a.mod");
  touch("xfiles/B.MOD");
  EXPECT_EQ(countDirectories("XFILES", platform::hostFiles()), 1);
  EXPECT_EQ(countFiles("XFILES\\*.MOD", platform::hostFiles()), 2);
  EXPECT_EQ(fileExists("XFILES\\A.MOD", platform::hostFiles()), -1);
  std::vector<std::string> names = {"XFILES\\*.*", std::string(12, ' '), std::string(12, ' ')};
  listFiles(names, platform::hostFiles());
  EXPECT_EQ(names[1], "B.MOD       ");
  EXPECT_EQ(names[2], "a.mod       ");
  deleteFile("XFILES\\A.MOD", platform::hostFiles());
  EXPECT_FALSE(fs::exists("xfiles/a.mod"));
  EXPECT_TRUE(fs::exists("xfiles/B.MOD"));
}

TEST(FileHelpersPaths, IsLegalPath) {
  const struct {
    std::string path;
    int legal;
  } cases[] = {
      {"C:\\MODELS\\TWOWAY.MOD", -1},
      {"NAME.TXT", -1},
      {"\\ROOT\\NAME", -1},
      {"a:NAME", -1},
      {"XFILES\\PASSIVE.TMP", -1},
      {"\x80\xE1NAME.TXT", -1},  // codes 128-255 are allowed
      {std::string(64, 'A'), -1},
      {".TXT", 0},
      {"A..B", 0},
      {"A.B.C", 0},
      {"DIR.EXT\\FILE", 0},
      {"C:\\\\X", 0},
      {"C:\\X\\", 0},
      {"C:", 0},
      {"AB:C", 0},
      {"1:X", 0},
      {"C:.X", 0},
      {"A\\.B", 0},
      {"TWO WAY", 0},
      {"A\tB", 0},
      {"A/B", 0},
      {"A*", 0},
      {"A?", 0},
      {"A,B", 0},
      {"A;B", 0},
      {"A=B", 0},
      {"A+B", 0},
      {"A\"B", 0},
      {"A[B]", 0},
      {"A|B", 0},
      {"A<B>", 0},
      {std::string(65, 'A'), 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(isLegalPath(c.path), c.legal) << '"' << c.path << '"';
}

TEST(FileHelpersArrays, SortStrings) {
  using Strings = std::vector<std::string>;
  const struct {
    Strings input;
    int count, order;
    Strings sorted;
  } cases[] = {
      {{"abc", "ABD", "AB"}, 3, 0, {"AB", "abc", "ABD"}},
      {{"abc", "ABD", "AB"}, 3, 1, {"ABD", "abc", "AB"}},
      {{"abc", "ABD", "AB"}, 3, -7, {"ABD", "abc", "AB"}},
      // Equal under the case-folded comparison: the quicksort's exchanges decide, unlike a
      // stable sort (which would give a b B and B b a).
      {{"b", "B", "a"}, 3, 0, {"a", "B", "b"}},
      {{"a", "B", "b"}, 3, 1, {"b", "B", "a"}},
      {{"z", "y", "x", "w"}, 2, 0, {"y", "z", "x", "w"}},  // only the first count elements
      {{"b", "a"}, 0, 0, {"b", "a"}},
      {{"b", "a"}, -1, 0, {"b", "a"}},
      {{"b", "a"}, 5, 0, {"a", "b"}},            // a count beyond the array stops at its end
      {{"[", "a", "_"}, 3, 0, {"a", "[", "_"}},  // a-z fold to A-Z, before "[" and "_"
      {{"\xE9", "z"}, 2, 0, {"z", "\xE9"}},      // unsigned bytes
  };
  for (const auto& c : cases) {
    Strings s = c.input;
    sortStrings(s, c.count, c.order);
    EXPECT_EQ(s, c.sorted) << "count " << c.count << " order " << c.order;
  }

  // Many arrays with duplicates and case variants: always sorted, always the same strings.
  std::mt19937 rng(5);
  const Strings pool = {"a", "A", "ab", "AB", "b", "B", "", "abc", "ABD", "zz", "Z"};
  for (int round = 0; round < 500; ++round) {
    Strings s(rng() % 40);
    for (auto& x : s) x = pool[rng() % pool.size()];
    Strings expected = s;
    const int order = round % 2;
    sortStrings(s, int(s.size()), order);
    auto folded = [](std::string x) {
      for (char& ch : x) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      return x;
    };
    std::size_t outOfOrder = 0;  // the first pair out of order, 0 for none
    for (size_t i = 1; i < s.size() && outOfOrder == 0; ++i) {
      const bool inOrder =
          order == 0 ? folded(s[i - 1]) <= folded(s[i]) : folded(s[i - 1]) >= folded(s[i]);
      if (!inOrder) outOfOrder = i;
    }
    EXPECT_EQ(outOfOrder, 0u) << "round " << round << " order " << order;
    std::sort(expected.begin(), expected.end());
    Strings got = s;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << "round " << round << ": not the same strings";
  }
}

TEST(FileHelpersArrays, MaxOfSingles) {
  const std::vector<float> negatives = {-3, -1, -2};
  EXPECT_EQ(maxOfSingles(negatives, 3), -1);
  EXPECT_EQ(maxOfSingles(negatives, 1), -3);
  const std::vector<float> values = {1, 5, 9, 2};
  EXPECT_EQ(maxOfSingles(values, 2), 5);
  EXPECT_EQ(maxOfSingles(values, 10), 9);  // a count beyond the array stops at its end
  EXPECT_EQ(maxOfSingles(std::span<const float>(), 1), 0);
}

}  // namespace
}  // namespace screenkit
