#include "prefs/normalise.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/unicode.hpp"
#include "prefs/install_client_id.hpp"

namespace pemo::prefs {

namespace unicode = core::unicode;

namespace {

// The trimmed text when it is one of `allowed` exactly, otherwise `fallback`.
template <std::size_t N>
std::string one_of_or(std::string_view text, const std::array<std::string_view, N>& allowed,
                      std::string_view fallback) {
  const std::string_view trimmed = unicode::trim(text);
  const bool known = std::find(allowed.begin(), allowed.end(), trimmed) != allowed.end();
  return std::string(known ? trimmed : fallback);
}

std::string trimmed_or(std::string_view text, std::string_view fallback) {
  const std::string_view trimmed = unicode::trim(text);
  return std::string(trimmed.empty() ? fallback : trimmed);
}

std::string normalise_endpoint(std::string_view endpoint) {
  const std::string_view trimmed = unicode::trim(endpoint);
  if (trimmed.size() > kMaxCustomEndpointBytes) return {};
  if (unicode::to_ascii_lower(trimmed.substr(0, 8)) != "https://") return {};
  return std::string(trimmed);
}

std::string normalise_install_id(std::string_view id, const core::Clock& clock) {
  const std::string_view trimmed = unicode::trim(id);
  if (trimmed.size() < kMinInstallClientIdBytes || trimmed.size() > kMaxInstallClientIdBytes) {
    return generate_install_client_id(clock);
  }
  return std::string(trimmed);
}

// Visits the stored keys in order; a trimmed key met again takes the later value. Once the map
// is full, every further acceptable entry is dropped, even one that would only replace a value.
RimRatioMap normalise_rim_ratios(const RimRatioMap& ratios) {
  RimRatioMap out;
  for (const auto& [key, ratio] : ratios) {
    const std::string_view trimmed = unicode::trim(key);
    if (!std::isfinite(ratio) || trimmed.empty()) continue;
    if (out.size() >= kMaxRimRatioEntries) break;
    out.insert_or_assign(std::string(trimmed), std::clamp(ratio, 0.0, 1.0));
  }
  return out;
}

}  // namespace

MagicOptimizeSettings normalise_magic_optimize_settings(MagicOptimizeSettings v) {
  static constexpr std::array<std::string_view, 3> kThinkingModes = {"auto", "direct", "deep"};
  static constexpr std::array<std::string_view, 3> kTriageModes = {"auto", "on", "off"};
  const MagicOptimizeSettings defaults;
  v.idle_threshold_secs = std::clamp<std::uint8_t>(v.idle_threshold_secs, 5, 30);
  v.shortcut = trimmed_or(v.shortcut, defaults.shortcut);
  v.default_role = trimmed_or(v.default_role, defaults.default_role);
  v.thinking_mode = one_of_or(v.thinking_mode, kThinkingModes, defaults.thinking_mode);
  v.triage_mode = one_of_or(v.triage_mode, kTriageModes, defaults.triage_mode);
  return v;
}

StoredUserPreferences normalise_stored_user_preferences(StoredUserPreferences v, const core::Clock& clock) {
  v.schema_version = kCurrentSchemaVersion;
  v.audio.typing_volume = audio::sanitize_typing_volume(v.audio.typing_volume);
  v.audio.interaction_volume = audio::sanitize_interaction_volume(v.audio.interaction_volume);
  v.magic_optimize = normalise_magic_optimize_settings(std::move(v.magic_optimize));
  v.custom_update_endpoint = normalise_endpoint(v.custom_update_endpoint);
  v.install_client_id = normalise_install_id(v.install_client_id, clock);
  if (v.onboarding.completed_version) {
    const std::string_view trimmed = unicode::trim(*v.onboarding.completed_version);
    if (trimmed.empty()) {
      v.onboarding.completed_version.reset();
    } else {
      v.onboarding.completed_version = std::string(trimmed);
    }
  }
  v.preferred_rim_ratios = normalise_rim_ratios(v.preferred_rim_ratios);
  return v;
}

std::optional<ReleaseChannel> parse_release_channel(std::string_view text) {
  const std::string lowered = unicode::to_ascii_lower(unicode::trim(text));
  if (lowered == "stable") return ReleaseChannel::stable;
  if (lowered == "beta") return ReleaseChannel::beta;
  return std::nullopt;
}

}  // namespace pemo::prefs
