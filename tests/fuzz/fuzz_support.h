// What the fuzz targets share: an invariant check that stops the run with the reason, a file
// layer held in memory so that the readers see fuzzed files without touching the disk, and a
// temporary folder for the commands that read and write the host's files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_layer.h"

namespace fuzz {

// A broken invariant is a finding like a crash: libFuzzer keeps the input that caused it.
inline void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// A folder of the host's temporary space for one input, removed with everything in it when the
// input is done (a crash leaves it, next to the kept input). libFuzzer ends a timed run without
// running atexit handlers, so a folder for the whole run would be left behind.
class TempFolder {
 public:
  TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "zentra_fuzz.XXXXXX").string();
    if (!mkdtemp(name.data())) std::abort();
    path_ = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Files by name in one flat directory ("." or any directory name resolves to it).
class MemoryFiles : public platform::FileLayer {
 public:
  std::map<std::string, std::string> files;

  platform::Result<std::string> readFile(const std::string& name, std::size_t maxBytes,
                                         platform::FileRole) override {
    auto found = find(name);
    if (found == files.end())
      return platform::failure(name + ": cannot open (No such file or directory)");
    if (found->second.size() > maxBytes) return platform::failure(name + ": cannot read (large)");
    return found->second;
  }
  platform::Status replaceFile(const std::string& name, std::string_view text,
                               platform::FileRole) override {
    auto found = find(name);
    if (found != files.end())
      found->second = std::string(text);
    else
      files[baseName(name)] = std::string(text);
    return platform::success();
  }
  platform::Status removeFile(const std::string& name) override {
    auto found = find(name);
    if (found == files.end())
      return platform::failure(name + ": cannot remove (No such file or directory)");
    files.erase(found);
    return platform::success();
  }
  platform::Result<std::vector<platform::HostEntry>> listDirectory(const std::string&) override {
    std::vector<platform::HostEntry> entries;
    for (const auto& [name, text] : files)
      entries.push_back({name, platform::EntryKind::kFile, 0644, 0, 0});
    return entries;
  }

 private:
  // DOS names do not care about case.
  std::map<std::string, std::string>::iterator find(const std::string& name) {
    const std::string wanted = baseName(name);
    for (auto it = files.begin(); it != files.end(); ++it)
      if (sameLetters(it->first, wanted)) return it;
    return files.end();
  }
  static bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (fold(a[i]) != fold(b[i])) return false;
    return true;
  }
  static char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
  static std::string baseName(const std::string& name) {
    const auto cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
  }
};

}  // namespace fuzz
