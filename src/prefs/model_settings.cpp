#include "prefs/model_settings.hpp"

namespace pemo::prefs {

namespace json = core::json;
namespace member = model_settings_member;

namespace {

// What older pages called `providerMode` and `customModelName`.
constexpr std::string_view kFormerProvider = "provider";
constexpr std::string_view kFormerCustomModel = "customModel";

std::optional<std::string> text_member(const json::Value& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The member the pages write now, else the one an older page wrote.
std::optional<std::string> text_member_or_former(const json::Value& object, std::string_view key,
                                                 std::string_view former) {
  auto text = text_member(object, key);
  return text ? text : text_member(object, former);
}

}  // namespace

const json::Value* model_settings_of(const json::Value& profile) {
  if (!profile.is_object()) return nullptr;
  const auto it = profile.find(member::kObject);
  if (it == profile.end() || !it->is_object()) return nullptr;
  return &*it;
}

StoredModelSettings read_model_settings(const json::Value& profile) {
  const json::Value* settings = model_settings_of(profile);
  if (settings == nullptr) return {};
  return {
      .provider_mode = text_member_or_former(*settings, member::kProviderMode, kFormerProvider),
      .deepseek_api_key = text_member(*settings, member::kDeepseekApiKey),
      .deepseek_model = text_member(*settings, member::kDeepseekModel),
      .custom_base_url = text_member(*settings, member::kCustomBaseUrl),
      .custom_model_name = text_member_or_former(*settings, member::kCustomModelName, kFormerCustomModel),
      .custom_api_key = text_member(*settings, member::kCustomApiKey),
  };
}

}  // namespace pemo::prefs
