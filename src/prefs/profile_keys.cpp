#include "prefs/profile_keys.hpp"

#include <array>

#include "core/unicode.hpp"

namespace pemo::prefs {

namespace json = core::json;

namespace member = model_settings_member;

namespace {

constexpr std::string_view kModelSettings = member::kObject;
constexpr std::string_view kDeepseekMember = member::kDeepseekApiKey;
constexpr std::string_view kCustomMember = member::kCustomApiKey;

std::string trimmed(const std::string& text) { return std::string(core::unicode::trim(text)); }

}  // namespace

secrets::ApiKeyPair overlay_profile_api_keys(const json::Value& profile, secrets::ApiKeyPair base) {
  const StoredModelSettings settings = read_model_settings(profile);
  if (settings.deepseek_api_key) base.deepseek_api_key = trimmed(*settings.deepseek_api_key);
  if (settings.custom_api_key) base.custom_api_key = trimmed(*settings.custom_api_key);
  return base;
}

secrets::ApiKeyPair extract_profile_api_keys(const json::Value& profile) {
  return overlay_profile_api_keys(profile, {});
}

void merge_vault_keys_into_profile(json::Value& profile, const secrets::ApiKeyPair& keys) {
  if (!secrets::has_any_api_key(keys)) return;
  if (profile.is_null()) {
    profile = json::Value::object();
    profile[kModelSettings] = {
        {std::string(member::kProviderMode), keys.deepseek_api_key.empty() ? "custom" : "deepseek"},
        {std::string(kDeepseekMember), keys.deepseek_api_key},
        {std::string(member::kCustomBaseUrl), ""},
        {std::string(member::kCustomModelName), ""},
        {std::string(kCustomMember), keys.custom_api_key},
    };
    return;
  }
  if (!profile.is_object()) return;
  if (!profile.contains(kModelSettings)) profile[kModelSettings] = json::Value::object();
  json::Value& settings = profile[kModelSettings];
  if (!settings.is_object()) return;
  if (!keys.deepseek_api_key.empty()) settings[kDeepseekMember] = keys.deepseek_api_key;
  if (!keys.custom_api_key.empty()) settings[kCustomMember] = keys.custom_api_key;
}

bool blank_profile_api_keys(json::Value& profile) {
  if (model_settings_of(profile) == nullptr) return false;
  json::Value& settings = profile[kModelSettings];
  bool any = false;
  for (const std::string_view member : std::array{kDeepseekMember, kCustomMember}) {
    const auto it = settings.find(member);
    if (it == settings.end()) continue;
    *it = "";
    any = true;
  }
  return any;
}

std::string settings_backup_bytes(const std::string& raw, core::json::Value parsed) {
  core::json::Value* profile = nullptr;
  if (parsed.is_object() && parsed.contains("clientProfile")) profile = &parsed["clientProfile"];
  if (parsed.is_array() && parsed.size() > 11) profile = &parsed[11];
  if (profile == nullptr || !secrets::has_any_api_key(extract_profile_api_keys(*profile))) return raw;
  blank_profile_api_keys(*profile);
  return core::json::to_pretty(parsed);
}

}  // namespace pemo::prefs
