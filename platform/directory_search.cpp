/*
 * Lists the entries of a host directory that match a DOS wildcard pattern, with attribute bits
 * worked out from file type and permissions. findEntries wraps search, which passes the pattern
 * through hostPath, splits off the directory and filters each name with fitsDosName and
 * matchesDosPattern before it calls stat. Matching compares the 11-character forms made by
 * fieldsOf, so ASCII case does not count. Sorting makes the order independent of readdir.
 */
#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <exception>

#include "platform/dos_path.h"

namespace platform {
namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Takes an unsigned char so that bytes from 128 up count as legal; as negative values they would
// fall under the test for 32 and below.
bool illegalInName(unsigned char c) {
  return c <= 32 || c == 127 ||
         std::string_view("\"*+,/:;<=>?[\\]|").find(char(c)) != std::string_view::npos;
}

// The 11-character FCB form: name field, then extension field, blank padded.
std::array<char, 11> fieldsOf(std::string_view text) {
  std::array<char, 11> fields;
  fields.fill(' ');
  const size_t point = text.find('.');
  const std::string_view parts[2] = {text.substr(0, point), point == std::string_view::npos
                                                                ? std::string_view()
                                                                : text.substr(point + 1)};
  const int starts[2] = {0, 8}, widths[2] = {8, 3};
  for (int f = 0; f < 2; ++f) {
    std::string_view part = parts[f];
    if (f == 1) part = part.substr(0, part.find('.'));
    for (int i = 0; i < widths[f] && i < int(part.size()); ++i) {
      if (part[i] == '*') {
        std::fill(fields.begin() + starts[f] + i, fields.begin() + starts[f] + widths[f], '?');
        break;
      }
      fields[starts[f] + i] = upper(part[i]);
    }
  }
  return fields;
}

// getgroups need not include the effective group, so that one is compared first.
bool inGroup(gid_t gid) {
  if (getegid() == gid) return true;
  gid_t groups[256];
  const int n = getgroups(256, groups);
  return n > 0 && std::find(groups, groups + n, gid) != groups + n;
}

// Just one permission class decides: owner, else group, else others. Mode 0464 is thus read-only
// for its owner although the group may write. For root, on files of other owners, a single write
// bit anywhere is enough to make the file writable.
bool readOnly(const struct stat& st) {
  const uid_t uid = geteuid();
  if (st.st_uid == uid) return !(st.st_mode & S_IWUSR);
  if (uid == 0) return !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
  if (inGroup(st.st_gid)) return !(st.st_mode & S_IWGRP);
  return !(st.st_mode & S_IWOTH);
}

std::vector<DirectoryEntry> search(std::string_view dosPattern, uint8_t wanted) {
  std::vector<DirectoryEntry> found;
  const std::string host = hostPath(dosPattern);
  const size_t slash = host.rfind('/');
  std::string directory = ".";
  std::string_view pattern = host;
  if (slash != std::string::npos) {
    // A slash at index 0 is the root itself; cutting before it would leave an empty directory
    // name.
    directory = slash == 0 ? "/" : host.substr(0, slash);
    pattern = std::string_view(host).substr(slash + 1);
  }
  if (pattern.empty()) return found;

  DIR* dir = opendir(directory.c_str());
  if (!dir) return found;
  while (const dirent* d = readdir(dir)) {
    const std::string_view name = d->d_name;
    if (!fitsDosName(name) || !matchesDosPattern(pattern, name)) continue;
    struct stat st;
    // stat follows symbolic links: a link is listed as what it points to, and a dangling one is
    // skipped.
    if (stat((directory + "/" + d->d_name).c_str(), &st) != 0) continue;
    uint8_t attributes = 0;
    if (S_ISDIR(st.st_mode))
      attributes |= kAttrDirectory;
    else if (!S_ISREG(st.st_mode))
      continue;
    if (readOnly(st)) attributes |= kAttrReadOnly;
    if (name.front() == '.') attributes |= kAttrHidden;
    const uint8_t selective = kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolumeLabel;
    // Drops an entry that has a selective attribute the caller did not ask for: a directory
    // appears only when wanted holds kAttrDirectory. Read-only is not in the mask, so it never
    // hides an entry.
    if ((attributes & selective & ~wanted) != 0) continue;
    found.push_back({std::string(name), attributes});
  }
  closedir(dir);
  std::sort(found.begin(), found.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return found;
}

}  // namespace

bool fitsDosName(std::string_view name) {
  if (name.empty() || name.size() > 12) return false;
  for (char c : name)
    if (c != '.' && illegalInName(static_cast<unsigned char>(c))) return false;
  const size_t point = name.find('.');
  if (point == std::string_view::npos) return name.size() <= 8;
  const size_t extension = name.size() - point - 1;
  // Demanding a character before the point also keeps "." and ".." out of the results.
  return point >= 1 && point <= 8 && extension >= 1 && extension <= 3 &&
         name.find('.', point + 1) == std::string_view::npos;
}

bool matchesDosPattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return false;
  // A ? also matches padding, so "A?.TXT" finds a.txt. A lone "*" leaves the extension blank and
  // finds README but not a.txt.
  const std::array<char, 11> p = fieldsOf(pattern), n = fieldsOf(name);
  for (int i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

std::vector<DirectoryEntry> findEntries(std::string_view dosPattern, uint8_t attributes) {
  try {
    return search(dosPattern, attributes);
  } catch (const std::exception&) {  // out of memory: the search fails like any other
    return {};
  }
}

}  // namespace platform
