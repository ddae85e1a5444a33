#include "prefs/profile_keys.hpp"

#include <array>

#include "core/unicode.hpp"

namespace pemo::prefs {

namespace json = core::json;

namespace {

constexpr std::string_view kModelSettings = "modelSettings";
constexpr std::string_view kDeepseekMember = "deepseekApiKey";
constexpr std::string_view kCustomMember = "customApiKey";

const json::Value* text_member(const json::Value& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return nullptr;
  return &*it;
}

std::string trimmed_text(const json::Value& text) {
  return std::string(core::unicode::trim(text.get_ref<const std::string&>()));
}

}  // namespace

const json::Value* model_settings_of(const json::Value& profile) {
  if (!profile.is_object()) return nullptr;
  const auto it = profile.find(kModelSettings);
  if (it == profile.end() || !it->is_object()) return nullptr;
  return &*it;
}

secrets::ApiKeyPair overlay_profile_api_keys(const json::Value& profile, secrets::ApiKeyPair base) {
  const json::Value* settings = model_settings_of(profile);
  if (settings == nullptr) return base;
  if (const auto* k = text_member(*settings, kDeepseekMember)) base.deepseek_api_key = trimmed_text(*k);
  if (const auto* k = text_member(*settings, kCustomMember)) base.custom_api_key = trimmed_text(*k);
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
        {"providerMode", keys.deepseek_api_key.empty() ? "custom" : "deepseek"},
        {std::string(kDeepseekMember), keys.deepseek_api_key},
        {"customBaseUrl", ""},
        {"customModelName", ""},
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

}  // namespace pemo::prefs
