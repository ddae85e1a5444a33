#include "magic/cast_model_settings.hpp"

#include <gtest/gtest.h>

#include "prompt/chat_client.hpp"
#include "prompt/expert_roles.hpp"

using namespace pemo;
using magic::resolve_magic_model_settings;

namespace {

const char* const kNoKey = "✦ Please click Pemo → Settings to configure your API Key first";

prefs::StoredUserPreferences with_profile(const char* profile_json) {
  prefs::StoredUserPreferences p;
  p.client_profile = core::json::Value::parse(profile_json);
  return p;
}

}  // namespace

TEST(CastModelSettings, service_key_and_model) {
  struct Case {
    const char* profile;
    const char* base;  // empty: the built-in provider's
    const char* key;   // empty: the missing-key text
    const char* model;
  };
  const Case cases[] = {
      {R"({"modelSettings":{"deepseekApiKey":"  dk  ","deepseekModel":"   "}})", "", "dk", "deepseek-chat"},
      {R"({"modelSettings":{"provider":"Custom","deepseekApiKey":"dk","customApiKey":"ck"}})", "", "dk",
       "deepseek-chat"},
      {R"({"modelSettings":{"deepseekApiKey":" ","customBaseUrl":"http://localhost:8080/v1"}})", "", "", ""},
      {R"({"modelSettings":{"provider":"custom","customBaseUrl":"http://LOCALHOST:11434/v1"}})",
       "http://LOCALHOST:11434/v1", "nokeys", "gpt-4o-mini"},
      {R"({"modelSettings":{"provider":"custom","customBaseUrl":"http://127.0.0.1:1/v1","customModel":" m "}})",
       "http://127.0.0.1:1/v1", "nokeys", " m "},
      {R"({"modelSettings":{"provider":"custom","customBaseUrl":"http://192.168.1.5/v1"}})", "", "", ""},
      {R"({"modelSettings":{"provider":"custom","customApiKey":" ck ","customBaseUrl":"  "}})",
       "https://api.openai.com/v1", "ck", "gpt-4o-mini"},
      {R"({"modelSettings":{"deepseekApiKey":42}})", "", "", ""},
      // The members the settings page writes; a built-in key beside them does not win.
      {R"({"modelSettings":{"providerMode":"custom","deepseekApiKey":"dk","customBaseUrl":"https://m.example/v1",
           "customModelName":"my-model","customApiKey":"ck"}})",
       "https://m.example/v1", "ck", "my-model"},
      {R"({"modelSettings":{"providerMode":"deepseek","deepseekApiKey":"dk","customApiKey":"ck"}})", "", "dk",
       "deepseek-chat"},
      // The page's members win over an older page's left beside them.
      {R"({"modelSettings":{"providerMode":"deepseek","provider":"custom","deepseekApiKey":"dk","customApiKey":"ck"}})",
       "", "dk", "deepseek-chat"},
      {R"({"modelSettings":{"providerMode":"custom","customApiKey":"ck","customModelName":"new","customModel":"old"}})",
       "https://api.openai.com/v1", "ck", "new"},
      {R"({"modelSettings":{"providerMode":7,"provider":"custom","customApiKey":"ck","customModelName":null,
           "customModel":"old"}})",
       "https://api.openai.com/v1", "ck", "old"},
      {R"({"modelSettings":"not an object"})", "", "", ""},
      {R"([])", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto resolved = resolve_magic_model_settings("text", with_profile(c.profile), true);
    if (std::string(c.key).empty()) {
      ASSERT_FALSE(resolved) << c.profile;
      EXPECT_EQ(resolved.error(), kNoKey);
      continue;
    }
    ASSERT_TRUE(resolved) << c.profile;
    const std::string base = std::string(c.base).empty() ? std::string(prompt::kBuiltinProviderBaseUrl) : c.base;
    EXPECT_EQ(resolved->request.apiBaseUrl, base) << c.profile;
    EXPECT_EQ(resolved->request.apiKey, c.key) << c.profile;
    EXPECT_EQ(resolved->request.modelName, c.model) << c.profile;
  }
  EXPECT_EQ(resolve_magic_model_settings("x", with_profile("{}"), false).error(),
            "✦ 请先点击汀禾打开设置，填写模型 API Key 后即可施法");
}

TEST(CastModelSettings, role_choice) {
  const char* profile = R"({"modelSettings":{"deepseekApiKey":"k"},"customPersonas":[
      {"id":"software_architect","name":"Fake","systemPrompt":"fake"},
      {"id":"poet","name":" Poet ","roleTitle":"  ","systemPrompt":" rhyme "},
      {"id":"nospec","name":"No spec"},
      {"id":"poet","name":"Poet 2","roleTitle":"Bard","systemPrompt":"rhyme better"},
      {"id":"custom_1","labelZh":"旅行","labelEn":" Trips ","roleTitleZh":"旅行规划师","roleTitleEn":"Trip Planner",
       "roleSystemSpecZh":"规划行程","roleSystemSpecEn":"Plan the days.","accentHex":"#EC4899","keywords":["trip"],
       "isCustom":true,"customRules":"Plan the days."}]})";
  auto prefs = with_profile(profile);
  const auto architect = *prompt::find_builtin_role("software_architect");
  const auto analyst = *prompt::find_builtin_role("research_analyst");
  struct Case {
    const char* default_role;
    std::string id;
    std::string title;
    std::string spec;
    std::string label;
    bool auto_role;
  };
  const auto inferred = prompt::infer_builtin_role("text", true);
  const Case cases[] = {
      {"  research_analyst ", "research_analyst", std::string(analyst.roleTitleEn), std::string(analyst.roleSystemSpec),
       std::string(analyst.labelEn), false},
      {"software_architect", "software_architect", std::string(architect.roleTitleEn),
       std::string(architect.roleSystemSpec), std::string(architect.labelEn), false},
      {"poet", "poet", "Bard", "rhyme better", "Poet 2", false},
      // A role as the settings page stores it, in the answer's language.
      {"custom_1", "custom_1", "Trip Planner", "Plan the days.", "Trips", false},
      {"Research_Analyst", std::string(inferred.id), "", "", std::string(inferred.label), true},
      {"nospec", std::string(inferred.id), "", "", std::string(inferred.label), true},
      {"auto", std::string(inferred.id), "", "", std::string(inferred.label), true},
      {"", std::string(inferred.id), "", "", std::string(inferred.label), true},
  };
  for (const auto& c : cases) {
    prefs.magic_optimize.default_role = c.default_role;
    const auto r = resolve_magic_model_settings("text", prefs, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->request.roleId, c.id) << c.default_role;
    EXPECT_EQ(r->request.roleTitle, c.title) << c.default_role;
    EXPECT_EQ(r->request.roleSystemSpec, c.spec) << c.default_role;
    EXPECT_EQ(r->role_label, c.label) << c.default_role;
    EXPECT_EQ(r->request.isAutoRole, c.auto_role) << c.default_role;
  }
  // Nine built-in roles, then each qualifying persona in order, duplicates of an id included.
  const auto resolved = resolve_magic_model_settings("text", prefs, true);
  const auto& candidates = resolved->request.candidateRoles;
  ASSERT_EQ(candidates.size(), 9U + 4U);
  EXPECT_EQ(candidates[0].title, std::string(prompt::builtin_expert_roles()[0].roleTitleEn));
  EXPECT_EQ(candidates[9], (prompt::CandidateRoleItem{"software_architect", "Fake", "fake"}));
  EXPECT_EQ(candidates[10], (prompt::CandidateRoleItem{"poet", "Poet", "rhyme"}));
  EXPECT_EQ(candidates[11], (prompt::CandidateRoleItem{"poet", "Bard", "rhyme better"}));
  EXPECT_EQ(candidates[12], (prompt::CandidateRoleItem{"custom_1", "Trip Planner", "Plan the days."}));
  // In Chinese the page's Chinese texts.
  prefs.magic_optimize.default_role = "custom_1";
  const auto zh = resolve_magic_model_settings("text", prefs, false);
  ASSERT_TRUE(zh);
  EXPECT_EQ(zh->request.roleTitle, "旅行规划师");
  EXPECT_EQ(zh->request.roleSystemSpec, "规划行程");
  EXPECT_EQ(zh->role_label, "旅行");
}

TEST(CastModelSettings, thinking_mode_and_language) {
  auto prefs = with_profile(R"({"modelSettings":{"deepseekApiKey":"k"},"locale":"ja-JP"})");
  const std::string text27(27, 'x');
  struct Case {
    const char* role;
    const char* mode;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"software_architect", "auto", "  " + text27 + "  ", "direct"},
      {"software_architect", "auto", text27 + "y", "deep"},
      {"product_manager", "whatever", text27 + "y", "deep"},
      {"general_structurer", "auto", text27 + text27, "direct"},
      {"general_structurer", "deep", "short", "deep"},
      {"software_architect", "direct", text27 + text27, "direct"},
  };
  for (const auto& c : cases) {
    prefs.magic_optimize.default_role = c.role;
    prefs.magic_optimize.thinking_mode = c.mode;
    const auto r = resolve_magic_model_settings(c.text, prefs, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->request.thinkingMode, c.expected) << c.role << " " << c.text.size();
    EXPECT_EQ(r->request.rawInput, c.text);  // untrimmed
  }
  EXPECT_EQ(resolve_magic_model_settings("t", prefs, false)->request.uiLocale, "ja-JP");
  EXPECT_EQ(resolve_magic_model_settings("t", prefs, true)->request.uiLocale, "en");
  EXPECT_EQ(
      resolve_magic_model_settings("t", with_profile(R"({"modelSettings":{"deepseekApiKey":"k"},"locale":""})"), false)
          ->request.uiLocale,
      "");
  EXPECT_EQ(
      resolve_magic_model_settings("t", with_profile(R"({"modelSettings":{"deepseekApiKey":"k"},"locale":1})"), false)
          ->request.uiLocale,
      "zh-CN");
  prefs.magic_optimize.triage_mode = " odd ";
  EXPECT_EQ(resolve_magic_model_settings("t", prefs, false)->request.triageMode, " odd ");
}
