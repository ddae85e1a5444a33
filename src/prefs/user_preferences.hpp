// The user's settings as one record, `StoredUserPreferences`, with its nested records and
// enumerations, the default record, and the record's JSON forms: the strict readers (object and
// positional array) and the compact and pretty writers. Readers only convert and fill defaults;
// bringing values into range is normalisation's job (normalise.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "audio/sound_choices.hpp"
#include "core/clock.hpp"
#include "core/json_record.hpp"

namespace pemo::prefs {

inline constexpr std::uint32_t kCurrentSchemaVersion = 2;

// The sound settings name the audio engine's tone modes and pieces, with its spellings and defaults.
using audio::PianoPieceId;
using audio::TypingToneMode;

enum class OnboardingStatus : std::uint8_t { pending = 0, completed = 1, skipped = 2 };
enum class ReleaseChannel : std::uint8_t { stable = 0, beta = 1 };

// JSON spellings, indexed by the enumeration's number.
inline constexpr std::array<std::string_view, 3> kOnboardingStatusNames = {"pending", "completed", "skipped"};
inline constexpr std::array<std::string_view, 2> kReleaseChannelNames = {"stable", "beta"};

inline std::span<const std::string_view> enum_names(std::type_identity<OnboardingStatus>) {
  return kOnboardingStatusNames;
}
inline std::span<const std::string_view> enum_names(std::type_identity<ReleaseChannel>) { return kReleaseChannelNames; }

struct AudioSettings {
  bool enabled = true;
  bool typing_sound_enabled = true;
  bool stream_sound_enabled = false;
  TypingToneMode typing_tone_mode = TypingToneMode::pebble;
  PianoPieceId piano_piece = PianoPieceId::fur_elise;
  float typing_volume = audio::kDefaultTypingVolume;
  float interaction_volume = audio::kDefaultInteractionVolume;
  bool operator==(const AudioSettings&) const = default;
};

// The in-place optimizer's usage counters; they only grow, saturating at the 64-bit maximum.
struct MagicOptimizeStats {
  std::uint64_t exposures = 0;
  std::uint64_t triggered = 0;
  std::uint64_t succeeded = 0;
  std::uint64_t fallback_copied = 0;
  std::uint64_t undone = 0;
  std::uint64_t auto_muted = 0;
  bool operator==(const MagicOptimizeStats&) const = default;
};

struct MagicOptimizeSettings {
  bool enabled = true;
  bool consent_granted = false;
  std::uint8_t idle_threshold_secs = 10;
  std::string shortcut = "Alt+E";
  std::string default_role = "auto";
  std::string thinking_mode = "auto";
  std::string triage_mode = "auto";
  MagicOptimizeStats stats;
  bool operator==(const MagicOptimizeSettings&) const = default;
};

struct OnboardingState {
  OnboardingStatus status = OnboardingStatus::pending;
  std::optional<std::string> completed_version;
  std::uint64_t updated_at_ms = 0;  // milliseconds since the Unix epoch; 0 for never
  bool operator==(const OnboardingState&) const = default;
};

// Per application, where along the input box's rim the character prefers to sit (0 to 1);
// ordered by the byte order of the keys.
using RimRatioMap = std::map<std::string, double>;

struct StoredUserPreferences {
  std::uint32_t schema_version = kCurrentSchemaVersion;
  bool auto_clear_on_open = true;
  bool agent_bridge_enabled = true;
  bool auto_perch_enabled = true;
  AudioSettings audio;
  MagicOptimizeSettings magic_optimize;
  OnboardingState onboarding;
  ReleaseChannel release_channel = ReleaseChannel::stable;
  std::string custom_update_endpoint;
  std::string install_client_id;
  RimRatioMap preferred_rim_ratios;
  // The pages' own settings, kept as read; its objects are ordered by key at every depth.
  core::json::Value client_profile;
  bool operator==(const StoredUserPreferences&) const = default;
};

// The default record carrying the given install client id (see install_client_id.hpp).
[[nodiscard]] StoredUserPreferences default_stored_user_preferences(std::string install_client_id);
// The default record with a freshly generated install client id.
[[nodiscard]] StoredUserPreferences default_stored_user_preferences(const core::Clock& clock);

// The onboarding state written when the onboarding ends or is found already done.
[[nodiscard]] OnboardingState completed_onboarding(std::uint64_t now_ms);

// Field lists: each record reads an object by key or an array by position. The compact form is
// for command results and event payloads, the pretty form is the content of user_preferences.json.
const core::json::RecordFields<AudioSettings>& describe(std::type_identity<AudioSettings>);
const core::json::RecordFields<MagicOptimizeStats>& describe(std::type_identity<MagicOptimizeStats>);
const core::json::RecordFields<MagicOptimizeSettings>& describe(std::type_identity<MagicOptimizeSettings>);
const core::json::RecordFields<OnboardingState>& describe(std::type_identity<OnboardingState>);
const core::json::RecordFields<StoredUserPreferences>& describe(std::type_identity<StoredUserPreferences>);

// The whole record's reader: its field list, and the clock feeds the install client id generated
// for a record without `installClientId`.
[[nodiscard]] core::json::Read<StoredUserPreferences> read_stored_user_preferences(const core::json::Value& v,
                                                                                   const core::Clock& clock);

}  // namespace pemo::prefs
