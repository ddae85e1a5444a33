#include "updater/updater_settings.hpp"

#include <gtest/gtest.h>

#include "core/json_parse.hpp"
#include "prefs/prefs_fixture.hpp"
#include "updater/install_location.hpp"
#include "updater/update_hosting.hpp"

namespace pemo::updater {
namespace {

using prefs::StoredUserPreferences;

SettingsEnvironment no_env() {
  return {{}, [](std::string_view) { return std::optional<std::string>{}; }, std::nullopt};
}

TEST(RolloutBucket, matches_the_reference_vectors_and_ignores_surrounding_space) {
  const std::pair<std::string_view, int> vectors[] = {
      {"", 52}, {"test-client", 95}, {"00000000-0000-0000-0000-000000000000", 68}, {"abc", 74}, {" \u3000abc\n", 74}};
  for (const auto& [id, bucket] : vectors) EXPECT_EQ(rollout_bucket(id), bucket) << id;
}

TEST(UpdaterSettings, written_with_keys_in_order_and_read_back) {
  const auto settings = updater_settings_for(ReleaseChannel::beta, "https://u.example.com", " test-client ", no_env());
  const auto text = pemo::core::json::to_json(settings);
  EXPECT_EQ(
      text,
      std::string(R"({"currentVersion":"2.1.7","channel":"beta","customUpdateEndpoint":"https://u.example.com",)") +
          R"("installClientId":" test-client ","rolloutBucket":95,)" +
          R"("primaryEndpoint":"https://u.example.com/updates/latest-{{channel}}.json",)" + R"("fallbackEndpoint":")" +
          std::string(PROJECT_PAGE_URL) + R"(/updates/latest-beta.json","canWriteAppBundle":true})");
  const auto back = pemo::core::json::read_value<UpdaterSettings>(*core::json::parse(text));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, settings);
}

class UpdateSettingsCommands : public prefs::testing::PrefsFolder {
 protected:
  prefs::PreferencesContext context() { return shared_.context(vault_, clock_); }
  prefs::testing::SharedPrefs shared_;
};

TEST_F(UpdateSettingsCommands, get_reads_the_record_in_force) {
  {
    auto g = shared_.preferences.lock();
    g->release_channel = ReleaseChannel::beta;
    g->custom_update_endpoint = "https://mine.example.com/m.json";
    g->install_client_id = "test-client";
  }
  auto ctx = context();
  const auto got = get_app_update_config(ctx, no_env());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->channel, ReleaseChannel::beta);
  EXPECT_EQ(got->rollout_bucket, 95);
  EXPECT_EQ(got->primary_endpoint, "https://mine.example.com/m.json");
  EXPECT_EQ(got->fallback_endpoint, std::string(PROJECT_PAGE_URL) + "/updates/latest-beta.json");
  EXPECT_TRUE(got->can_write_app_bundle);
  EXPECT_TRUE(shared_.events.empty());
}

TEST_F(UpdateSettingsCommands, get_with_a_poisoned_lock_uses_stable_and_a_fresh_unsaved_id) {
  shared_.preferences.lock()->install_client_id = "kept-id-123";
  shared_.preferences.poison_for_test();
  auto ctx = context();
  const auto got = get_app_update_config(ctx, no_env());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->channel, ReleaseChannel::stable);
  EXPECT_EQ(got->custom_update_endpoint, "");
  EXPECT_EQ(got->install_client_id.size(), 36U);
  EXPECT_EQ(got->rollout_bucket, rollout_bucket(got->install_client_id));
  EXPECT_EQ(shared_.preferences.lock()->install_client_id, "kept-id-123");
}

TEST_F(UpdateSettingsCommands, set_channel_writes_stores_broadcasts_and_answers_the_new_settings) {
  shared_.preferences.lock()->install_client_id = "test-client";
  auto ctx = context();
  const auto got = set_release_channel(ctx, dir_, "  BETA ", no_env());
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->channel, ReleaseChannel::beta);
  EXPECT_EQ(got->primary_endpoint, std::string(PROJECT_PAGE_URL) + "/updates/latest-beta.json");
  EXPECT_EQ(shared_.preferences.lock()->release_channel, ReleaseChannel::beta);
  EXPECT_TRUE(shared_.on_disk.load());
  ASSERT_EQ(shared_.events.size(), 1U);
  EXPECT_EQ(shared_.events[0].first, "pemo://user-preferences-updated");
  EXPECT_NE(shared_.events[0].second.find(R"("releaseChannel":"beta")"), std::string::npos);
  EXPECT_NE(prefs::testing::slurp(file()).find(R"("releaseChannel": "beta")"), std::string::npos);
}

TEST_F(UpdateSettingsCommands, set_channel_rejections_leave_everything_as_it_was) {
  auto ctx = context();
  struct Case {
    std::string_view channel;
    prefs::DataDir dir;
    bool poison;
    std::string rejection;
  };
  const Case cases[] = {
      {" nightly ", dir_, false, "无效的更新通道:  nightly "},
      {"beta2", dir_, false, "无效的更新通道: beta2"},
      {"", dir_, false, "无效的更新通道: "},
      {"beta", std::unexpected(std::string("no data folder")), false, "no data folder"},
      {"beta", dir_, true, std::string(core::kPoisonedLock)},
  };
  for (const auto& c : cases) {
    if (c.poison) shared_.preferences.poison_for_test();
    const auto got = set_release_channel(ctx, c.dir, c.channel, no_env());
    ASSERT_FALSE(got) << c.channel;
    EXPECT_EQ(got.error(), c.rejection);
  }
  EXPECT_FALSE(shared_.on_disk.load());
  EXPECT_TRUE(shared_.events.empty());
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(UpdateSettingsCommands, set_channel_reports_a_failed_write_and_changes_nothing) {
  const auto not_a_folder = dir_ / "plain-file";
  prefs::testing::put(not_a_folder, "x");
  auto ctx = context();
  const auto got = set_release_channel(ctx, not_a_folder, "beta", no_env());
  ASSERT_FALSE(got);
  EXPECT_EQ(shared_.preferences.lock()->release_channel, ReleaseChannel::stable);
  EXPECT_TRUE(shared_.events.empty());
}

TEST_F(UpdateSettingsCommands, install_location_probe_answers_for_bundles_only) {
  EXPECT_FALSE(bundle_of_executable("/usr/bin/pemo-desk-buddy"));
  EXPECT_EQ(bundle_of_executable("/Apps/Pemo.APP/Contents/MacOS/pemo"), std::filesystem::path("/Apps/Pemo.APP"));
  EXPECT_FALSE(bundle_of_executable("/Apps/Pemo.app/Contents/macos/pemo"));
  EXPECT_FALSE(app_bundle_location());
  EXPECT_FALSE(running_program_environment({}).bundle);
  EXPECT_TRUE(can_write_install_location(std::nullopt));
  const auto bundle = dir_ / "Pemo.app";
  EXPECT_TRUE(can_write_install_location(bundle));
  EXPECT_EQ(entries(), 0U);  // the probe file is gone again
  EXPECT_FALSE(can_write_install_location(dir_ / "AppTranslocation" / "Pemo.app"));
  EXPECT_FALSE(can_write_install_location(dir_ / "missing" / "Pemo.app"));
}

}  // namespace
}  // namespace pemo::updater
