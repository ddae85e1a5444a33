// A folder the program writes into, held open: opened without following a symbolic link in its
// own place, so every file created, renamed or removed through it (the *at calls) lands in that
// very folder and never in one a link points to. A link where such a folder should be is refused
// with a text that says so; what the link points to is never touched.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/unique_fd.hpp"

namespace pemo::core {

// Whether a missing folder is made (0700, with its missing parents) or is an error.
enum class FolderCreation : std::uint8_t { existing, create };

// The system's errno (ELOOP for a refused link) and a text: the system's reason for a folder that
// could not be made, else the step, the path and the reason.
struct FolderError {
  int error_number = 0;
  std::string text;
};

class OwnFolder {
 public:
  // `path` itself must be a folder, not a link to one (links among its parents are followed).
  [[nodiscard]] static std::expected<OwnFolder, FolderError> open(const std::filesystem::path& path,
                                                                  FolderCreation creation = FolderCreation::existing);

  // A folder directly inside this one, opened the same way.
  [[nodiscard]] std::expected<OwnFolder, FolderError> subfolder(std::string_view name, FolderCreation creation) const;

  [[nodiscard]] int fd() const { return fd_.get(); }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // unlinkat; a name that is not there counts as removed.
  [[nodiscard]] std::expected<void, FolderError> remove_file(std::string_view name) const;

  // renameat within this folder. `replace` false never overwrites: an existing `to` is EEXIST.
  [[nodiscard]] std::expected<void, FolderError> rename_file(std::string_view from, std::string_view to,
                                                             bool replace) const;

 private:
  OwnFolder(std::filesystem::path path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  std::filesystem::path path_;
  UniqueFd fd_;
};

// "<path> is a symbolic link: nothing is written through it"
[[nodiscard]] std::string folder_link_refused_text(const std::filesystem::path& path);

}  // namespace pemo::core
