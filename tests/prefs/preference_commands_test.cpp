#include "prefs/preference_commands.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "core/json_parse.hpp"
#include "prefs/magic_stats.hpp"
#include "prefs/preferences_writer.hpp"
#include "prefs/prefs_fixture.hpp"

namespace pemo::prefs {
namespace {

namespace fs = std::filesystem;
namespace json = core::json;
using testing::put;
using testing::slurp;

class Commands : public testing::PrefsFolder {
 protected:
  void SetUp() override {
    PrefsFolder::SetUp();
    *shared_.preferences.lock() = default_stored_user_preferences("id-in-force-0001");
  }
  StoredUserPreferences sent(const char* text) {
    return read_save_preferences_argument(json::parse(text).value(), clock_).value();
  }
  StoredUserPreferences in_force() { return *shared_.preferences.lock(); }

  testing::SharedPrefs shared_;
  PreferencesContext ctx_ = shared_.context(vault_, clock_);
  std::vector<AudioSettings> sounds_;
  std::vector<std::string> applied_;
  SaveEffects effects_{
      [this](const AudioSettings& a) { sounds_.push_back(a); },
      [this](const StoredUserPreferences&) { applied_.push_back("perch"); },
      [this](const StoredUserPreferences& w) {
        applied_.push_back(in_force() == w ? "shortcuts after store" : "shortcuts before store");
      },
  };
};

TEST_F(Commands, get_answers_defaults_until_a_save_and_then_from_memory) {
  auto r = get_user_preferences(ctx_, dir_, effects_.apply_sound);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->exists_on_disk);
  EXPECT_FALSE(shared_.on_disk.load());
  EXPECT_TRUE(sounds_.empty());

  auto saved = save_user_preferences(ctx_, dir_, sent(R"({"autoClearOnOpen":false})"), effects_);
  ASSERT_TRUE(saved);
  fs::remove(file());
  r = get_user_preferences(ctx_, dir_, effects_.apply_sound);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->exists_on_disk);
  EXPECT_EQ(r->preferences, *saved);
  EXPECT_TRUE(json::to_json(*r).starts_with(R"({"existsOnDisk":true,"preferences":{"schemaVersion":2,)"));

  shared_.preferences.poison_for_test();
  EXPECT_EQ(get_user_preferences(ctx_, dir_, effects_.apply_sound).error(), core::kPoisonedLock);
}

TEST_F(Commands, get_loads_a_file_found_on_disk_and_keeps_it_in_force) {
  put(file(), R"({"schemaVersion":2,"audio":{"typingVolume":0.25},"installClientId":"id-on-disk-0001"})");
  auto r = get_user_preferences(ctx_, dir_, effects_.apply_sound);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->exists_on_disk);
  EXPECT_TRUE(shared_.on_disk.load());
  ASSERT_EQ(sounds_.size(), 1U);
  EXPECT_EQ(sounds_[0].typing_volume, 0.25F);
  EXPECT_EQ(in_force().install_client_id, "id-on-disk-0001");
  EXPECT_EQ(get_user_preferences(ctx_, DataDir(std::unexpected("no folder")), {})->exists_on_disk, true);
}

TEST_F(Commands, save_fills_gaps_from_the_record_in_force) {
  shared_.preferences.write_or_skip([](StoredUserPreferences& p) {
    p.preferred_rim_ratios = {{"code", 0.3}};
    p.onboarding = completed_onboarding(99);
  });
  struct Case {
    const char* text;
    std::function<void(const StoredUserPreferences&)> check;
  };
  const std::vector<Case> cases = {
      {R"({"installClientId":"  "})", [](const auto& w) { EXPECT_EQ(w.install_client_id, "id-in-force-0001"); }},
      {"{}", [](const auto& w) { EXPECT_EQ(w.install_client_id, "id-in-force-0001"); }},
      {R"({"installClientId":"short"})", [](const auto& w) { EXPECT_EQ(w.install_client_id.size(), 36U); }},
      {R"({"preferredRimRatios":{}})", [](const auto& w) { EXPECT_EQ(w.preferred_rim_ratios.size(), 1U); }},
      {R"({"onboarding":{"status":"pending","completedVersion":null,"updatedAtMs":0}})",
       [](const auto& w) { EXPECT_EQ(w.onboarding, completed_onboarding(99)); }},
      {R"({"onboarding":{"status":"skipped","updatedAtMs":5}})",
       [](const auto& w) { EXPECT_EQ(w.onboarding.status, OnboardingStatus::skipped); }},
      {R"({"customUpdateEndpoint":"http://x"})", [](const auto& w) { EXPECT_EQ(w.custom_update_endpoint, ""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    shared_.preferences.lock()->install_client_id = "id-in-force-0001";
    auto w = save_user_preferences(ctx_, dir_, sent(c.text), effects_);
    ASSERT_TRUE(w) << w.error();
    c.check(*w);
    EXPECT_EQ(in_force(), *w);
  }
}

TEST_F(Commands, a_successful_save_reapplies_stores_and_broadcasts_once) {
  auto w = save_user_preferences(ctx_, dir_, sent(R"({"audio":{"typingVolume":2}})"), effects_);
  ASSERT_TRUE(w);
  EXPECT_TRUE(shared_.on_disk.load());
  ASSERT_EQ(sounds_.size(), 1U);
  EXPECT_EQ(sounds_[0].typing_volume, 1.0F);
  EXPECT_EQ(applied_, (std::vector<std::string>{"perch", "shortcuts after store"}));
  ASSERT_EQ(shared_.events.size(), 1U);
  EXPECT_EQ(shared_.events[0].first, kPreferencesUpdatedEvent);
  EXPECT_EQ(shared_.events[0].second, json::to_json(*w));
}

TEST_F(Commands, a_failed_save_changes_nothing) {
  const StoredUserPreferences before = in_force();
  StoredUserPreferences big = sent("{}");
  big.client_profile = std::string(kMaxPreferencesFileBytes, 'x');
  auto w = save_user_preferences(ctx_, dir_, big, effects_);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error(), kPreferencesTooLarge);
  EXPECT_EQ(save_user_preferences(ctx_, DataDir(std::unexpected("no data folder")), sent("{}"), effects_).error(),
            "no data folder");
  EXPECT_EQ(in_force(), before);
  EXPECT_FALSE(shared_.on_disk.load());
  EXPECT_TRUE(shared_.events.empty());
  EXPECT_TRUE(sounds_.empty() && applied_.empty());
}

TEST_F(Commands, save_with_a_poisoned_lock_still_writes_and_answers) {
  shared_.preferences.poison_for_test();
  auto w = save_user_preferences(ctx_, dir_, sent(R"({"installClientId":"id-sent-00001"})"), effects_);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->install_client_id, "id-sent-00001");
  EXPECT_EQ(shared_.events.size(), 1U);
}

TEST_F(Commands, onboarding_status_is_checked_written_and_answered) {
  clock_.set_wall_ms(1'800'000'000'000);
  auto done = set_onboarding_status(ctx_, dir_, "  completed ");
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, completed_onboarding(1'800'000'000'000));
  EXPECT_EQ(json::to_json(*done), R"({"status":"completed","completedVersion":"2.1.7","updatedAtMs":1800000000000})");
  EXPECT_EQ(get_onboarding_state(ctx_), *done);
  EXPECT_EQ(json::parse(slurp(file())).value()["onboarding"]["status"], "completed");
  EXPECT_EQ(shared_.events.size(), 1U);

  auto pending = set_onboarding_status(ctx_, dir_, "pending");
  ASSERT_TRUE(pending);
  EXPECT_EQ(*pending, (OnboardingState{OnboardingStatus::pending, std::nullopt, 1'800'000'000'000}));

  EXPECT_EQ(set_onboarding_status(ctx_, dir_, " Completed").error(), "无效的引导状态:  Completed");
  EXPECT_EQ(set_onboarding_status(ctx_, DataDir(std::unexpected("no folder")), "skipped").error(), "no folder");
  shared_.preferences.poison_for_test();
  EXPECT_EQ(set_onboarding_status(ctx_, dir_, "skipped").error(), core::kPoisonedLock);
  EXPECT_EQ(get_onboarding_state(ctx_), OnboardingState{});
}

TEST_F(Commands, counters_saturate_and_broadcast_once_per_successful_write) {
  ASSERT_TRUE(vault_.save_api_keys(dir_, {"sk-d", ""}));
  shared_.preferences.lock()->magic_optimize.stats.auto_muted = std::numeric_limits<std::uint64_t>::max();
  bump_magic_stat_exposures(ctx_, dir_);
  bump_magic_stat_auto_muted(ctx_, dir_);
  const auto stats = in_force().magic_optimize.stats;
  EXPECT_EQ(stats.exposures, 1U);
  EXPECT_EQ(stats.auto_muted, std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(shared_.on_disk.load());
  ASSERT_EQ(shared_.events.size(), 2U);
  const json::Value payload = json::parse(shared_.events[1].second).value();
  EXPECT_EQ(payload["magicOptimize"]["stats"]["autoMuted"], std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(payload["clientProfile"]["modelSettings"]["deepseekApiKey"], "sk-d");
  EXPECT_EQ(json::parse(slurp(file())).value()["magicOptimize"]["stats"]["exposures"], 1);

  // No folder: counted in memory only, nothing written or sent.
  bump_magic_stat_triggered(ctx_, DataDir(std::unexpected("no folder")));
  EXPECT_EQ(in_force().magic_optimize.stats.triggered, 1U);
  EXPECT_EQ(shared_.events.size(), 2U);

  shared_.preferences.poison_for_test();
  bump_magic_stat_succeeded(ctx_, dir_);
  EXPECT_EQ(shared_.events.size(), 2U);
}

TEST_F(Commands, a_counter_whose_write_fails_counts_in_memory_only) {
  put(dir_ / "plain", "");
  bump_magic_stat_fallback_copied(ctx_, dir_ / "plain" / "data");
  EXPECT_EQ(in_force().magic_optimize.stats.fallback_copied, 1U);
  EXPECT_FALSE(shared_.on_disk.load());
  EXPECT_TRUE(shared_.events.empty());
}

}  // namespace
}  // namespace pemo::prefs
