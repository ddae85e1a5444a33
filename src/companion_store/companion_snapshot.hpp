// Everything the pages need to assemble the companion, read in one call: the overlay, the user's
// own script when it differs from the built-in one, the readable packs, the stamp and the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "companion_store/companion_file_io.hpp"
#include "core/json_record.hpp"

namespace pemo::companion_store {

struct CompanionPackFile {
  std::string filename;
  std::string content;
  bool operator==(const CompanionPackFile&) const = default;
};

// A companion file that is there but could not be used (too large, not a regular file, not
// UTF-8, unreadable): its name in the data folder ("packs/" before a pack's) and the reader's text.
struct CompanionFileProblem {
  std::string file;
  std::string reason;
  bool operator==(const CompanionFileProblem&) const = default;
};

struct CompanionSnapshot {
  std::string stamp;
  std::optional<std::string> custom_overlay;
  std::optional<std::string> legacy_override;
  std::vector<CompanionPackFile> external_packs;
  std::string config_dir;
  std::vector<CompanionFileProblem> file_problems;
  bool operator==(const CompanionSnapshot&) const = default;
};

[[nodiscard]] const core::json::RecordFields<CompanionPackFile>& describe(std::type_identity<CompanionPackFile>);
[[nodiscard]] const core::json::RecordFields<CompanionFileProblem>& describe(std::type_identity<CompanionFileProblem>);
[[nodiscard]] const core::json::RecordFields<CompanionSnapshot>& describe(std::type_identity<CompanionSnapshot>);

// The script's text counts as the user's own unless it equals the built-in script once white
// space is trimmed from both ends of each.
[[nodiscard]] bool differs_from_default_script(std::string_view text);

// Reads the snapshot; may seed companion.json. `seeded` is the flag behind the companion
// configuration lock, which the caller holds. A broken overlay, script or pack falls back alone
// (no overlay, no override, the pack left out) and is listed in `file_problems`; only a stamp
// that cannot be taken fails the whole snapshot.
[[nodiscard]] FileResult<CompanionSnapshot> load_companion_snapshot(bool& seeded, const std::filesystem::path& folder);

}  // namespace pemo::companion_store
