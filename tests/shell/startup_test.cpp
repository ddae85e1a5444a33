#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "shell/startup.hpp"
#include "support/booted_application.hpp"

using namespace pemo;

TEST(Startup, autostart_is_an_exact_whole_argument_anywhere_on_the_command_line) {
  struct Case {
    std::vector<std::string_view> argv;
    bool expected;
  };
  const Case cases[] = {
      {{"pemo", "--autostart"}, true},
      {{"pemo", "--verbose", "--autostart"}, true},
      {{"pemo", "--autostart", "--autostart"}, true},
      {{"--autostart"}, true},  // the program path is scanned as well
      {{"pemo"}, false},
      {{"pemo", "--AUTOSTART"}, false},
      {{"pemo", "--autostart=1"}, false},
      {{"pemo", "-autostart"}, false},
      {{"pemo", "autostart"}, false},
      {{"pemo", " --autostart"}, false},
      {{"pemo", "\xff--autostart"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::started_by_login(c.argv), c.expected) << c.argv.back();
}

TEST(Startup, background_variable_is_set_only_when_unset) {
  const char* name = "WEBVIEW2_DEFAULT_BACKGROUND_COLOR";
  struct Case {
    const char* before;  // nullptr: unset
    const char* after;
  };
  const Case cases[] = {{nullptr, "0"}, {"0", "0"}, {"FF00FF00", "FF00FF00"}, {"", ""}};
  for (const auto& c : cases) {
    if (c.before == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, c.before, 1);
    }
    ASSERT_TRUE(shell::prepare_environment());
    ASSERT_NE(std::getenv(name), nullptr);
    EXPECT_STREQ(std::getenv(name), c.after);
  }
  ::unsetenv(name);
}

using test::BootedApplication;

TEST(Startup, windows_are_created_pet_first_then_setup_runs_once) {
  BootedApplication boot;
  EXPECT_EQ(boot.exit_code, 0);
  std::vector<std::string> lifecycle;
  for (const auto& call : boot.host.calls()) {
    if (call.starts_with("create_window") || call == "setup" || call == "run") lifecycle.push_back(call);
  }
  EXPECT_EQ(lifecycle, (std::vector<std::string>{"run", "create_window pet", "create_window optimizer", "setup"}));
  EXPECT_TRUE(boot.host.window("pet").visible);
  EXPECT_FALSE(boot.host.window("optimizer").visible);
}

TEST(Startup, setup_marks_its_start_and_starts_the_raw_input_watcher_once) {
  BootedApplication boot;
  EXPECT_TRUE(boot.raw_input_counters.setup_started.load());
  EXPECT_EQ(boot.desktop.starts(), (std::pair{1, 0}));
}

TEST(Startup, shared_state_holds_every_start_value) {
  test::BootOptions options;
  options.argv = {"pemo", "--autostart"};
  // Without a data folder and without windows the setup step stores no bounds path and docks no
  // pet, so every part shows its start value (what setup changes is tested with the panel).
  options.arrange = [](pemo::doubles::SimHost& host) { host.fail("app_data_dir", "no folder"); };
  options.build_configuration = [] {
    return std::expected<shell::AppConfiguration, std::string>(
        shell::AppConfiguration{{}, [](std::string_view) { return std::nullopt; }});
  };
  BootedApplication boot(std::move(options));
  auto& s = boot.application->state();
  EXPECT_TRUE(boot.application->started_by_login());
  EXPECT_EQ(*s.panel_shortcut.lock(), "Alt+S");
  EXPECT_EQ(*s.magic_shortcut.lock(), "Alt+E");
  EXPECT_FALSE(s.panel_shortcut_error.lock()->has_value());
  EXPECT_FALSE(s.magic_shortcut_error.lock()->has_value());
  EXPECT_TRUE(s.tray_menu.lock()->has_value());  // the tray is built even without a folder
  EXPECT_FALSE(s.optimizer_bounds_path.lock()->has_value());
  EXPECT_FALSE(s.pet_position.lock()->has_value());
  EXPECT_EQ(*s.pet_stroll_range.lock(), (shell::state::StrollRange{16.0, 1244.0}));
  EXPECT_EQ(*s.optimizer_rect.lock(), shell::state::LogicalRect{});
  EXPECT_EQ(*s.pet_monitor_cache.lock(), (shell::state::MonitorCache{0, 25, 1920, 1055, 2.0}));
  EXPECT_EQ(*s.optimizer_bounds.lock(), shell::state::OptimizerWindowBounds{});
  const auto mask = *s.pet_alpha_mask.lock();
  EXPECT_EQ(mask[3], 0U);
  EXPECT_EQ(mask[4], 0x07FFFFE0U);
  EXPECT_EQ(mask[28], 0x07FFFFE0U);
  EXPECT_EQ(mask[29], 0U);
  EXPECT_EQ(s.magic_runtime.lock()->phase_name(), magic::MagicPhase::idle);
  EXPECT_FALSE(*s.optimizer_pinned.lock());
  EXPECT_EQ(s.bounds_generation->load(), 0U);
  {
    auto c = s.companion_controller.lock();
    EXPECT_TRUE(c->companion_enabled);  // no folder: the companion counts as on everywhere
    EXPECT_TRUE(c->perch.auto_perch_enabled);
    EXPECT_FALSE(c->sensing);
    EXPECT_FALSE(c->perch.panel_shown || c->perch.magic_active);
    EXPECT_FALSE(c->perch.keep_until.has_value());
    EXPECT_EQ(c->pending_pulses, 0U);
    EXPECT_EQ(c->probe_epoch->load(), 0U);
    EXPECT_NE(c->activity_shared, nullptr);
    EXPECT_EQ(c->awake_until_ms, boot.clock.monotonic_ms() + 26'000);
    // A manual clock does not move during start-up: elapsed 0, so the seed is the mixing constant.
    EXPECT_EQ(c->seed, 0x9E3779B97F4A7C15ULL);
  }
  EXPECT_FALSE(s.prefs_on_disk.load());
  EXPECT_FALSE(s.english_ui.load());
  EXPECT_FALSE(s.optimizer_open.load());
  EXPECT_TRUE(s.pet_shown.load());
  EXPECT_FALSE(s.placing_optimizer.load() || s.moving_pet.load() || s.pet_hidden_for_fullscreen.load());
  const auto prefs = *s.user_preferences.lock();
  EXPECT_FALSE(prefs.install_client_id.empty());
}

TEST(Startup, seed_replaces_zero) {
  EXPECT_EQ(companion::seed_from_elapsed(0x9E3779B97F4A7C15ULL), 0xCAFEBABE12345678ULL);
  EXPECT_EQ(companion::seed_from_elapsed(1), 0x9E3779B97F4A7C14ULL);
}

TEST(Startup, a_poisoned_part_gives_each_use_its_fallback) {
  BootedApplication boot;
  auto& s = boot.application->state();
  s.pet_monitor_cache.poison_for_test();
  EXPECT_EQ(
      s.pet_monitor_cache.read_or(shell::state::MonitorCache{}, [](const shell::state::MonitorCache& m) { return m; }),
      (shell::state::MonitorCache{0, 25, 1920, 1055, 2.0}));
  s.user_preferences.poison_for_test();
  const auto rejected =
      s.user_preferences.with_or_reject([](prefs::StoredUserPreferences& p) { return p.schema_version; });
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error(), "poisoned lock: another task failed inside");
}

namespace {

void run_with(std::function<void(pemo::doubles::SimHost&)> arrange, shell::ConfigurationBuilder build) {
  int code = -1;
  {
    test::BootOptions options;
    options.build_configuration = std::move(build);
    options.arrange = std::move(arrange);
    BootedApplication boot(std::move(options));
    code = boot.exit_code;
  }
  std::exit(code);
}

std::expected<shell::AppConfiguration, std::string> empty_configuration() { return shell::AppConfiguration{}; }

void host_cannot_start() {
  run_with([](pemo::doubles::SimHost& h) { h.fail("run", "event loop could not start"); }, empty_configuration);
}

void configuration_fails() {
  run_with([](pemo::doubles::SimHost&) {},
           [] { return std::expected<shell::AppConfiguration, std::string>(std::unexpected("asset table damaged")); });
}

void starts_cleanly() {
  run_with([](pemo::doubles::SimHost&) {}, empty_configuration);
}

}  // namespace

TEST(StartupDeathTest, failures_before_the_loop_exit_with_101_and_the_exact_message) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(shell::fail_startup(shell::kStartupFailureMessage, "no display"), ::testing::ExitedWithCode(101),
              "启动 PemoDeskBuddy 时发生错误: no display");
  EXPECT_EXIT(host_cannot_start(), ::testing::ExitedWithCode(101),
              "启动 PemoDeskBuddy 时发生错误: event loop could not start");
  EXPECT_EXIT(configuration_fails(), ::testing::ExitedWithCode(101),
              "failed to build the application configuration: asset table damaged");
  EXPECT_EXIT(starts_cleanly(), ::testing::ExitedWithCode(0), "");
}

TEST(Startup, configuration_is_built_on_a_thread_with_an_8_mib_stack) {
  std::size_t stack = 0;
  const auto result = shell::build_configuration_on_startup_thread([&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    return std::expected<shell::AppConfiguration, std::string>(shell::AppConfiguration{});
  });
  EXPECT_TRUE(result);
  EXPECT_GE(stack, 8'388'608U);
}
