// A fresh directory for one test, and running a scope inside a directory.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// Made under testing::TempDir(), named after the running test, the process and a counter, so that
// tests run in parallel or repeated never meet; removed with everything in it at the end, also
// where a test took away the write permission of something inside.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes and reads a file in the directory, byte for byte.
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Runs the rest of a scope in `directory`, as the programs run in their working directory.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& directory);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace test_support
