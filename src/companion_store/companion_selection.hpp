// The persona, talk tempo and mute the menus show and change, read from and written into the
// user's overlay companion.custom.json. Every other key of the overlay is left as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "companion_store/companion_file_io.hpp"
#include "core/json_write.hpp"

namespace pemo::companion_store {

inline constexpr std::int64_t kMuteDurationMs = 3'600'000;

struct CompanionSelection {
  std::string active_preset_id = "fox_gentle";
  std::string tempo_mode = "balanced";  // "silent", "balanced" or "lively"
  std::optional<std::int64_t> mute_until_ms;
  bool operator==(const CompanionSelection&) const = default;
};

[[nodiscard]] CompanionSelection default_companion_selection();

// Muted while the mute end lies after `now_ms` (Unix milliseconds).
[[nodiscard]] bool is_muted(const CompanionSelection& selection, std::int64_t now_ms);

[[nodiscard]] bool is_tempo_mode(std::string_view id);

// Never fails: a blank or non-text persona gives the default, an unknown tempo "balanced", a
// mute end that is not a whole number within 64 bits none.
[[nodiscard]] CompanionSelection parse_companion_selection(const core::json::Value& overlay);

// The selection in the overlay file; the default for anything unreadable.
[[nodiscard]] CompanionSelection read_companion_selection(const std::filesystem::path& folder);

// The overlay written when there is no usable one, as the pages' own default overlay.
[[nodiscard]] core::json::Value fresh_companion_overlay();

// One menu choice: a persona, a tempo, or the one-hour mute toggle at `now_ms`.
struct SelectionChange {
  std::optional<std::string> persona;
  std::optional<std::string> tempo;
  bool toggle_mute = false;
  std::int64_t now_ms = 0;
};

// Applies the change to the overlay and writes it back (pretty, keys in byte order, no final line
// end). An unreadable overlay is never overwritten: a damaged one is moved to the backup name
// first; one that cannot be read for another reason fails the update and nothing is written.
[[nodiscard]] FileResult<CompanionSelection> update_companion_selection(const std::filesystem::path& folder,
                                                                        const SelectionChange& change);

}  // namespace pemo::companion_store
