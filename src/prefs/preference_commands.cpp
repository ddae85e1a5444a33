#include "prefs/preference_commands.hpp"

#include <optional>

#include "core/app_version.hpp"
#include "core/unicode.hpp"
#include "prefs/preferences_loader.hpp"
#include "prefs/preferences_writer.hpp"

namespace pemo::prefs {

namespace json = core::json;

namespace {

constexpr std::size_t kInstallClientIdPosition = 9;

bool carries_install_client_id(const json::Value& v) {
  if (v.is_object()) return v.contains("installClientId");
  return v.is_array() && v.size() > kInstallClientIdPosition;
}

// Gaps a page's copy may have that the record in force can fill: the rim ratios it never sees,
// a blank id, and an onboarding it has not caught up with.
void fill_gaps_from(const StoredUserPreferences& in_force, StoredUserPreferences& sent) {
  if (sent.preferred_rim_ratios.empty() && !in_force.preferred_rim_ratios.empty()) {
    sent.preferred_rim_ratios = in_force.preferred_rim_ratios;
  }
  if (core::unicode::is_blank(sent.install_client_id)) sent.install_client_id = in_force.install_client_id;
  if (sent.onboarding.updated_at_ms == 0 && in_force.onboarding.updated_at_ms != 0) {
    sent.onboarding = in_force.onboarding;
  }
}

std::optional<OnboardingStatus> parse_onboarding_status(std::string_view text) {
  const std::string_view trimmed = core::unicode::trim(text);
  for (std::size_t i = 0; i < kOnboardingStatusNames.size(); ++i) {
    if (kOnboardingStatusNames[i] == trimmed) return static_cast<OnboardingStatus>(i);
  }
  return std::nullopt;
}

}  // namespace

const json::RecordFields<UserPreferencesResponse>& describe(std::type_identity<UserPreferencesResponse>) {
  static const json::RecordFields<UserPreferencesResponse> fields{
      "UserPreferencesResponse",
      {json::field("existsOnDisk", &UserPreferencesResponse::exists_on_disk),
       json::field("preferences", &UserPreferencesResponse::preferences)}};
  return fields;
}

std::expected<UserPreferencesResponse, std::string> get_user_preferences(PreferencesContext& ctx,
                                                                         const DataDir& data_dir,
                                                                         const SoundSink& apply_sound) {
  if (ctx.prefs_on_disk.load()) {
    return ctx.preferences.with_or_reject([](StoredUserPreferences& p) { return UserPreferencesResponse{true, p}; });
  }
  if (!data_dir) return std::unexpected(data_dir.error());
  LoadedPreferences loaded = load_user_preferences(*data_dir, ctx.vault, ctx.clock);
  if (loaded.exists_on_disk) {
    ctx.prefs_on_disk.store(true);
    if (apply_sound) apply_sound(loaded.preferences.audio);
    store_preferences(ctx, loaded.preferences);
  }
  return UserPreferencesResponse{loaded.exists_on_disk, std::move(loaded.preferences)};
}

json::Read<StoredUserPreferences> read_save_preferences_argument(const json::Value& v, const core::Clock& clock) {
  auto read = read_stored_user_preferences(v, clock);
  if (read && !carries_install_client_id(v)) read->install_client_id.clear();
  return read;
}

std::expected<StoredUserPreferences, std::string> save_user_preferences(PreferencesContext& ctx,
                                                                        const DataDir& data_dir,
                                                                        StoredUserPreferences sent,
                                                                        const SaveEffects& effects) {
  if (!data_dir) return std::unexpected(data_dir.error());
  ctx.preferences.write_or_skip([&](StoredUserPreferences& in_force) { fill_gaps_from(in_force, sent); });
  auto written = write_user_preferences(*data_dir, std::move(sent), ctx.vault, ctx.clock);
  if (!written) return std::unexpected(std::move(written.error()));

  ctx.prefs_on_disk.store(true);
  if (effects.apply_sound) effects.apply_sound(written->audio);
  if (effects.apply_perch) effects.apply_perch(*written);
  store_preferences(ctx, *written);
  if (effects.apply_shortcuts_and_magic) effects.apply_shortcuts_and_magic(*written);
  broadcast_preferences(ctx, *written);
  return written;
}

OnboardingState get_onboarding_state(PreferencesContext& ctx) {
  return ctx.preferences.read_or(OnboardingState{}, [](const StoredUserPreferences& p) { return p.onboarding; });
}

std::expected<OnboardingState, std::string> set_onboarding_status(PreferencesContext& ctx, const DataDir& data_dir,
                                                                  std::string_view status) {
  const std::optional<OnboardingStatus> parsed = parse_onboarding_status(status);
  if (!parsed) return std::unexpected(std::string(kInvalidOnboardingStatusPrefix) + std::string(status));
  if (!data_dir) return std::unexpected(data_dir.error());
  auto copy = ctx.preferences.with_or_reject([](StoredUserPreferences& p) { return p; });
  if (!copy) return std::unexpected(std::move(copy.error()));

  std::optional<std::string> version;
  if (*parsed != OnboardingStatus::pending) version = std::string(core::kAppVersion);
  copy->onboarding = {*parsed, std::move(version), ctx.clock.wall_ms()};
  auto written = write_user_preferences(*data_dir, std::move(*copy), ctx.vault, ctx.clock);
  if (!written) return std::unexpected(std::move(written.error()));
  ctx.prefs_on_disk.store(true);
  store_preferences(ctx, *written);
  broadcast_preferences(ctx, *written);
  return written->onboarding;
}

}  // namespace pemo::prefs
