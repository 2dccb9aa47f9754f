/*
 * Finds the entries of a directory that fit a DOS wildcard pattern, reading the directory through
 * the caller's FileLayer. search splits the pattern into directory and name part, takes the
 * listing, drops names that fail fitsDosName or matchesDosPattern, and turns kind and permissions
 * into attribute bits. Both sides of a match go through fieldsOf, which gives them the same padded
 * upper-case form. findEntries answers an empty list for a failed listing as well as for no match,
 * so callers cannot tell the two apart.
 */
#include "platform/files/directory_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <exception>

#include "platform/files/file_layer.h"

namespace platform {
namespace {

// Changes ASCII letters only, whatever the locale; other bytes pass through.
char upper(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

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
    // Text from a second point on is ignored: "a.b.c" has the extension b.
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

bool inGroup(gid_t gid) {
  if (getegid() == gid) return true;
  gid_t groups[256];
  const int n = getgroups(256, groups);
  // A failed getgroups answers -1, so n is tested before it serves as the end of the range.
  return n > 0 && std::find(groups, groups + n, gid) != groups + n;
}

// The owner's bit decides for the owner even when others may write; the group's bit comes next,
// and the last one applies to everybody else. Root, when not the owner, sees read-only only if all
// three write bits are clear.
bool readOnly(const HostEntry& entry) {
  const uid_t uid = geteuid();
  if (entry.owner == uid) return !(entry.permissions & S_IWUSR);
  if (uid == 0) return !(entry.permissions & (S_IWUSR | S_IWGRP | S_IWOTH));
  if (inGroup(entry.group)) return !(entry.permissions & S_IWGRP);
  return !(entry.permissions & S_IWOTH);
}

std::vector<DirectoryEntry> search(std::string_view dosPattern, uint8_t wanted, FileLayer& files) {
  std::vector<DirectoryEntry> found;
  // The pattern's directory part is a DOS name like any other; the file layer resolves it.
  const std::string_view separators = "\\/";
  std::string_view pattern = dosPattern;
  std::string directory = ".";
  const size_t split = dosPattern.find_last_of(separators);
  if (split != std::string_view::npos) {
    // "DATA\*.TXT" splits into DATA and *.TXT. For "\*.TXT" the separator itself is kept as the
    // directory, since cutting before it would leave nothing.
    directory = std::string(dosPattern.substr(0, split == 0 ? 1 : split));
    pattern = dosPattern.substr(split + 1);
  } else if (dosPattern.size() >= 2 && dosPattern[1] == ':') {
    pattern = dosPattern.substr(2);  // a drive and a pattern: the current directory
  }
  // A pattern that ends in a separator, such as "DATA\", names no entry and finds nothing.
  if (pattern.empty()) return found;

  auto listed = files.listDirectory(directory);
  if (!listed) return found;
  for (const HostEntry& entry : listed.value()) {
    const std::string_view name = entry.name;
    if (!fitsDosName(name) || !matchesDosPattern(pattern, name)) continue;
    uint8_t attributes = 0;
    // Entries that are neither directories nor files are left out, whatever attributes were asked
    // for.
    if (entry.kind == EntryKind::kDirectory)
      attributes |= kAttrDirectory;
    else if (entry.kind != EntryKind::kFile)
      continue;
    if (readOnly(entry)) attributes |= kAttrReadOnly;
    if (name.front() == '.') attributes |= kAttrHidden;
    const uint8_t selective = kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolumeLabel;
    // With wanted at 0 a directory leaves its bit standing here and is skipped, while a read-only
    // file passes because that bit is not selective.
    if ((attributes & selective & ~wanted) != 0) continue;
    found.push_back({std::string(name), attributes});
  }
  // Sorts by byte value, so the order does not depend on the listing and capitals come before
  // small letters.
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
  // The base needs 1 to 8 characters and the extension 1 to 3, with a single point: "a.txt" fits,
  // while ".txt", "a." and "a.b.c" do not.
  return point >= 1 && point <= 8 && extension >= 1 && extension <= 3 &&
         name.find('.', point + 1) == std::string_view::npos;
}

bool matchesDosPattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return false;
  const std::array<char, 11> p = fieldsOf(pattern), n = fieldsOf(name);
  for (int i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

std::vector<DirectoryEntry> findEntries(std::string_view dosPattern, uint8_t attributes,
                                        FileLayer& files) {
  try {
    return search(dosPattern, attributes, files);
  } catch (const std::exception&) {  // out of memory: the search fails like any other
    return {};
  }
}

}  // namespace platform
