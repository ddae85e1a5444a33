#include "magic/cast_model_settings.hpp"

#include <array>
#include <map>

#include "core/unicode.hpp"
#include "prefs/model_settings.hpp"
#include "prompt/chat_client.hpp"
#include "prompt/expert_roles.hpp"

namespace pemo::magic {

namespace {

namespace json = core::json;

// Set at build time; a local server takes any key, so a stand-in is sent when none is stored.
constexpr std::string_view kDefaultCustomBaseUrl = PEMO_MAGIC_DEFAULT_CUSTOM_BASE_URL;
constexpr std::string_view kLocalServerPlaceholderKey = PEMO_MAGIC_PLACEHOLDER_KEY;
constexpr std::array<std::string_view, 3> kDeepThinkingRoles = {"product_manager", "research_analyst",
                                                                "software_architect"};
constexpr std::size_t kDeepThinkingMinChars = 28;

// A member that is a text, else none.
std::optional<std::string> text_member(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string trimmed(const std::optional<std::string>& text) {
  return text ? std::string(core::unicode::trim(*text)) : std::string();
}

// The stored text when it is not blank, else the default.
std::string stored_or(const std::optional<std::string>& text, std::string_view fallback) {
  return trimmed(text).empty() ? std::string(fallback) : *text;
}

struct Service {
  std::string base_url;
  std::string key;
  std::string model;
};

Service chosen_service(const prefs::StoredModelSettings& settings) {
  if (settings.custom_chosen())
    return {stored_or(settings.custom_base_url, kDefaultCustomBaseUrl), trimmed(settings.custom_api_key),
            stored_or(settings.custom_model_name, "gpt-4o-mini")};
  return {std::string(prompt::kBuiltinProviderBaseUrl), trimmed(settings.deepseek_api_key),
          stored_or(settings.deepseek_model, "deepseek-chat")};
}

bool names_local_server(std::string_view base_url) {
  const std::string lower = core::unicode::to_ascii_lower(base_url);
  return lower.find("localhost") != std::string::npos || lower.find("127.0.0.1") != std::string::npos;
}

std::string missing_key_text(bool english) {
  return english ? "✦ Please click Pemo → Settings to configure your API Key first"
                 : "✦ 请先点击汀禾打开设置，填写模型 API Key 后即可施法";
}

struct Persona {
  std::string name;
  std::string title;
  std::string system_prompt;
};

// A persona's text: the settings page writes it per language (`labelZh`/`labelEn`, …); a record
// with the one-language member (`name`, …) is read as well. Trimmed.
std::string persona_text(const json::Value& item, std::string_view zh, std::string_view en, std::string_view single,
                         bool english) {
  std::string text = trimmed(text_member(item, english ? en : zh));
  return text.empty() ? trimmed(text_member(item, single)) : text;
}

void add_candidates(const json::Value& profile, bool english, std::vector<prompt::CandidateRoleItem>& candidates,
                    std::map<std::string, Persona, std::less<>>& personas) {
  for (const auto& role : prompt::builtin_expert_roles())
    candidates.push_back({std::string(role.id), std::string(english ? role.roleTitleEn : role.roleTitleZh),
                          std::string(role.roleSystemSpec)});
  const auto list = profile.is_object() ? profile.find("customPersonas") : profile.end();
  if (!profile.is_object() || list == profile.end() || !list->is_array()) return;
  for (const auto& item : *list) {
    const std::string id = trimmed(text_member(item, "id"));
    const std::string name = persona_text(item, "labelZh", "labelEn", "name", english);
    const std::string system_prompt =
        persona_text(item, "roleSystemSpecZh", "roleSystemSpecEn", "systemPrompt", english);
    if (id.empty() || name.empty() || system_prompt.empty()) continue;
    std::string title = persona_text(item, "roleTitleZh", "roleTitleEn", "roleTitle", english);
    if (title.empty()) title = name;
    candidates.push_back({id, title, system_prompt});
    personas[id] = {name, title, system_prompt};
  }
}

void choose_role(std::string_view default_role, const std::map<std::string, Persona, std::less<>>& personas,
                 bool english, prompt::OptimizeRequest& request, std::string& label) {
  const std::string_view wanted = core::unicode::trim(default_role);
  if (const auto role = wanted == "auto" ? std::nullopt : prompt::find_builtin_role(wanted)) {
    request.roleId = std::string(role->id);
    request.roleTitle = std::string(english ? role->roleTitleEn : role->roleTitleZh);
    request.roleSystemSpec = std::string(role->roleSystemSpec);
    label = std::string(english ? role->labelEn : role->labelZh);
    return;
  }
  if (const auto persona = personas.find(wanted); !wanted.empty() && wanted != "auto" && persona != personas.end()) {
    request.roleId = std::string(wanted);
    request.roleTitle = persona->second.title;
    request.roleSystemSpec = persona->second.system_prompt;
    label = persona->second.name;
    return;
  }
  const auto inferred = prompt::infer_builtin_role(request.rawInput, english);
  request.roleId = std::string(inferred.id);
  request.isAutoRole = true;
  label = std::string(inferred.label);
}

std::string thinking_mode(std::string_view stored, const prompt::OptimizeRequest& request) {
  if (stored == "direct" || stored == "deep") return std::string(stored);
  const bool deep_role =
      std::find(kDeepThinkingRoles.begin(), kDeepThinkingRoles.end(), request.roleId) != kDeepThinkingRoles.end();
  const bool long_text = core::unicode::count_scalars(core::unicode::trim(request.rawInput)) >= kDeepThinkingMinChars;
  return deep_role && long_text ? "deep" : "direct";
}

}  // namespace

std::expected<CastModelSettings, std::string> resolve_magic_model_settings(
    std::string captured_text, const prefs::StoredUserPreferences& preferences, bool english) {
  const json::Value& profile = preferences.client_profile;
  Service service = chosen_service(prefs::read_model_settings(profile));
  if (service.key.empty()) {
    if (!names_local_server(service.base_url)) return std::unexpected(missing_key_text(english));
    service.key = std::string(kLocalServerPlaceholderKey);
  }
  CastModelSettings out;
  prompt::OptimizeRequest& request = out.request;
  request.rawInput = std::move(captured_text);
  std::map<std::string, Persona, std::less<>> personas;
  add_candidates(profile, english, request.candidateRoles, personas);
  choose_role(preferences.magic_optimize.default_role, personas, english, request, out.role_label);
  request.thinkingMode = thinking_mode(preferences.magic_optimize.thinking_mode, request);
  request.triageMode = preferences.magic_optimize.triage_mode;
  request.uiLocale = english ? "en" : text_member(profile, "locale").value_or("zh-CN");
  request.apiBaseUrl = std::move(service.base_url);
  request.apiKey = std::move(service.key);
  request.modelName = std::move(service.model);
  return out;
}

}  // namespace pemo::magic
