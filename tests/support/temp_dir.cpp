/*
 * Creates a folder of its own for each TempDir and removes it in the destructor, and lets
 * InDirectory switch the working directory for a scope. The folder's name is settled in the
 * constructor from the running test, the process number and a shared counter; write and read then
 * work relative to it.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <fstream>
#include <iterator>

namespace test_support {
namespace {

namespace fs = std::filesystem;

// Test names may hold '/' (parameterised tests); keep the folder name one plain element.
std::string plainName(std::string name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

std::string testName() {
  // Null when no test is running, as for a static object made between tests.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return "outside_a_test";
  return std::string(info->test_suite_name()) + "_" + info->name();
}

}  // namespace

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = fs::path(::testing::TempDir()) / plainName(testName() + "_" + std::to_string(::getpid()) +
                                                     "_" + std::to_string(counter++));
  // Clears what an earlier process with the same number may have left under this name.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A folder without write permission keeps its files from being removed.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  // Each folder gets its permissions back when visited, before the increment opens it. Links are
  // skipped, as changing one would reach its target outside.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& text) const {
  // The unnamed stream closes at the end of the statement, so a read right after finds the whole
  // text.
  std::ofstream(path_ / name, std::ios::binary) << text;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

InDirectory::InDirectory(const std::filesystem::path& directory)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

InDirectory::~InDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace test_support
