#include "prefs/user_preferences.hpp"

#include <span>
#include <utility>

#include "audio/audio_names.hpp"
#include "core/app_version.hpp"
#include "prefs/install_client_id.hpp"

namespace pemo::prefs {

namespace json = core::json;

namespace {

template <class E, std::size_t N>
std::string_view spelling_in(const std::array<std::string_view, N>& names, E v) {
  return names[static_cast<std::size_t>(v)];
}

template <class E, std::size_t N>
auto enum_reader(const std::array<std::string_view, N>& names) {
  return [&names](const json::Value& v) -> json::Read<E> {
    auto index = json::read_enum(v, std::span<const std::string_view>(names));
    if (!index) return std::unexpected(std::move(index.error()));
    return static_cast<E>(*index);
  };
}

json::Read<RimRatioMap> read_rim_ratios(const json::Value& v) {
  if (!v.is_object()) return std::unexpected(json::invalid_type(v, "a map"));
  RimRatioMap out;
  for (const auto& [key, ratio] : v.items()) {
    auto r = json::read_f64(ratio);
    if (!r) return std::unexpected(std::move(r.error()));
    out.emplace(key, *r);
  }
  return out;
}

}  // namespace

std::string_view spelling(OnboardingStatus v) { return spelling_in(kOnboardingStatusNames, v); }
std::string_view spelling(ReleaseChannel v) { return spelling_in(kReleaseChannelNames, v); }

MagicOptimizeSettings default_magic_optimize_settings() { return {}; }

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

// ---- readers ----

json::Read<AudioSettings> read_audio_settings(const json::Value& v) {
  AudioSettings out;
  auto r =
      json::RecordReader(v, "AudioSettings")
          .defaulted("enabled", out.enabled, json::read_bool)
          .defaulted("typingSoundEnabled", out.typing_sound_enabled, json::read_bool)
          .defaulted("streamSoundEnabled", out.stream_sound_enabled, json::read_bool)
          .defaulted("typingToneMode", out.typing_tone_mode, enum_reader<TypingToneMode>(audio::kTypingToneModeNames))
          .defaulted("pianoPiece", out.piano_piece, enum_reader<PianoPieceId>(audio::kPianoPieceNames))
          .defaulted("typingVolume", out.typing_volume, json::read_f32)
          .defaulted("interactionVolume", out.interaction_volume, json::read_f32)
          .read();
  if (!r) return std::unexpected(std::move(r.error()));
  return out;
}

json::Read<MagicOptimizeStats> read_magic_optimize_stats(const json::Value& v) {
  MagicOptimizeStats out;
  auto r = json::RecordReader(v, "MagicOptimizeStats")
               .defaulted("exposures", out.exposures, json::read_u64)
               .defaulted("triggered", out.triggered, json::read_u64)
               .defaulted("succeeded", out.succeeded, json::read_u64)
               .defaulted("fallbackCopied", out.fallback_copied, json::read_u64)
               .defaulted("undone", out.undone, json::read_u64)
               .defaulted("autoMuted", out.auto_muted, json::read_u64)
               .read();
  if (!r) return std::unexpected(std::move(r.error()));
  return out;
}

json::Read<MagicOptimizeSettings> read_magic_optimize_settings(const json::Value& v) {
  MagicOptimizeSettings out;
  auto r = json::RecordReader(v, "MagicOptimizeSettings")
               .defaulted("enabled", out.enabled, json::read_bool)
               .defaulted("consentGranted", out.consent_granted, json::read_bool)
               .defaulted("idleThresholdSecs", out.idle_threshold_secs, json::read_u8)
               .defaulted("shortcut", out.shortcut, json::read_string)
               .defaulted("defaultRole", out.default_role, json::read_string)
               .defaulted("thinkingMode", out.thinking_mode, json::read_string)
               .defaulted("triageMode", out.triage_mode, json::read_string)
               .defaulted("stats", out.stats, read_magic_optimize_stats)
               .read();
  if (!r) return std::unexpected(std::move(r.error()));
  return out;
}

json::Read<OnboardingState> read_onboarding_state(const json::Value& v) {
  OnboardingState out;
  auto r = json::RecordReader(v, "OnboardingState")
               .defaulted("status", out.status, enum_reader<OnboardingStatus>(kOnboardingStatusNames))
               .defaulted("completedVersion", out.completed_version,
                          [](const json::Value& x) { return json::read_optional(x, json::read_string); })
               .defaulted("updatedAtMs", out.updated_at_ms, json::read_u64)
               .read();
  if (!r) return std::unexpected(std::move(r.error()));
  return out;
}

json::Read<StoredUserPreferences> read_stored_user_preferences(const json::Value& v, const core::Clock& clock) {
  StoredUserPreferences out;
  std::optional<std::string> client_id;
  auto r = json::RecordReader(v, "StoredUserPreferences")
               .defaulted("schemaVersion", out.schema_version, json::read_u32)
               .defaulted("autoClearOnOpen", out.auto_clear_on_open, json::read_bool)
               .defaulted("agentBridgeEnabled", out.agent_bridge_enabled, json::read_bool)
               .defaulted("autoPerchEnabled", out.auto_perch_enabled, json::read_bool)
               .defaulted("audio", out.audio, read_audio_settings)
               .defaulted("magicOptimize", out.magic_optimize, read_magic_optimize_settings)
               .defaulted("onboarding", out.onboarding, read_onboarding_state)
               .defaulted("releaseChannel", out.release_channel, enum_reader<ReleaseChannel>(kReleaseChannelNames))
               .defaulted("customUpdateEndpoint", out.custom_update_endpoint, json::read_string)
               .defaulted("installClientId", client_id, json::read_string)
               .defaulted("preferredRimRatios", out.preferred_rim_ratios, read_rim_ratios)
               .defaulted("clientProfile", out.client_profile, json::read_any)
               .read();
  if (!r) return std::unexpected(std::move(r.error()));
  out.install_client_id = client_id ? std::move(*client_id) : generate_install_client_id(clock);
  return out;
}

// ---- writers ----

void write_audio_settings(json::Writer& w, const AudioSettings& v) {
  w.begin_object();
  w.key("enabled").boolean(v.enabled);
  w.key("typingSoundEnabled").boolean(v.typing_sound_enabled);
  w.key("streamSoundEnabled").boolean(v.stream_sound_enabled);
  w.key("typingToneMode").string(audio::typing_tone_mode_name(v.typing_tone_mode));
  w.key("pianoPiece").string(audio::piano_piece_name(v.piano_piece));
  w.key("typingVolume").f32(v.typing_volume);
  w.key("interactionVolume").f32(v.interaction_volume);
  w.end_object();
}

void write_magic_optimize_stats(json::Writer& w, const MagicOptimizeStats& v) {
  w.begin_object();
  w.key("exposures").u64(v.exposures);
  w.key("triggered").u64(v.triggered);
  w.key("succeeded").u64(v.succeeded);
  w.key("fallbackCopied").u64(v.fallback_copied);
  w.key("undone").u64(v.undone);
  w.key("autoMuted").u64(v.auto_muted);
  w.end_object();
}

void write_magic_optimize_settings(json::Writer& w, const MagicOptimizeSettings& v) {
  w.begin_object();
  w.key("enabled").boolean(v.enabled);
  w.key("consentGranted").boolean(v.consent_granted);
  w.key("idleThresholdSecs").u64(v.idle_threshold_secs);
  w.key("shortcut").string(v.shortcut);
  w.key("defaultRole").string(v.default_role);
  w.key("thinkingMode").string(v.thinking_mode);
  w.key("triageMode").string(v.triage_mode);
  w.key("stats");
  write_magic_optimize_stats(w, v.stats);
  w.end_object();
}

void write_onboarding_state(json::Writer& w, const OnboardingState& v) {
  w.begin_object();
  w.key("status").string(spelling(v.status));
  w.key("completedVersion").optional_string(v.completed_version);
  w.key("updatedAtMs").u64(v.updated_at_ms);
  w.end_object();
}

void write_stored_user_preferences(json::Writer& w, const StoredUserPreferences& v) {
  w.begin_object();
  w.key("schemaVersion").u64(v.schema_version);
  w.key("autoClearOnOpen").boolean(v.auto_clear_on_open);
  w.key("agentBridgeEnabled").boolean(v.agent_bridge_enabled);
  w.key("autoPerchEnabled").boolean(v.auto_perch_enabled);
  w.key("audio");
  write_audio_settings(w, v.audio);
  w.key("magicOptimize");
  write_magic_optimize_settings(w, v.magic_optimize);
  w.key("onboarding");
  write_onboarding_state(w, v.onboarding);
  w.key("releaseChannel").string(spelling(v.release_channel));
  w.key("customUpdateEndpoint").string(v.custom_update_endpoint);
  w.key("installClientId").string(v.install_client_id);
  w.key("preferredRimRatios").begin_object();
  for (const auto& [app, ratio] : v.preferred_rim_ratios) w.key(app).f64(ratio);
  w.end_object();
  w.key("clientProfile").value(v.client_profile);
  w.end_object();
}

std::string serialize_onboarding_state(const OnboardingState& v) {
  json::Writer w;
  write_onboarding_state(w, v);
  return w.take();
}

std::string serialize_stored_user_preferences(const StoredUserPreferences& v) {
  json::Writer w;
  write_stored_user_preferences(w, v);
  return w.take();
}

std::string serialize_stored_user_preferences_pretty(const StoredUserPreferences& v) {
  json::Writer w(json::Style::pretty);
  write_stored_user_preferences(w, v);
  return w.take();
}

}  // namespace pemo::prefs
