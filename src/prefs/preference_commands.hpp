// The bodies of the page commands that read and change the preferences and the onboarding
// state. The dispatcher reads the arguments, resolves the data folder and turns the results into
// compact JSON; the effects a save has on sound, perch, shortcuts and the in-place optimizer
// reach their subsystems through the callbacks given here.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "core/json_read.hpp"
#include "prefs/preferences_context.hpp"

namespace pemo::prefs {

// Chinese only, as the pages show it; {} is the argument as received.
inline constexpr std::string_view kInvalidOnboardingStatusPrefix = "无效的引导状态: ";

struct UserPreferencesResponse {
  bool exists_on_disk = false;
  StoredUserPreferences preferences;
};
const core::json::RecordFields<UserPreferencesResponse>& describe(std::type_identity<UserPreferencesResponse>);

// Sends the sound settings to the audio thread (its runtime copy sanitises the volumes).
using SoundSink = std::function<void(const AudioSettings&)>;

// What a successful save re-applies, in this order around storing the record.
struct SaveEffects {
  SoundSink apply_sound;
  // Auto-perch switch (releasing the perch when off) and non-empty rim ratios; before the store.
  std::function<void(const StoredUserPreferences&)> apply_perch;
  // Re-register the shortcuts, idle the in-place optimizer when disabled, publish its state;
  // after the store.
  std::function<void(const StoredUserPreferences&)> apply_shortcuts_and_magic;
};

[[nodiscard]] std::expected<UserPreferencesResponse, std::string> get_user_preferences(PreferencesContext& ctx,
                                                                                       const DataDir& data_dir,
                                                                                       const SoundSink& apply_sound);

// The `preferences` argument of save_user_preferences. A record sent without `installClientId`
// reads with an empty id, so the save keeps the id in force instead of a new one.
[[nodiscard]] core::json::Read<StoredUserPreferences> read_save_preferences_argument(const core::json::Value& v,
                                                                                     const core::Clock& clock);

// The record as written (normalised, keys in place), or the rejection text.
[[nodiscard]] std::expected<StoredUserPreferences, std::string> save_user_preferences(PreferencesContext& ctx,
                                                                                      const DataDir& data_dir,
                                                                                      StoredUserPreferences sent,
                                                                                      const SaveEffects& effects);

// Never rejects: a poisoned lock answers the default state.
[[nodiscard]] OnboardingState get_onboarding_state(PreferencesContext& ctx);

[[nodiscard]] std::expected<OnboardingState, std::string> set_onboarding_status(PreferencesContext& ctx,
                                                                                const DataDir& data_dir,
                                                                                std::string_view status);

}  // namespace pemo::prefs
