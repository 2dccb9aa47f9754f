// File, directory and array helpers of the screen toolkit. The file operations never fail
// loudly: every error gives the empty result (0, no names, nothing deleted); only
// deleteFileChecked tells its caller why a file stays. Names and patterns are DOS texts of 1 to
// 64 characters; an empty or longer text matches nothing.
// The file operations reach the disk through a file layer, the host's unless one is given.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/files/file_layer.h"

namespace screenkit {

// Directories matching the pattern that carry no other attribute bit (so not read-only) and
// whose names do not start with ".". Nonzero for "XFILES" proves that the directory exists.
int countDirectories(std::string_view pattern, platform::FileLayer& files);
// -1 when at least one file matches the name or pattern, else 0.
int fileExists(std::string_view name, platform::FileLayer& files);
// The number of files (never directories) matching the pattern.
int countFiles(std::string_view pattern, platform::FileLayer& files);
// names[0] holds the pattern; names[1], names[2], ... receive the matching file names, each as
// 12 characters (left-justified, blank padded) over the first 12 characters of the element.
// Stops at the first element shorter than 12 characters, or at the end of the span.
void listFiles(std::span<std::string> names, platform::FileLayer& files);
// Deletes the named file, quietly: a missing, read-only or badly named file stays as it is.
void deleteFile(std::string_view name, platform::FileLayer& files);
// The same delete, saying what happened: true when the file is gone, false when there was no
// such file (nothing to delete), an error naming the file when it stays (read-only, or refused
// by the system with its reason).
platform::Result<bool> deleteFileChecked(std::string_view name, platform::FileLayer& files);
// -1 when the text is a syntactically legal DOS path, else 0.
int isLegalPath(std::string_view path);
// Sorts strings[0 .. count-1] in place by the case-folded comparison, ascending for order 0,
// descending for any other order; the quicksort decides how equal-comparing strings end up.
// A count beyond the span is taken as the span's size; 0 or less leaves the strings alone.
void sortStrings(std::span<std::string> strings, int count, int order);
// The largest of values[0 .. count-1] (at least the first value; 0 for an empty span).
float maxOfSingles(std::span<const float> values, int count);

}  // namespace screenkit
