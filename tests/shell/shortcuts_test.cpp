// The two global shortcuts through the commands the settings page calls and the presses the desktop
// delivers: registration at start, the rejection texts, rollbacks, what is saved, and what a press
// does.
#include <gtest/gtest.h>

#include <fstream>

#include "shell/global_shortcuts.hpp"
#include "support/booted_application.hpp"

using namespace pemo;
namespace fs = std::filesystem;

namespace {

std::string shortcut_arg(std::string_view text) {
  return core::json::Writer().begin_object().key("shortcut").string(text).end_object().take();
}

std::string status_json(std::string_view shortcut, bool registered, std::optional<std::string_view> error) {
  core::json::Writer w;
  w.begin_object().key("shortcut").string(shortcut).key("registered").boolean(registered).key("error");
  if (error) {
    w.string(*error);
  } else {
    w.null();
  }
  return w.end_object().take();
}

std::vector<std::string> shortcut_calls(const pemo::doubles::SimHost& host, std::size_t from = 0) {
  std::vector<std::string> out;
  const auto calls = host.calls();
  for (std::size_t i = from; i < calls.size(); ++i) {
    if (calls[i].starts_with("register_shortcut") || calls[i].starts_with("unregister_all")) out.push_back(calls[i]);
  }
  return out;
}

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t events_named(const pemo::doubles::SimHost& host, std::string_view name) {
  std::size_t n = 0;
  for (const auto& e : host.events()) n += e.name == name ? 1 : 0;
  return n;
}

}  // namespace

struct Shortcuts : ::testing::Test {
  test::BootedApplication boot{[] {
    test::BootOptions o;
    o.argv = {"pemo", "--autostart"};
    return o;
  }()};
  shell::state::App& app() { return boot.application->app(); }
};

TEST_F(Shortcuts, start_up_registers_the_panel_and_in_place_shortcuts_after_clearing_all) {
  EXPECT_EQ(shortcut_calls(boot.host), (std::vector<std::string>{"unregister_all_shortcuts", "register_shortcut Alt+S",
                                                                 "register_shortcut Alt+E"}));
  EXPECT_EQ(boot.invoke("get_global_shortcut_status", "{}"), platform::PageAnswer(status_json("Alt+S", true, {})));
  EXPECT_EQ(boot.invoke("get_magic_shortcut_status", "{}"), platform::PageAnswer(status_json("Alt+E", true, {})));
}

TEST(ShortcutStartup, a_taken_panel_shortcut_is_tried_once_more_and_its_text_stays_for_the_settings_page) {
  test::BootOptions o;
  o.argv = {"pemo", "--autostart"};
  o.arrange = [](pemo::doubles::SimHost& host) { host.fail("register_shortcut", "BadAccess"); };
  test::BootedApplication boot(std::move(o));
  const auto calls = shortcut_calls(boot.host);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "register_shortcut Alt+S"), 2);
  const std::string taken = "无法注册面板快捷键「Alt+S」（可能已被占用）: BadAccess";
  EXPECT_EQ(boot.invoke("get_global_shortcut_status", "{}"), platform::PageAnswer(status_json("Alt+S", false, taken)));
  EXPECT_EQ(
      boot.invoke("get_magic_shortcut_status", "{}"),
      platform::PageAnswer(status_json("Alt+E", false, "无法注册魔法快捷键「Alt+E」（可能已被占用）: BadAccess")));
}

TEST_F(Shortcuts, a_panel_text_is_stored_trimmed_and_every_malformed_text_has_its_rejection) {
  EXPECT_EQ(boot.invoke("update_global_shortcut", shortcut_arg("  alt + s ")),
            platform::PageAnswer(status_json("alt + s", true, {})));
  EXPECT_EQ(boot.invoke("get_global_shortcut_status", "{}"), platform::PageAnswer(status_json("alt + s", true, {})));
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"Alt+", "无效的面板快捷键格式「Alt+」: Found empty token while parsing hotkey: Alt+"},
      {"S+Alt",
       "无效的面板快捷键格式「S+Alt」: Invalid hotkey format: \"S+Alt\", a hotkey is modifiers followed by one main "
       "key, for example \"Alt+S\""},
      {"Ctrl+Shift",
       "无效的面板快捷键格式「Ctrl+Shift」: Invalid hotkey format: \"Ctrl+Shift\", a hotkey is modifiers followed by "
       "one main key, for example \"Alt+S\""},
      {"", "无效的面板快捷键格式「」: Couldn't recognize \"\" as a valid key for hotkey"},
      {" Alt+Hyper ", "无效的面板快捷键格式「Alt+Hyper」: Couldn't recognize \"HYPER\" as a valid key for hotkey"},
  };
  for (const auto& [text, rejection] : refused) {
    const auto before = boot.host.calls().size();
    EXPECT_EQ(boot.invoke("update_global_shortcut", shortcut_arg(text)), std::unexpected(std::string(rejection)));
    // The previous text is registered again: the panel shortcut keeps working.
    const auto calls = shortcut_calls(boot.host, before);
    EXPECT_EQ(calls.back(), "register_shortcut Alt+E") << text;
    EXPECT_EQ(calls[calls.size() - 2], "register_shortcut alt + s") << text;
    EXPECT_EQ(boot.invoke("get_global_shortcut_status", "{}"), platform::PageAnswer(status_json("alt + s", true, {})));
  }
}

TEST_F(Shortcuts, a_refused_panel_text_equal_to_the_current_one_is_not_registered_twice) {
  boot.host.fail("register_shortcut", "BadAccess");
  const auto before = boot.host.calls().size();
  EXPECT_EQ(boot.invoke("update_global_shortcut", shortcut_arg(" Alt+S ")),
            std::unexpected(std::string("无法注册面板快捷键「Alt+S」（可能已被占用）: BadAccess")));
  EXPECT_EQ(
      shortcut_calls(boot.host, before),
      (std::vector<std::string>{"unregister_all_shortcuts", "register_shortcut Alt+S", "register_shortcut Alt+E"}));
  const auto again = boot.host.calls().size();
  EXPECT_FALSE(boot.invoke("update_global_shortcut", shortcut_arg("Alt+Q")));
  EXPECT_EQ(shortcut_calls(boot.host, again).size(), 6U) << "a different previous text is tried again";
}

TEST_F(Shortcuts, the_same_as_panel_test_comes_before_the_switch_and_the_previous_text_is_registered_again) {
  const std::string same = "魔法快捷键「alt+s」不能与打开面板快捷键相同";
  for (const bool enabled : {true, false}) {
    boot.application->state().user_preferences.lock()->magic_optimize.enabled = enabled;
    const auto before = boot.host.calls().size();
    EXPECT_EQ(boot.invoke("update_magic_shortcut", shortcut_arg(" alt+s ")), std::unexpected(same));
    const auto calls = shortcut_calls(boot.host, before);
    ASSERT_GE(calls.size(), 3U);
    EXPECT_EQ(calls.back(), enabled ? "register_shortcut Alt+E" : "register_shortcut Alt+S");
    EXPECT_EQ(boot.invoke("get_magic_shortcut_status", "{}"), platform::PageAnswer(status_json("Alt+E", enabled, {})))
        << "the previous text is accepted again";
  }
  EXPECT_FALSE(fs::exists(boot.data_dir.path() / "user_preferences.json"));
  EXPECT_EQ(events_named(boot.host, "pemo://user-preferences-updated"), 0U);
}

TEST_F(Shortcuts, a_refused_in_place_text_is_rolled_back_even_when_it_equals_the_previous_one) {
  boot.host.fail("register_shortcut", "BadAccess");
  const auto before = boot.host.calls().size();
  EXPECT_EQ(boot.invoke("update_magic_shortcut", shortcut_arg("Alt+E")),
            std::unexpected(std::string("无法注册魔法快捷键「Alt+E」（可能已被占用）: BadAccess")));
  EXPECT_EQ(shortcut_calls(boot.host, before).size(), 6U);
}

TEST_F(Shortcuts, a_switched_off_in_place_shortcut_is_saved_trimmed_and_reported_unregistered) {
  boot.application->state().user_preferences.lock()->magic_optimize.enabled = false;
  const auto before = boot.host.calls().size();
  const auto expected = platform::PageAnswer(status_json("Ctrl+Q", false, {}));
  EXPECT_EQ(boot.invoke("update_magic_shortcut", shortcut_arg("  Ctrl+Q ")), expected);
  EXPECT_EQ(shortcut_calls(boot.host, before),
            (std::vector<std::string>{"unregister_all_shortcuts", "register_shortcut Alt+S"}));
  EXPECT_EQ(boot.invoke("get_magic_shortcut_status", "{}"), expected);
  EXPECT_NE(file_text(boot.data_dir.path() / "user_preferences.json").find("\"shortcut\": \"Ctrl+Q\""),
            std::string::npos);
  EXPECT_EQ(events_named(boot.host, "pemo://user-preferences-updated"), 1U);
  EXPECT_EQ(boot.application->state().user_preferences.lock()->magic_optimize.shortcut, "Ctrl+Q");
}

TEST_F(Shortcuts, after_a_failed_save_the_new_in_place_shortcut_starts_the_in_place_optimizer) {
  boot.host.fail("app_data_dir", "read-only folder");
  EXPECT_EQ(boot.invoke("update_magic_shortcut", shortcut_arg("Ctrl+Q")),
            platform::PageAnswer(status_json("Ctrl+Q", true, {})));
  EXPECT_EQ(boot.invoke("get_magic_shortcut_status", "{}"), platform::PageAnswer(status_json("Ctrl+Q", true, {})));
  EXPECT_FALSE(fs::exists(boot.data_dir.path() / "user_preferences.json"));
  EXPECT_EQ(events_named(boot.host, "pemo://user-preferences-updated"), 0U);
  using enum shell::ShortcutAction;
  EXPECT_EQ(shell::shortcut_action(app(), "ctrl + q", platform::ShortcutState::pressed), start_magic);
  EXPECT_EQ(shell::shortcut_action(app(), "Alt+E", platform::ShortcutState::pressed), toggle_panel);
}

TEST_F(Shortcuts, an_accepted_in_place_text_with_a_poisoned_record_is_refused_but_stays_registered) {
  boot.application->state().user_preferences.poison_for_test();
  EXPECT_EQ(boot.invoke("update_magic_shortcut", shortcut_arg("Ctrl+Q")),
            std::unexpected(std::string("poisoned lock: another task failed inside")));
  EXPECT_TRUE(boot.host.registered_shortcuts().contains("Ctrl+Q"));
  EXPECT_FALSE(fs::exists(boot.data_dir.path() / "user_preferences.json"));
}

TEST_F(Shortcuts, only_a_press_acts_the_in_place_combination_when_on_and_any_other_toggles_the_panel) {
  using enum shell::ShortcutAction;
  using platform::ShortcutState;
  struct Case {
    std::string_view pressed;
    ShortcutState state;
    bool magic_enabled;
    shell::ShortcutAction action;
  };
  const Case cases[] = {
      {"Alt+S", ShortcutState::released, true, none},         {"Alt+E", ShortcutState::released, true, none},
      {"Alt+S", ShortcutState::pressed, true, toggle_panel},  {"alt + e", ShortcutState::pressed, true, start_magic},
      {"Alt+E", ShortcutState::pressed, false, toggle_panel},
  };
  for (const Case& c : cases) {
    boot.application->state().user_preferences.lock()->magic_optimize.enabled = c.magic_enabled;
    EXPECT_EQ(shell::shortcut_action(app(), c.pressed, c.state), c.action) << c.pressed;
  }
}

TEST_F(Shortcuts, a_press_of_the_panel_shortcut_toggles_the_panel_and_its_release_does_nothing) {
  boot.host.press_shortcut("Alt+S", platform::ShortcutState::pressed);
  boot.host.run_posted();
  EXPECT_TRUE(boot.host.window("optimizer").visible);
  boot.host.press_shortcut("Alt+S", platform::ShortcutState::released);
  boot.host.run_posted();
  EXPECT_TRUE(boot.host.window("optimizer").visible);
  boot.host.press_shortcut("Alt+S", platform::ShortcutState::pressed);
  boot.host.run_posted();
  EXPECT_FALSE(boot.host.window("optimizer").visible);
}

TEST_F(Shortcuts, a_saved_record_registers_its_in_place_shortcut_with_the_panel_text_in_force) {
  ASSERT_TRUE(boot.invoke("update_global_shortcut", shortcut_arg("Ctrl+Shift+P")));
  const auto before = boot.host.calls().size();
  ASSERT_TRUE(boot.invoke("save_user_preferences",
                          R"({"preferences":{"magicOptimize":{"shortcut":"Ctrl+Shift+O","enabled":true}}})"));
  EXPECT_EQ(shortcut_calls(boot.host, before),
            (std::vector<std::string>{"unregister_all_shortcuts", "register_shortcut Ctrl+Shift+P",
                                      "register_shortcut Ctrl+Shift+O"}));
  EXPECT_EQ(boot.invoke("get_magic_shortcut_status", "{}"),
            platform::PageAnswer(status_json("Ctrl+Shift+O", true, {})));
}
