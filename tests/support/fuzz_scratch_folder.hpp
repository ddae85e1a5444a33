// A fuzz target's own folder for the files one input becomes: on a memory file system where there
// is one (every save syncs its file and folder, which costs nothing there), emptied before each
// input, removed when the program ends; and whole files in and out.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace pemo::test {

class FuzzScratchFolder {
 public:
  explicit FuzzScratchFolder(std::string_view name)
      : root_(base() / (std::string(name) + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(root_);
  }
  ~FuzzScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  FuzzScratchFolder(const FuzzScratchFolder&) = delete;
  FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;

  // `part` of the folder, which `fresh` has emptied.
  [[nodiscard]] std::filesystem::path path(std::string_view part) const { return root_ / part; }
  void fresh() const {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }

 private:
  static std::filesystem::path base() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                         : std::filesystem::temp_directory_path();
  }
  std::filesystem::path root_;
};

inline void put_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pemo::test
