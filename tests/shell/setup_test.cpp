// The setup step's start-up work beyond the files: the companion switch as the audio thread hears
// it, the sound volumes, the first-run panel, and the end of the program when the tray cannot be
// built.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "support/booted_application.hpp"

using namespace pemo;
namespace fs = std::filesystem;

namespace {

void put_file(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }

std::vector<std::string> onboarding_events(const pemo::doubles::SimHost& host) {
  std::vector<std::string> out;
  for (const auto& e : host.events()) {
    if (e.name == "pemo://open-onboarding" || e.name == "pemo://optimizer-opened") out.push_back(e.name);
  }
  return out;
}

}  // namespace

TEST(Setup, a_first_run_opens_the_panel_450_ms_after_start_and_then_asks_for_the_onboarding) {
  test::BootedApplication boot;
  boot.runtime->advance_ms(449);
  boot.host.run_posted();
  EXPECT_FALSE(boot.host.window("optimizer").visible);
  EXPECT_TRUE(onboarding_events(boot.host).empty());
  boot.runtime->advance_ms(1);
  boot.host.run_posted();
  EXPECT_TRUE(boot.host.window("optimizer").visible);
  EXPECT_EQ(onboarding_events(boot.host),
            (std::vector<std::string>{"pemo://optimizer-opened", "pemo://open-onboarding"}));
}

TEST(Setup, the_pet_is_a_tool_window_that_takes_no_focus_before_anything_focuses_it) {
  test::BootedApplication boot;
  using namespace platform::window_style;
  EXPECT_EQ(boot.host.window("pet").extended_style, kNoActivate | kToolWindow);
  EXPECT_FALSE(boot.host.window("pet").focused);
}

TEST(Setup, no_first_run_panel_when_started_by_the_login_or_once_the_onboarding_is_done) {
  const auto with_status = [](std::string status) {
    return [status](pemo::doubles::SimHost& host) {
      put_file(host.app_data_dir().value() / "user_preferences.json",
               R"({"schemaVersion":2,"onboarding":{"status":")" + status +
                   R"(","completedVersion":"2.1.7","updatedAtMs":5}})");
    };
  };
  std::vector<test::BootOptions> cases(3);
  cases[0].argv = {"pemo", "--autostart"};
  cases[1].arrange = with_status("completed");
  cases[2].arrange = with_status("skipped");
  for (auto& options : cases) {
    test::BootedApplication boot(std::move(options));
    boot.runtime->advance_ms(5000);
    boot.host.run_posted();
    EXPECT_FALSE(boot.host.window("optimizer").visible);
    EXPECT_TRUE(onboarding_events(boot.host).empty());
  }
}

TEST(Setup, the_audio_thread_hears_the_companion_switch_then_the_sanitised_volumes) {
  test::BootOptions options;
  options.arrange = [](pemo::doubles::SimHost& host) {
    put_file(host.app_data_dir().value() / "user_preferences.json",
             R"({"schemaVersion":2,"audio":{"typingVolume":3.5,"interactionVolume":-2}})");
  };
  test::BootedApplication boot(std::move(options));
  const auto commands = boot.audio_commands();
  ASSERT_GE(commands.size(), 2U);
  EXPECT_EQ(commands[0], audio::AudioCommand{audio::SetCompanionActive{true}});
  const auto* settings = std::get_if<audio::ApplySettings>(&commands[1]);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->settings.typing_volume, 1.0F);
  EXPECT_EQ(settings->settings.interaction_volume, 0.0F);
}

TEST(Setup, without_a_data_folder_the_controller_the_audio_thread_and_the_tray_all_count_the_companion_on) {
  test::BootOptions options;
  options.argv = {"pemo", "--autostart"};
  options.arrange = [](pemo::doubles::SimHost& host) { host.fail("app_data_dir", "no folder"); };
  test::BootedApplication boot(std::move(options));
  EXPECT_TRUE(boot.application->state().companion_controller.lock()->companion_enabled);
  EXPECT_EQ(boot.audio_commands().front(), audio::AudioCommand{audio::SetCompanionActive{true}});
  EXPECT_EQ(boot.host.tray()->menu[1].text, "✓ 伴写与打字音效：已开启（点击暂停）");
}

// A browser builds its accessibility tree only if the desktop's accessibility is on when it starts:
// switched on at the program's start, the applications started after it can be perched on.
TEST(Setup, the_desktops_accessibility_is_switched_on_at_start_only_while_auto_perch_is_on) {
  const auto with_preferences = [](std::string json) {
    return
        [json](pemo::doubles::SimHost& host) { put_file(host.app_data_dir().value() / "user_preferences.json", json); };
  };
  struct Case {
    const char* name;
    std::function<void(pemo::doubles::SimHost&)> arrange;
    bool woken;
  };
  const std::vector<Case> cases = {
      {"no preferences yet", nullptr, true},
      {"auto-perch on", with_preferences(R"({"schemaVersion":2,"autoPerchEnabled":true})"), true},
      {"auto-perch off", with_preferences(R"({"schemaVersion":2,"autoPerchEnabled":false})"), false},
  };
  for (const auto& c : cases) {
    test::BootOptions options;
    options.argv = {"pemo", "--autostart"};
    options.arrange = c.arrange;
    options.companion_loop = false;  // only the start's own wake, none for an application in front
    test::BootedApplication boot(std::move(options));
    EXPECT_EQ(boot.focus_probe.woken(), c.woken ? std::vector<std::uint32_t>{0} : std::vector<std::uint32_t>{})
        << c.name;
  }
}

TEST(SetupDeathTest, a_tray_that_cannot_be_built_ends_the_program_with_101_and_the_reason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        test::BootOptions options;
        options.arrange = [](pemo::doubles::SimHost& host) { host.fail("set_tray", "no status notifier"); };
        test::BootedApplication boot(std::move(options));
      },
      ::testing::ExitedWithCode(101), "^启动 PemoDeskBuddy 时发生错误: no status notifier\n$");
}
