// Every command of the table through the booted program on the simulated desktop: each one has a
// body (none answers that it is not available), and the commands no page of ours calls do what
// they are for: the focus given back after a pat, the click's preparation, the onboarding state,
// the release channel, the self-copy mark, the activity pulses and the tone preview.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "audio/audio_engine.hpp"
#include "ipc/command_table.hpp"
#include "ipc/dispatcher.hpp"
#include "support/booted_application.hpp"

namespace pemo::shell {
namespace {

test::BootOptions quiet_boot() {
  test::BootOptions options;
  options.argv = {"pemo", "--autostart"};  // no first-run panel
  options.companion_loop = false;          // the tests set the controller's flags themselves
  return options;
}

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A small valid argument for each command, by name.
const std::map<std::string, std::string, std::less<>>& small_arguments() {
  static const std::map<std::string, std::string, std::less<>> args{
      {"toggle_optimizer_window", R"({"forceOpen":true})"},
      {"toggle_optimizer_window_from_pet", "{}"},
      {"dismiss_optimizer_and_restore_focus", "{}"},
      {"fit_optimizer_height", R"({"height":300})"},
      {"resize_optimizer_from_grip", R"({"x":900,"y":400,"width":400,"finished":true})"},
      {"set_pinned_state", R"({"pinned":false})"},
      {"popup_pet_quick_menu", "{}"},
      {"trigger_pet_pat_interaction", R"({"zone":"head"})"},
      {"begin_pet_drag", "{}"},
      {"notify_user_dragged_pet", "{}"},
      {"set_pet_click_through", R"({"ignore":false})"},
      {"update_alpha_mask", R"({"rows":[0,1]})"},
      {"restore_focus_after_pet_pat", "{}"},
      {"prepare_pet_click_interaction", "{}"},
      {"get_user_preferences", "{}"},
      {"save_user_preferences", R"({"preferences":{"schemaVersion":2}})"},
      {"get_onboarding_state", "{}"},
      {"set_onboarding_status", R"({"status":"skipped"})"},
      {"get_app_update_config", "{}"},
      {"set_release_channel", R"({"channel":"stable"})"},
      {"open_external_update_url", R"({"url":"https://example.com/releases"})"},
      {"check_app_update", R"({"silent":true})"},
      {"download_and_install_update",
       R"({"update":{"version":"2.2.0","currentVersion":"2.1.7","notes":"","pubDate":null,)"
       R"("downloadUrl":"https://127.0.0.1:9/pemo.setup.run","fallbackUrls":[],"signature":"x","mandatory":false,)"
       R"("minSupportedVersion":null,"isRollback":false,"channel":"stable",)"
       R"("endpointUsed":"https://127.0.0.1:9/latest-stable.json","fallbackBrowserUrl":"https://127.0.0.1:9/"}})"},
      {"get_global_shortcut_status", "{}"},
      {"update_global_shortcut", R"({"shortcut":"Alt+S"})"},
      {"get_magic_shortcut_status", "{}"},
      {"update_magic_shortcut", R"({"shortcut":"Alt+E"})"},
      {"set_app_locale", R"({"locale":"en"})"},
      {"get_perch_settings", "{}"},
      {"set_auto_perch_enabled", R"({"enabled":true})"},
      {"request_accessibility_permission", "{}"},
      {"get_companion_enabled", "{}"},
      {"set_companion_enabled", R"({"enabled":true})"},
      {"read_companion_config", "{}"},
      {"read_companion_snapshot", "{}"},
      {"save_companion_overlay", R"({"json":"{}"})"},
      {"reset_companion_overlay", "{}"},
      {"import_companion_pack", R"({"filename":"tea","content":"{}"})"},
      {"delete_companion_pack", R"({"filename":"tea"})"},
      {"companion_config_path", "{}"},
      {"companion_config_stamp", "{}"},
      {"trigger_agent_status_demo", "{}"},
      {"get_magic_state", "{}"},
      {"trigger_magic_optimize_now", "{}"},
      {"confirm_magic_privacy_consent", R"({"granted":true})"},
      {"mute_magic_for_current_app", R"({"appName":"editor"})"},
      {"undo_last_magic_optimization", "{}"},
      {"mark_self_clipboard_copy", "{}"},
      {"copy_prompt_to_clipboard", R"({"text":"a prompt"})"},
      {"record_activity_pulse", R"({"count":1})"},
      {"get_activity_snapshot", "{}"},
      {"play_interaction_sfx", R"({"cue":"pat"})"},
      {"preview_typing_tone_mode", R"({"mode":"pebble"})"},
      {"stream_optimize_prompt", test::optimize_request_args("http://127.0.0.1:9")},
      {"test_llm_connection", R"({"req":["http://127.0.0.1:9","k","m"]})"},
  };
  return args;
}

TEST(EveryCommand, each_one_of_the_table_has_a_body_in_the_booted_program) {
  test::BootedApplication boot(quiet_boot());
  const auto& args = small_arguments();
  for (const auto& spec : ipc::command_table()) {
    const auto arg = args.find(spec.name);
    ASSERT_NE(arg, args.end()) << spec.name << " has no argument here";
    const auto answer = boot.invoke(std::string(spec.name), arg->second);
    const std::string text = answer ? *answer : answer.error();
    EXPECT_NE(text, ipc::kNotAvailable) << spec.name;
    EXPECT_NE(text, "Command " + std::string(spec.name) + " not found") << spec.name;
  }
  EXPECT_EQ(args.size(), ipc::command_table().size()) << "a command here that the table does not hold";
}

struct Commands : ::testing::Test {
  platform::PageAnswer invoke(const std::string& command, const std::string& args = "{}") {
    return boot.invoke(command, args);
  }
  state::SharedAppState& state() { return boot.application->state(); }

  test::BootedApplication boot{quiet_boot()};
};

TEST_F(Commands, a_pat_gives_the_focus_back_to_the_application_the_click_came_from_unless_the_panel_is_open) {
  const auto editor = boot.desktop.open({4242, "editor"});
  boot.desktop.bring_to_front(editor);
  // The click's preparation remembers where the focus goes back to, without touching the focus.
  ASSERT_EQ(invoke("prepare_pet_click_interaction"), "null");
  EXPECT_EQ(*state().focus_return_pid.lock(), 4242U);
  EXPECT_EQ(boot.desktop.front(), editor);

  state().pet_focused.store(true);
  boot.desktop.bring_to_front(std::nullopt);  // the pat took the focus
  ASSERT_EQ(invoke("restore_focus_after_pet_pat"), "null");
  EXPECT_EQ(boot.desktop.front(), editor);
  EXPECT_FALSE(state().pet_focused.load());

  // With the panel open the focus stays where it went.
  ASSERT_TRUE(invoke("toggle_optimizer_window", R"({"forceOpen":true})"));
  state().pet_focused.store(true);
  boot.desktop.bring_to_front(std::nullopt);
  ASSERT_EQ(invoke("restore_focus_after_pet_pat"), "null");
  EXPECT_EQ(boot.desktop.front(), std::nullopt);
  EXPECT_TRUE(state().pet_focused.load());
}

TEST_F(Commands, the_onboarding_status_is_stored_with_its_version_and_time_and_a_wrong_one_is_refused) {
  EXPECT_EQ(invoke("get_onboarding_state"), R"({"status":"pending","completedVersion":null,"updatedAtMs":0})");
  const auto wall = boot.clock.wall_ms();
  const std::string done =
      R"({"status":"completed","completedVersion":"2.1.7","updatedAtMs":)" + std::to_string(wall) + "}";
  EXPECT_EQ(invoke("set_onboarding_status", R"({"status":" completed\n"})"), done);
  EXPECT_EQ(invoke("get_onboarding_state"), done);
  EXPECT_NE(file_text(boot.data_dir.path() / "user_preferences.json").find(R"("status": "completed")"),
            std::string::npos);
  EXPECT_EQ(invoke("set_onboarding_status", R"({"status":"pending"})"),
            R"({"status":"pending","completedVersion":null,"updatedAtMs":)" + std::to_string(wall) + "}");

  EXPECT_EQ(invoke("set_onboarding_status", R"({"status":"Skipped"})").error(), "无效的引导状态: Skipped");
  EXPECT_NE(file_text(boot.data_dir.path() / "user_preferences.json").find(R"("status": "pending")"),
            std::string::npos);
}

TEST_F(Commands, the_release_channel_is_read_loosely_saved_and_answered_with_the_update_settings) {
  const auto answer = invoke("set_release_channel", R"({"channel":" BETA "})");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_NE(answer->find(R"("channel":"beta")"), std::string::npos) << *answer;
  EXPECT_NE(answer->find("latest-beta"), std::string::npos) << "the endpoints follow the channel: " << *answer;
  EXPECT_NE(invoke("get_app_update_config")->find(R"("channel":"beta")"), std::string::npos);
  EXPECT_NE(file_text(boot.data_dir.path() / "user_preferences.json").find(R"("releaseChannel": "beta")"),
            std::string::npos);
  EXPECT_EQ(invoke("set_release_channel", R"({"channel":"nightly"})").error(), "无效的更新通道: nightly");
  EXPECT_NE(invoke("get_app_update_config")->find(R"("channel":"beta")"), std::string::npos);
}

TEST_F(Commands, pulses_add_up_to_twelve_while_the_companion_senses_and_count_nothing_while_it_does_not) {
  const auto pending = [&] { return state().companion_controller.lock()->pending_pulses; };
  ASSERT_TRUE(invoke("record_activity_pulse", R"({"count":3})"));
  EXPECT_EQ(pending(), 0U) << "not sensing";
  state().companion_controller.lock()->sensing = true;
  ASSERT_TRUE(invoke("record_activity_pulse", "{}"));
  EXPECT_EQ(pending(), 1U);
  ASSERT_TRUE(invoke("record_activity_pulse", R"({"count":4})"));
  EXPECT_EQ(pending(), 5U);
  ASSERT_TRUE(invoke("record_activity_pulse", R"({"count":4294967295})"));
  EXPECT_EQ(pending(), 12U);
}

TEST_F(Commands, the_programs_own_copy_is_marked_so_the_next_clipboard_change_is_no_copy_of_the_users) {
  auto sensor = state().companion_controller.lock()->sensor;
  const auto copied_after_change = [&](sensing::InputSensorState s) {
    const auto now = boot.clock.monotonic_ns();
    (void)s.tick_activity(1, now, 0.008F);
    return s.tick_activity(2, now + 8'000'000, 0.008F).clipboard_just_copied;
  };
  ASSERT_TRUE(copied_after_change(*sensor->lock())) << "without the mark a change is the user's copy";
  ASSERT_EQ(invoke("mark_self_clipboard_copy"), "null");
  EXPECT_TRUE(copied_after_change(*sensor->lock())) << "not sensing: nothing is marked";
  state().companion_controller.lock()->sensing = true;
  ASSERT_EQ(invoke("mark_self_clipboard_copy"), "null");
  EXPECT_FALSE(copied_after_change(*sensor->lock()));
}

TEST_F(Commands, a_tone_preview_sends_its_steps_at_once_and_an_unknown_mode_sends_nothing) {
  const auto before = boot.audio_commands().size();
  ASSERT_EQ(invoke("preview_typing_tone_mode", R"({"mode":" music_box ","pianoPiece":"turkish_march"})"), "null");
  ASSERT_EQ(invoke("preview_typing_tone_mode", R"({"mode":"pebble","pianoPiece":"no_such_piece"})"), "null");
  ASSERT_EQ(invoke("preview_typing_tone_mode", R"({"mode":"harp"})"), "null");
  const auto steps = [](audio::TypingToneMode mode, std::optional<audio::PianoPieceId> piece) {
    return audio::AudioCommand{audio::play_timed_cues(audio::tone_preview_steps(mode, piece))};
  };
  const auto sent = boot.audio_commands();
  EXPECT_EQ(std::vector<audio::AudioCommand>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
            (std::vector<audio::AudioCommand>{
                steps(audio::TypingToneMode::music_box, audio::PianoPieceId::turkish_march),
                steps(audio::TypingToneMode::pebble, std::nullopt),
            }));
}

}  // namespace
}  // namespace pemo::shell
