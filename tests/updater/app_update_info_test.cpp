#include "updater/app_update_info.hpp"

#include <gtest/gtest.h>

#include "core/json_parse.hpp"

namespace pemo::updater {
namespace {

core::json::Value parsed(std::string_view text) {
  auto v = core::json::parse(text);
  EXPECT_TRUE(v) << text;
  return v.value_or(core::json::Value());
}

AppUpdateInfo sample() {
  AppUpdateInfo o;
  o.version = "2.2.0-Beta+7";
  o.current_version = "2.1.7";
  o.notes = "Fixes";
  o.pub_date = "2026-01-05T10:00:00Z";
  o.download_url = "https://github.com/a/b/releases/download/v2.2.0/setup.exe";
  o.fallback_urls = {"https://cdn.example.com/setup.exe"};
  o.signature = "c2ln";
  o.mandatory = true;
  o.min_supported_version = "2.0.0";
  o.is_rollback = false;
  o.channel = prefs::ReleaseChannel::beta;
  o.endpoint_used = "https://e.example.com/m.json";
  o.fallback_browser_url = "https://e.example.com/download";
  return o;
}

TEST(AppUpdateInfo, is_written_with_every_key_in_order_and_nulls_kept) {
  auto o = sample();
  o.pub_date.reset();
  o.min_supported_version.reset();
  o.notes = "";
  o.fallback_urls.clear();
  EXPECT_EQ(pemo::core::json::to_json(o),
            R"({"version":"2.2.0-Beta+7","currentVersion":"2.1.7","notes":"","pubDate":null,)"
            R"("downloadUrl":"https://github.com/a/b/releases/download/v2.2.0/setup.exe","fallbackUrls":[],)"
            R"("signature":"c2ln","mandatory":true,"minSupportedVersion":null,"isRollback":false,"channel":"beta",)"
            R"("endpointUsed":"https://e.example.com/m.json","fallbackBrowserUrl":"https://e.example.com/download"})");
}

TEST(AppUpdateInfo, reads_back_what_it_writes_in_both_forms) {
  const auto o = sample();
  const auto object = pemo::core::json::read_value<AppUpdateInfo>(parsed(pemo::core::json::to_json(o)));
  ASSERT_TRUE(object) << object.error();
  EXPECT_EQ(*object, o);

  core::json::Value array = core::json::Value::array();
  const auto ordered = nlohmann::ordered_json::parse(pemo::core::json::to_json(o));
  for (const auto& item : ordered.items()) array.push_back(core::json::Value::parse(item.value().dump()));
  const auto positional = pemo::core::json::read_value<AppUpdateInfo>(array);
  ASSERT_TRUE(positional) << positional.error();
  EXPECT_EQ(*positional, o);
}

TEST(AppUpdateInfo, optional_members_default_and_wrong_members_are_rejected) {
  const std::string base =
      R"("version":"2.2.0","currentVersion":"2.1.7","downloadUrl":"https://d","signature":"s","mandatory":false,)"
      R"("isRollback":false,"endpointUsed":"https://e","fallbackBrowserUrl":"https://f")";
  const auto minimal =
      pemo::core::json::read_value<AppUpdateInfo>(parsed("{" + base + R"(,"notes":"","channel":"stable"})"));
  ASSERT_TRUE(minimal) << minimal.error();
  EXPECT_FALSE(minimal->pub_date);
  EXPECT_FALSE(minimal->min_supported_version);
  EXPECT_TRUE(minimal->fallback_urls.empty());
  const auto one_member_channel =
      pemo::core::json::read_value<AppUpdateInfo>(parsed("{" + base + R"(,"notes":"","channel":{"beta":null}})"));
  ASSERT_TRUE(one_member_channel);
  EXPECT_EQ(one_member_channel->channel, prefs::ReleaseChannel::beta);

  struct Case {
    std::string extra;
    std::string error;
  };
  const Case cases[] = {
      {R"("channel":"stable")", "missing field `notes`"},
      {R"("notes":"","channel":"Beta")", "unknown variant `Beta`, expected `stable` or `beta`"},
      {R"("notes":"","channel":"")", "unknown variant ``, expected `stable` or `beta`"},
      {R"("notes":"","channel":"stable","mandatory":"true")", R"(invalid type: string "true", expected a boolean)"},
      {R"("notes":null,"channel":"stable")", "invalid type: null, expected a string"},
      {R"("notes":"","channel":"stable","fallbackUrls":null)", "invalid type: null, expected a sequence"},
      {R"("notes":"","channel":"stable","fallbackUrls":[1])", "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    const auto got = pemo::core::json::read_value<AppUpdateInfo>(parsed("{" + base + "," + c.extra + "}"));
    ASSERT_FALSE(got) << c.extra;
    EXPECT_EQ(got.error(), c.error) << c.extra;
  }
  const auto snake = pemo::core::json::read_value<AppUpdateInfo>(parsed(
      R"({"version":"2.2.0","currentVersion":"2.1.7","notes":"","download_url":"https://d","signature":"s",)"
      R"("mandatory":false,"isRollback":false,"channel":"stable","endpointUsed":"e","fallbackBrowserUrl":"f"})"));
  ASSERT_FALSE(snake);
  EXPECT_EQ(snake.error(), "missing field `downloadUrl`");
}

TEST(AppUpdateInfo, array_form_needs_exactly_thirteen_values) {
  const std::string twelve = R"(["2.2.0","2.1.7","",null,"https://d",[],"s",false,null,false,"stable","e")";
  const auto short_one = pemo::core::json::read_value<AppUpdateInfo>(parsed(twelve + "]"));
  ASSERT_FALSE(short_one);
  EXPECT_EQ(short_one.error(), "invalid length 12, expected struct AppUpdateInfo with 13 elements");
  EXPECT_TRUE(pemo::core::json::read_value<AppUpdateInfo>(parsed(twelve + R"(,"f"])")));
  const auto long_one = pemo::core::json::read_value<AppUpdateInfo>(parsed(twelve + R"(,"f","x"])"));
  ASSERT_FALSE(long_one);
  EXPECT_EQ(long_one.error(), "invalid length 14, expected fewer elements in array");
  const auto null_version = pemo::core::json::read_value<AppUpdateInfo>(
      parsed(R"([null,"2.1.7","",null,"https://d",[],"s",false,null,false,"stable","e","f"])"));
  EXPECT_FALSE(null_version);
  const auto scalar = pemo::core::json::read_value<AppUpdateInfo>(parsed(R"("2.2.0")"));
  ASSERT_FALSE(scalar);
  EXPECT_EQ(scalar.error(), R"(invalid type: string "2.2.0", expected struct AppUpdateInfo)");
}

}  // namespace
}  // namespace pemo::updater
