// The update commands through the dispatcher of a booted application, against a release host on
// this machine: what the check sends and announces, the start-up check, and the install.
#include <gtest/gtest.h>

#include "core/json_parse.hpp"
#include "support/booted_application.hpp"
#include "support/minisign_key.hpp"
#include "support/mock_http_server.hpp"

namespace pemo::test {
namespace {

const std::string kNewer = R"({"version":"2.2.0","url":"https://cdn.example.com/p.run","signature":"sig"})";

ScriptedReply status(std::uint16_t code) { return ScriptedReply::text(code, "text/plain", ""); }

BootOptions against(const MockHttpServer& host) {
  BootOptions options;
  options.releases = {updater::hosting_under_origin(host.base_url()), MockHttpServer::ca_bundle_file(),
                      [](std::string_view) { return std::optional<std::string>{}; }};
  return options;
}

std::vector<std::string> update_events(const BootedApplication& app, std::string_view name) {
  std::vector<std::string> out;
  for (const auto& e : app.host.events()) {
    if (e.name == name) out.push_back(e.payload);
  }
  return out;
}

TEST(UpdateCheckCommand, announces_an_offer_always_and_other_outcomes_only_when_silent_is_false) {
  struct Case {
    const char* args;
    std::vector<ScriptedReply> replies;
    bool announced;
  };
  const std::vector<Case> cases{
      {"{}", {status(204)}, false},
      {R"({"silent":null})", {status(204)}, false},
      {R"({"silent":true})", {status(204)}, false},
      {R"({"silent":false})", {status(204)}, true},
      {R"({"silent":false})", std::vector<ScriptedReply>(5, status(500)), true},
      {"{}", {ScriptedReply::text(200, "application/json", kNewer)}, true},
  };
  for (const auto& c : cases) {
    MockHttpServer host(MockHttpServer::Tls::on);
    for (const auto& r : c.replies) host.push(r);
    BootedApplication app(against(host));
    const auto answer = app.invoke("check_app_update", c.args);
    ASSERT_TRUE(answer) << answer.error();
    const auto events = update_events(app, "pemo://update-available");
    EXPECT_EQ(events.size(), c.announced ? 1U : 0U) << c.args;
    if (c.announced) {
      EXPECT_EQ(events[0], *answer) << c.args;
    }
  }
}

TEST(UpdateCheckCommand, a_silent_of_another_type_is_an_argument_error) {
  BootedApplication app;
  const auto answer = app.invoke("check_app_update", R"({"silent":"no"})");
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("invalid args `silent` for command `check_app_update`: ")) << answer.error();
}

TEST(UpdateCheckCommand, a_poisoned_preferences_lock_checks_stable_with_a_fresh_id_and_saves_nothing) {
  MockHttpServer host(MockHttpServer::Tls::on);
  host.push(status(204));
  BootedApplication app(against(host));
  app.application->state().user_preferences.poison_for_test();
  const auto answer = app.invoke("check_app_update", R"({"silent":false})");
  ASSERT_TRUE(answer) << answer.error();
  const auto requests = host.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].header("X-Release-Channel"), "stable");
  const auto id = requests[0].header("X-Client-Id").value_or("");
  EXPECT_EQ(id.size(), 36U) << id;
  EXPECT_FALSE(std::filesystem::exists(app.data_dir.path() / "user_preferences.json"));
}

TEST(StartupUpdateCheck, runs_silently_fifteen_seconds_after_setup) {
  MockHttpServer up_to_date(MockHttpServer::Tls::on);
  up_to_date.push(status(204));
  BootedApplication quiet(against(up_to_date));
  quiet.runtime->advance_ms(14'999);
  quiet.runtime->wait_idle();
  EXPECT_TRUE(up_to_date.requests().empty());
  quiet.runtime->advance_ms(1);
  quiet.runtime->wait_idle();
  quiet.host.run_posted();
  EXPECT_EQ(up_to_date.requests().size(), 1U);
  EXPECT_TRUE(update_events(quiet, "pemo://update-available").empty());

  MockHttpServer offering(MockHttpServer::Tls::on);
  offering.push(ScriptedReply::text(200, "application/json", kNewer));
  BootedApplication told(against(offering));
  told.runtime->advance_ms(15'000);
  told.runtime->wait_idle();
  told.host.run_posted();
  const auto events = update_events(told, "pemo://update-available");
  ASSERT_EQ(events.size(), 1U);
  EXPECT_NE(events[0].find(R"("available":true)"), std::string::npos) << events[0];
}

TEST(InstallCommand, the_offer_of_a_check_is_downloaded_verified_started_and_the_program_ends_650_ms_later) {
  const MinisignKey key;
  std::vector<std::uint8_t> package(50'000);
  for (std::size_t i = 0; i < package.size(); ++i) package[i] = static_cast<std::uint8_t>(i % 251U);
  MockHttpServer host(MockHttpServer::Tls::on);
  const auto package_url = host.base_url() + "/host/pemo-desk/releases/download/v2.2.0/p.run";
  core::json::Value manifest{{"version", "2.2.0"}, {"url", package_url}, {"signature", key.sign(package)}};
  host.push(ScriptedReply::text(200, "application/json", manifest.dump()));
  host.push(ScriptedReply::text(200, "application/octet-stream", std::string(package.begin(), package.end())));
  auto options = against(host);
  options.releases.env = [&key](std::string_view name) -> std::optional<std::string> {
    if (name == "PEMO_UPDATER_PUBKEY") return key.public_key_text();
    return std::nullopt;
  };
  BootedApplication app(std::move(options));

  const auto checked = app.invoke("check_app_update", R"({"silent":true})");
  ASSERT_TRUE(checked) << checked.error();
  const auto offer = (*core::json::parse(*checked))["update"];
  ASSERT_TRUE(offer.is_object()) << *checked;
  // Mirror copies of the release-hosted package follow it as fallbacks.
  EXPECT_EQ(offer["fallbackUrls"][0], host.base_url() + "/mirror-a/" + package_url);

  const auto answer = app.invoke("download_and_install_update", R"({"update":)" + offer.dump() + "}");
  ASSERT_TRUE(answer) << answer.error();
  const auto staged = app.data_dir.path() / "pemo_updater_staging" / "verified_release_1767225600000.setup.run";
  EXPECT_EQ(*answer, R"({"ok":true,"installedVersion":"2.2.0","stagedPath":")" + staged.string() +
                         R"(","requiresManualDownload":false,"fallbackBrowserUrl":null,"errorCode":null,)"
                         R"("message":"v2.2.0 数字签名校验通过并已就绪，正在完成升级替换。"})");
  const auto progress = update_events(app, "pemo://update-progress");
  ASSERT_GE(progress.size(), 3U);
  EXPECT_EQ(progress[progress.size() - 3],
            R"({"phase":"downloading","downloadedBytes":50000,"totalBytes":50000,"percent":100})");
  EXPECT_EQ(progress[progress.size() - 2],
            R"({"phase":"verifying","downloadedBytes":50000,"totalBytes":50000,"percent":100})");
  EXPECT_EQ(progress.back(), R"({"phase":"done","downloadedBytes":0,"totalBytes":null,"percent":100})");
  EXPECT_EQ(app.launcher.launches(), (std::vector<pemo::doubles::Launch>{{staged, {"/S"}}}));

  app.runtime->advance_ms(649);
  EXPECT_EQ(app.host.exit_code(), std::nullopt);
  app.runtime->advance_ms(1);
  EXPECT_EQ(app.host.exit_code(), 0);
}

TEST(InstallCommand, an_offer_the_pages_made_up_is_refused) {
  BootedApplication app;
  const std::string offer =
      R"({"version":"2.0.0","currentVersion":"2.1.7","notes":"","downloadUrl":"https://evil.example/p.run",)"
      R"("signature":"x","mandatory":true,"isRollback":true,"channel":"stable","endpointUsed":"https://evil.example/",)"
      R"("fallbackBrowserUrl":"https://evil.example/"})";
  const auto answer = app.invoke("download_and_install_update", R"({"update":)" + offer + "}");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer,
            R"({"ok":false,"installedVersion":null,"stagedPath":null,"requiresManualDownload":true,)"
            R"("fallbackBrowserUrl":"https://127.0.0.1:9/project/#download","errorCode":"UPDATE_OFFER_UNKNOWN",)"
            R"("message":"更新信息未经本次运行的检查确认，已拒绝安装，请重新检查更新。"})");
  EXPECT_TRUE(update_events(app, "pemo://update-progress").empty());
  const auto unreadable = app.invoke("download_and_install_update", R"({"update":"x"})");
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(unreadable.error().starts_with("invalid args `update` for command `download_and_install_update`: "));
}

}  // namespace
}  // namespace pemo::test
