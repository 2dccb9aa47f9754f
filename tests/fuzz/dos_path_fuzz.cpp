// isLegalPath, the DOS pattern matcher and the directory search over fuzzed names.
// isLegalPath: a legal path is 1..64 characters without blanks, control or forbidden characters,
// and its host form has no backslash. Matching: "*.*" takes every DOS name, a DOS name matches
// itself, and case never matters. The search lists only DOS names that match, sorted, once each.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/directory_search.h"
#include "platform/files/dos_path.h"
#include "screenkit/file_helpers.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string swappedCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string pattern = input.ConsumeRandomLengthString(80);
  const std::string name = input.ConsumeRandomLengthString(80);

  if (screenkit::isLegalPath(pattern) != 0) {
    fuzz::require(!pattern.empty() && pattern.size() <= 64, "a legal path has 1..64 characters");
    for (unsigned char c : pattern)
      fuzz::require(c > 32 && std::string_view("\"/[]*?|<>+=;,").find(static_cast<char>(c)) ==
                                  std::string_view::npos,
                    "a legal path has no blank, control or forbidden character", pattern);
    fuzz::require(platform::hostPath(pattern).find('\\') == std::string::npos,
                  "the host path has no backslash", pattern);
  }
  (void)platform::hostPath(name);

  const bool matches = platform::matchesDosPattern(pattern, name);
  fuzz::require(matches == platform::matchesDosPattern(swappedCase(pattern), swappedCase(name)),
                "case does not matter", pattern + " | " + name);
  if (platform::fitsDosName(name)) {
    fuzz::require(name.size() <= 12, "a DOS name has at most 12 characters", name);
    fuzz::require(platform::matchesDosPattern("*.*", name), "*.* matches every DOS name", name);
    fuzz::require(platform::matchesDosPattern(name, name), "a name matches itself", name);
  }

  // A directory of fuzzed names, searched with the pattern.
  fuzz::MemoryFiles files;
  files.files[name] = "";
  while (input.remaining_bytes() > 0 && files.files.size() < 16)
    files.files[input.ConsumeRandomLengthString(16)] = "";
  const auto entries = platform::findEntries(pattern, 0, files);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& found = entries[i].name;
    fuzz::require(files.files.count(found) == 1, "only names of the directory", found);
    fuzz::require(platform::fitsDosName(found), "only DOS names", found);
    fuzz::require(pattern.find_first_of("\\/:") != std::string::npos ||
                      platform::matchesDosPattern(pattern, found),
                  "only names that match", pattern + " | " + found);
    if (i > 0) fuzz::require(entries[i - 1].name < found, "sorted, each once", found);
  }
  fuzz::require(screenkit::countFiles(pattern, files) == static_cast<int>(entries.size()) ||
                    pattern.empty() || pattern.size() > 64,
                "countFiles counts what the search finds", pattern);
  return 0;
}
