// A temporary folder of this test alone: a fresh name under the system's temporary folder, removed
// with everything in it at the end, so test processes running side by side never share files.
#pragma once

#include <filesystem>
#include <string_view>

namespace pemo::test {

class UniqueTempDir {
 public:
  explicit UniqueTempDir(std::string_view prefix = "pemo-test");
  ~UniqueTempDir();
  UniqueTempDir(const UniqueTempDir&) = delete;
  UniqueTempDir& operator=(const UniqueTempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace pemo::test
