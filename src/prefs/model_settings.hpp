// The pages' `clientProfile.modelSettings` as every back-end reader sees it: which model service
// the user chose, its key, address and model. The pages write `providerMode` and
// `customModelName`; a file an older page wrote holds `provider` and `customModel` instead, and
// those are read when the newer member is not there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json_write.hpp"

namespace pemo::prefs {

namespace model_settings_member {
inline constexpr std::string_view kObject = "modelSettings";
inline constexpr std::string_view kProviderMode = "providerMode";
inline constexpr std::string_view kDeepseekApiKey = "deepseekApiKey";
inline constexpr std::string_view kDeepseekModel = "deepseekModel";
inline constexpr std::string_view kCustomBaseUrl = "customBaseUrl";
inline constexpr std::string_view kCustomModelName = "customModelName";
inline constexpr std::string_view kCustomApiKey = "customApiKey";
}  // namespace model_settings_member

// Each member as stored when it is a text, else absent (untrimmed: each reader trims as it needs).
struct StoredModelSettings {
  std::optional<std::string> provider_mode;
  std::optional<std::string> deepseek_api_key;
  std::optional<std::string> deepseek_model;
  std::optional<std::string> custom_base_url;
  std::optional<std::string> custom_model_name;
  std::optional<std::string> custom_api_key;

  // The user chose the custom endpoint (the exact text "custom"), else the built-in provider.
  [[nodiscard]] bool custom_chosen() const { return provider_mode == "custom"; }
};

// The profile's `modelSettings` object, or null when the profile or that member is not an object.
[[nodiscard]] const core::json::Value* model_settings_of(const core::json::Value& profile);

// The profile's model settings; all absent when the profile holds no `modelSettings` object.
[[nodiscard]] StoredModelSettings read_model_settings(const core::json::Value& profile);

}  // namespace pemo::prefs
