// What the install tells the pages: its progress (`pemo://update-progress`), its answer, and the
// failure of one step while the download sources are walked.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json_record.hpp"

namespace pemo::updater {

enum class InstallPhase : std::uint8_t { downloading, verifying, done, error };
inline constexpr std::array<std::string_view, 4> kInstallPhaseNames{"downloading", "verifying", "done", "error"};
inline std::span<const std::string_view> enum_names(std::type_identity<InstallPhase>) { return kInstallPhaseNames; }

struct UpdateProgress {
  InstallPhase phase = InstallPhase::downloading;
  std::uint64_t downloaded_bytes = 0;
  std::optional<std::uint64_t> total_bytes;
  std::optional<std::uint8_t> percent;
  bool operator==(const UpdateProgress&) const = default;
};

const core::json::RecordFields<UpdateProgress>& describe(std::type_identity<UpdateProgress>);

struct UpdateInstallResult {
  bool ok = false;
  std::optional<std::string> installed_version;
  std::optional<std::string> staged_path;
  bool requires_manual_download = true;
  std::optional<std::string> fallback_browser_url;
  std::optional<std::string> error_code;
  std::string message;
  bool operator==(const UpdateInstallResult&) const = default;
};

const core::json::RecordFields<UpdateInstallResult>& describe(std::type_identity<UpdateInstallResult>);

struct InstallFailure {
  std::string code;
  std::string message;
  bool operator==(const InstallFailure&) const = default;
};

}  // namespace pemo::updater
