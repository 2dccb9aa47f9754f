/*
 * Answers file questions by DOS name or pattern, deletes single files, judges path syntax, sorts
 * strings and finds a maximum. The file queries and the delete go through filesMatching, which
 * turns away unusable names before the disk is searched and drops directories from the result;
 * countDirectories makes its own search because it wants only those. Nothing is kept between
 * calls, so each answer reflects the file layer at that moment. The sort takes its order from
 * compareFolded, while the path check looks at the text alone and does not touch the disk.
 */
#include "screenkit/file_helpers.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/files/directory_search.h"
#include "platform/files/file_layer.h"

namespace screenkit {
namespace {

constexpr size_t kMaxNameLength = 64;
constexpr int kMaxCount = 32767;  // the count is a 16-bit integer
constexpr uint8_t kFileSearch = platform::kAttrReadOnly | platform::kAttrHidden |
                                platform::kAttrSystem | platform::kAttrArchive;

bool usable(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength;
}

// Common search behind fileExists, countFiles, listFiles and deleteFileChecked. An unusable
// pattern gives an empty list, which each of them already treats as "no such file", so they need
// no length check of their own for the search.
std::vector<platform::DirectoryEntry> filesMatching(std::string_view pattern,
                                                    platform::FileLayer& files) {
  if (!usable(pattern)) return {};
  std::vector<platform::DirectoryEntry> entries =
      platform::findEntries(pattern, kFileSearch, files);
  // The directory bit alone decides, whatever other bits the entry has, so callers can take every
  // entry returned for a file.
  std::erase_if(entries, [](const platform::DirectoryEntry& e) {
    return (e.attributes & platform::kAttrDirectory) != 0;
  });
  return entries;
}

// Only a to z are folded, so 'a' (97) compares as 65. The result is unsigned so that codes 128 to
// 255 sort after ASCII even where char is signed. Folding upwards also puts '_' (95) after all
// letters.
unsigned char folded(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u;
}

// Negative when a sorts before b, positive after, 0 when they compare equal.
int compareFolded(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (folded(a[i]) != folded(b[i])) return folded(a[i]) < folded(b[i]) ? -1 : 1;
  // With the common part equal, the shorter string comes first: "AB" sorts before "abc".
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

int countDirectories(std::string_view pattern, platform::FileLayer& files) {
  if (!usable(pattern)) return 0;
  int count = 0;
  // The attribute is compared as a whole, not tested by bit: a directory that is also hidden or
  // read-only is not counted. The test on the first character leaves out "." and "..", and any
  // other name beginning with a point.
  for (const platform::DirectoryEntry& e :
       platform::findEntries(pattern, platform::kAttrDirectory, files))
    if (e.attributes == platform::kAttrDirectory && e.name.front() != '.') ++count;
  return std::min(count, kMaxCount);
}

int fileExists(std::string_view name, platform::FileLayer& files) {
  return filesMatching(name, files).empty() ? 0 : -1;
}

int countFiles(std::string_view pattern, platform::FileLayer& files) {
  return std::min(int(filesMatching(pattern, files).size()), kMaxCount);
}

void listFiles(std::span<std::string> names, platform::FileLayer& files) {
  if (names.empty()) return;
  const std::vector<platform::DirectoryEntry> found = filesMatching(names[0], files);
  size_t next = 1;
  // Elements left over after the last match keep their old text, so a caller who needs to know how
  // many were filled must count separately or clear them first.
  for (const platform::DirectoryEntry& e : found) {
    if (next >= names.size() || names[next].size() < 12) return;
    std::string entry = e.name;
    // The resize pads a short name and cuts a long one, so exactly 12 characters replace 12 and
    // the element keeps its length. "A.TXT" is written with 7 blanks after it.
    entry.resize(12, ' ');
    names[next].replace(0, 12, entry);
    ++next;
  }
}

void deleteFile(std::string_view name, platform::FileLayer& files) {
  (void)deleteFileChecked(name, files);  // a failure is silent, as in DOS
}

// Searches first and removes second: the search shows which spelling the disk holds and whether
// the file is read-only, and the removal then uses that spelling. False covers an unusable name, a
// wildcard, a directory and a name without a clear match; an error is returned only once a target
// has been found.
platform::Result<bool> deleteFileChecked(std::string_view name, platform::FileLayer& files) {
  // DOS deletes one named file: no wildcards, no directories, no read-only files.
  if (!usable(name) || name.find_first_of("*?") != std::string_view::npos) return false;
  const std::vector<platform::DirectoryEntry> found = filesMatching(name, files);
  // The last separator of any kind ends the directory part, so "C:\DIR\a.txt" gives "a.txt" as the
  // last element and "A:X" gives "X".
  const size_t split = name.find_last_of("\\/:");
  const std::string_view last = split == std::string_view::npos ? name : name.substr(split + 1);
  // The entries found are the case variants of the name: the exact one, else the only one.
  const platform::DirectoryEntry* target = nullptr;
  for (const platform::DirectoryEntry& e : found)
    if (e.name == last) target = &e;
  // Several variants without an exact match leave the target null, so nothing is deleted rather
  // than one picked by chance.
  if (!target && found.size() == 1) target = &found[0];
  if (!target) return false;
  if (target->attributes & platform::kAttrReadOnly)
    return platform::failure(std::string(name) + ": cannot remove (the file is read-only)");
  // The prefix keeps its separator, so the found name can be appended directly. That name may
  // differ in case from the one the caller gave.
  const std::string directory(split == std::string_view::npos ? "" : name.substr(0, split + 1));
  if (auto removed = files.removeFile(directory + target->name); !removed)
    return platform::failure(removed.error());
  return true;
}

// A single pass over the characters; previous and pointInElement carry all the context the rules
// need. For "C:\A" the colon is accepted because it stands at index 1 after a letter, and the
// closing 'A' makes the result -1.
int isLegalPath(std::string_view path) {
  if (path.empty() || path.size() > kMaxNameLength) return 0;
  bool pointInElement = false;
  char previous = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    const auto code = static_cast<unsigned char>(c);
    // Codes up to 32 cover the blank and the control characters. Going through unsigned char keeps
    // codes 128 to 255 out of this test.
    if (code <= 32 || std::string_view("\"/[]*?|<>+=;,").find(c) != std::string_view::npos)
      return 0;
    if (c == '.') {
      if (i == 0 || previous == '\\' || previous == ':' || pointInElement) return 0;
      pointInElement = true;
    } else if (c == '\\') {
      if (previous == '\\' || pointInElement) return 0;
    } else if (c == ':') {
      const char drive = path[0];
      if (i != 1 || !((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return 0;
    }
    if (c == '\\' || c == ':') pointInElement = false;
    previous = c;
  }
  // A path must end in a name: "C:" and "C:\" both give 0.
  return previous == ':' || previous == '\\' ? 0 : -1;
}

// Quicksort without recursion: the loop goes on with the left part of each split and puts the
// right part aside for later. {"C", "a", "B"} splits around "a" into {"a", "C", "B"}, puts indexes
// 1 to 2 aside, then sorts those to give {"a", "B", "C"}.
void sortStrings(std::span<std::string> strings, int count, int order) {
  count = std::min<long>(count, long(strings.size()));
  if (count <= 0) return;
  const int direction = order == 0 ? 1 : -1;
  // Both comparisons take indexes and read the strings in place, which is why the pivot's index
  // must follow its string when an exchange moves it.
  auto before = [&](int a, int b) { return direction * compareFolded(strings[a], strings[b]) < 0; };
  auto after = [&](int a, int b) { return direction * compareFolded(strings[a], strings[b]) > 0; };
  std::vector<std::pair<int, int>> putAside;
  int lo = 0, hi = count - 1;
  for (;;) {
    while (lo < hi) {
      int pivot = (lo + hi) / 2;  // followed through exchanges
      int i = lo, j = hi;
      // The comparisons are strict, so each scan stops at a string equal to the pivot. In the
      // first round the pivot itself stops both scans, later the strings already exchanged do, so
      // neither index leaves the range.
      do {
        while (before(i, pivot)) ++i;
        while (after(j, pivot)) --j;
        if (i < j) {
          std::swap(strings[i], strings[j]);
          if (pivot == i)
            pivot = j;
          else if (pivot == j)
            pivot = i;
        }
        // The step is also taken when i equals j; without it the loop would not end, as both
        // indexes would stay on the same string.
        if (i <= j) ++i, --j;
      } while (i <= j);
      if (i < hi) putAside.emplace_back(i, hi);
      hi = j;
    }
    if (putAside.empty()) return;
    std::tie(lo, hi) = putAside.back();
    putAside.pop_back();
  }
}

float maxOfSingles(std::span<const float> values, int count) {
  if (values.empty()) return 0;
  // The count is raised to at least 1 before it is converted to size_t; a negative one would
  // otherwise become huge and select the whole span.
  const size_t n = std::min<size_t>(std::max(count, 1), values.size());
  float result = values[0];
  for (size_t i = 1; i < n; ++i)
    if (values[i] > result) result = values[i];
  return result;
}

}  // namespace screenkit
