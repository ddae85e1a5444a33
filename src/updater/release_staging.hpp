// Where an installer package is received and staged, reachable by this user alone: a staging
// folder that is ours and 0700 (never a link), held open; each download streams into a temporary
// file of ours in it, and only a package whose signature verified is given its installer name,
// executable, under a name no earlier file or link can stand in for. A temporary file that is not
// staged is removed (at the latest at the next start).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/own_folder.hpp"
#include "core/unique_fd.hpp"

namespace pemo::updater {

inline constexpr std::string_view kStagingFolderName = "pemo_updater_staging";

// "verified_release_<ms>.setup.run", or "verified_release_<ms>-<n>.setup.run" for the n-th clash.
[[nodiscard]] std::string staged_file_name(std::uint64_t wall_ms, unsigned clash);

// ".pemo-download-<pid>-<n>.tmp", n counting every name tried in this process.
[[nodiscard]] std::string next_download_temp_name();

// `local_data_dir`/pemo_updater_staging (created with its missing parents), or, without a local
// data folder, a fresh private folder of the temporary folder, which goes again when it is left
// empty. The error is the system's text.
class StagingFolder {
 public:
  [[nodiscard]] static std::expected<StagingFolder, std::string> open(
      const std::optional<std::filesystem::path>& local_data_dir);
  StagingFolder(StagingFolder&&) noexcept = default;
  StagingFolder& operator=(StagingFolder&&) = delete;
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder();

  [[nodiscard]] const core::OwnFolder& folder() const { return folder_; }

 private:
  StagingFolder(core::OwnFolder folder, bool fresh) : folder_(std::move(folder)), fresh_(fresh) {}
  core::OwnFolder folder_;
  bool fresh_ = false;
};

// The package of one download as it arrives, in a temporary file of the staging folder; removed
// when dropped unless it was staged.
class PackageFile {
 public:
  [[nodiscard]] static std::expected<PackageFile, std::string> create(const StagingFolder& staging);
  PackageFile(PackageFile&& other) noexcept;
  PackageFile& operator=(PackageFile&&) = delete;
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;
  ~PackageFile();

  [[nodiscard]] std::expected<void, std::string> append(std::string_view bytes);
  [[nodiscard]] std::uint64_t size() const { return size_; }

  // The whole package, mapped read-only for the signature check (the file's pages, not a copy).
  class Mapping {
   public:
    Mapping(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    Mapping(Mapping&& other) noexcept;
    Mapping& operator=(Mapping&&) = delete;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping();
    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

   private:
    const std::uint8_t* data_;
    std::size_t size_;
  };
  [[nodiscard]] std::expected<Mapping, std::string> map() const;

  // Gives the verified package its installer name, executable by the user alone and closed, and
  // answers its path; the temporary name goes. Nothing may be appended or mapped afterwards.
  [[nodiscard]] std::expected<std::filesystem::path, std::string> stage(std::uint64_t wall_ms);

 private:
  PackageFile(const core::OwnFolder& folder, std::string name, core::UniqueFd fd)
      : folder_(&folder), name_(std::move(name)), fd_(std::move(fd)) {}
  const core::OwnFolder* folder_;
  std::string name_;  // empty once staged or handed on
  core::UniqueFd fd_;
  std::uint64_t size_ = 0;
};

}  // namespace pemo::updater
