// DOS find-first / find-next over the Linux file system: DOS patterns, 8.3 names and the DOS
// attribute bits, derived from what Linux knows about an entry.
//
// Attribute mapping:
//   directory  the entry is a directory
//   read-only  the mode bits do not let us write it: the owner's bit when we own it, any write
//              bit when we are root (root ignores permissions, but a file nobody may write is
//              still marked read-only), else the group's or the others' bit; never access(),
//              which always says yes to root
//   hidden     the name starts with "."
//   system, archive, volume label: never set
// Only regular files and directories are entries (symbolic links are followed); devices, pipes
// and sockets are passed over, and so are names that do not fit the 8.3 form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_layer.h"

namespace platform {

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolumeLabel = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

struct DirectoryEntry {
  std::string name;  // as it is on disk (the case may be lower), at most 12 characters
  uint8_t attributes = 0;
};

// A name DOS could hold: 1 to 8 characters, optionally a point and 1 to 3 more; no blanks,
// control characters or any of " * + , / : ; < = > ? [ \ ] |.
bool fitsDosName(std::string_view name);

// DOS matching of a name against a pattern without directory part. Both are taken as an
// 8-character name field and a 3-character extension field, padded with blanks; "*" fills the
// rest of its field with "?", and "?" matches any character or the padding. So "*.*" matches
// names with and without an extension, "*" only those without, "A?" both "A" and "AB". Letters
// a-z and A-Z match each other.
bool matchesDosPattern(std::string_view pattern, std::string_view name);

// The entries of the directory named by the pattern's directory part (a DOS name, which the file
// layer resolves; the current directory when there is none) whose names match its last part,
// sorted by name.
// As in DOS, entries with only read-only or no attribute bits are always found; hidden, system
// and directory entries only when their bit is in `attributes`. Any error gives no entries.
std::vector<DirectoryEntry> findEntries(std::string_view dosPattern, uint8_t attributes,
                                        FileLayer& files);

}  // namespace platform
