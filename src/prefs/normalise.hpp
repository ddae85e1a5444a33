// Brings a preferences record into range before it is kept or written: volumes, idle threshold,
// texts with their defaults, the update endpoint, the install id, the rim-ratio map.
#pragma once

#include <optional>
#include <string_view>

#include "core/clock.hpp"
#include "prefs/user_preferences.hpp"

namespace pemo::prefs {

inline constexpr std::size_t kMaxRimRatioEntries = 64;
inline constexpr std::size_t kMaxCustomEndpointBytes = 512;
inline constexpr std::size_t kMinInstallClientIdBytes = 8;
inline constexpr std::size_t kMaxInstallClientIdBytes = 80;

[[nodiscard]] MagicOptimizeSettings normalise_magic_optimize_settings(MagicOptimizeSettings v);
// The clock feeds a new install client id when the stored one is unusable.
[[nodiscard]] StoredUserPreferences normalise_stored_user_preferences(StoredUserPreferences v,
                                                                      const core::Clock& clock);

// Trimmed, ASCII letters lower-cased: "stable" or "beta".
[[nodiscard]] std::optional<ReleaseChannel> parse_release_channel(std::string_view text);

}  // namespace pemo::prefs
