#include "prefs/user_preferences.hpp"

#include <span>
#include <utility>

#include "core/app_version.hpp"
#include "prefs/install_client_id.hpp"

namespace pemo::prefs {

namespace json = core::json;

StoredUserPreferences default_stored_user_preferences(std::string install_client_id) {
  StoredUserPreferences prefs;
  prefs.install_client_id = std::move(install_client_id);
  return prefs;
}

StoredUserPreferences default_stored_user_preferences(const core::Clock& clock) {
  return default_stored_user_preferences(generate_install_client_id(clock));
}

OnboardingState completed_onboarding(std::uint64_t now_ms) {
  return {OnboardingStatus::completed, std::string(core::kAppVersion), now_ms};
}

const json::RecordFields<AudioSettings>& describe(std::type_identity<AudioSettings>) {
  using R = AudioSettings;
  static const json::RecordFields<R> fields{
      "AudioSettings",
      {json::defaulted("enabled", &R::enabled), json::defaulted("typingSoundEnabled", &R::typing_sound_enabled),
       json::defaulted("streamSoundEnabled", &R::stream_sound_enabled),
       json::defaulted("typingToneMode", &R::typing_tone_mode), json::defaulted("pianoPiece", &R::piano_piece),
       json::defaulted("typingVolume", &R::typing_volume),
       json::defaulted("interactionVolume", &R::interaction_volume)}};
  return fields;
}

const json::RecordFields<MagicOptimizeStats>& describe(std::type_identity<MagicOptimizeStats>) {
  using R = MagicOptimizeStats;
  static const json::RecordFields<R> fields{
      "MagicOptimizeStats",
      {json::defaulted("exposures", &R::exposures), json::defaulted("triggered", &R::triggered),
       json::defaulted("succeeded", &R::succeeded), json::defaulted("fallbackCopied", &R::fallback_copied),
       json::defaulted("undone", &R::undone), json::defaulted("autoMuted", &R::auto_muted)}};
  return fields;
}

const json::RecordFields<MagicOptimizeSettings>& describe(std::type_identity<MagicOptimizeSettings>) {
  using R = MagicOptimizeSettings;
  static const json::RecordFields<R> fields{
      "MagicOptimizeSettings",
      {json::defaulted("enabled", &R::enabled), json::defaulted("consentGranted", &R::consent_granted),
       json::defaulted("idleThresholdSecs", &R::idle_threshold_secs), json::defaulted("shortcut", &R::shortcut),
       json::defaulted("defaultRole", &R::default_role), json::defaulted("thinkingMode", &R::thinking_mode),
       json::defaulted("triageMode", &R::triage_mode), json::defaulted("stats", &R::stats)}};
  return fields;
}

const json::RecordFields<OnboardingState>& describe(std::type_identity<OnboardingState>) {
  using R = OnboardingState;
  static const json::RecordFields<R> fields{
      "OnboardingState",
      {json::defaulted("status", &R::status), json::defaulted("completedVersion", &R::completed_version),
       json::defaulted("updatedAtMs", &R::updated_at_ms)}};
  return fields;
}

const json::RecordFields<StoredUserPreferences>& describe(std::type_identity<StoredUserPreferences>) {
  using R = StoredUserPreferences;
  static const json::RecordFields<R> fields{
      "StoredUserPreferences",
      {json::defaulted("schemaVersion", &R::schema_version), json::defaulted("autoClearOnOpen", &R::auto_clear_on_open),
       json::defaulted("agentBridgeEnabled", &R::agent_bridge_enabled),
       json::defaulted("autoPerchEnabled", &R::auto_perch_enabled), json::defaulted("audio", &R::audio),
       json::defaulted("magicOptimize", &R::magic_optimize), json::defaulted("onboarding", &R::onboarding),
       json::defaulted("releaseChannel", &R::release_channel),
       json::defaulted("customUpdateEndpoint", &R::custom_update_endpoint),
       json::defaulted("installClientId", &R::install_client_id),
       json::defaulted("preferredRimRatios", &R::preferred_rim_ratios),
       json::defaulted("clientProfile", &R::client_profile)}};
  return fields;
}

json::Read<StoredUserPreferences> read_stored_user_preferences(const json::Value& v, const core::Clock& clock) {
  auto out = json::read_value<StoredUserPreferences>(v);
  if (!out) return out;
  if (!json::has_field(v, json::fields_of<StoredUserPreferences>(), "installClientId")) {
    out->install_client_id = generate_install_client_id(clock);
  }
  return out;
}

}  // namespace pemo::prefs
