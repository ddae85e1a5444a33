// The in-place optimizer's commands in the running application: their answers, the state the
// pages are sent, the preferences file and the clipboard.
#include <gtest/gtest.h>

#include <filesystem>

#include "magic/magic_cast.hpp"
#include "shell/pet_frame_apply.hpp"
#include "shell/pet_frame_pump.hpp"
#include "support/booted_application.hpp"

namespace pemo::shell {
namespace {

constexpr std::string_view kIdle =
    R"({"phase":"idle","shortcutLabel":"Alt+E","targetApp":null,"matchedRoleTitle":null,"bubbleText":null,"canConfirmConsent":false,"canTriggerCast":false,"canCancel":false,"canUndo":false,"canMuteApp":false})";

test::BootOptions without_loop() {
  test::BootOptions o;
  o.companion_loop = false;  // its samples and expiries are not part of these checks
  return o;
}

struct MagicCommands : ::testing::Test {
  test::BootedApplication boot{without_loop()};

  state::SharedAppState& state() { return boot.application->state(); }
  std::string invoke(const std::string& command, const std::string& args = "{}") {
    auto answer = boot.invoke(command, args);
    return answer ? *answer : "rejected: " + answer.error();
  }
  std::vector<std::string> magic_states() {
    std::vector<std::string> states;
    for (const auto& e : boot.host.events()) {
      if (e.name == "pemo://magic-state") states.push_back(e.payload);
    }
    return states;
  }
  magic::MagicPhase phase() { return state().magic_runtime.lock()->phase_name(); }
  bool cue_played(audio::CueId id) {
    for (const auto& c : boot.cues_played()) {
      if (c.id == id) return true;
    }
    return false;
  }
};

TEST_F(MagicCommands, the_state_answers_the_view_and_rejects_a_poisoned_runtime) {
  EXPECT_EQ(invoke("get_magic_state"), kIdle);
  EXPECT_TRUE(magic_states().empty());
  state().magic_runtime.poison_for_test();
  EXPECT_EQ(invoke("get_magic_state"), "rejected: poisoned lock: another task failed inside");
  EXPECT_EQ(invoke("mute_magic_for_current_app"), "rejected: poisoned lock: another task failed inside");
}

TEST_F(MagicCommands, a_first_press_asks_and_a_refusal_clears_the_question_and_is_saved) {
  EXPECT_EQ(invoke("trigger_magic_optimize_now"), "null");
  EXPECT_EQ(phase(), magic::MagicPhase::awaiting_consent);
  EXPECT_TRUE(cue_played(audio::CueId::magic_suggest));
  ASSERT_EQ(magic_states().size(), 1U);
  EXPECT_NE(magic_states()[0].find(R"("canConfirmConsent":true)"), std::string::npos);

  const std::string refused = invoke("confirm_magic_privacy_consent", R"({"granted":false})");
  EXPECT_NE(refused.find(R"("consentGranted":false)"), std::string::npos) << refused;
  EXPECT_EQ(phase(), magic::MagicPhase::idle);
  EXPECT_EQ(magic_states().back(), kIdle);
  EXPECT_NE(boot.saved_preferences().find(R"("consentGranted": false)"), std::string::npos);

  const std::string granted = invoke("confirm_magic_privacy_consent", R"({"granted":true})");
  EXPECT_NE(granted.find(R"("consentGranted":true)"), std::string::npos) << granted;
  EXPECT_NE(boot.saved_preferences().find(R"("consentGranted": true)"), std::string::npos);
  EXPECT_EQ(invoke("confirm_magic_privacy_consent", R"({"granted":"yes"})").substr(0, 60),
            "rejected: invalid args `granted` for command `confirm_magic_");
}

TEST_F(MagicCommands, a_failed_consent_save_rejects_with_its_text) {
  boot.host.fail("app_data_dir", "no folder");
  EXPECT_EQ(invoke("confirm_magic_privacy_consent", R"({"granted":true})"), "rejected: no folder");
}

TEST_F(MagicCommands, a_press_while_casting_cancels_even_when_disabled) {
  state().user_preferences.lock()->magic_optimize.enabled = false;
  const std::uint64_t generation = magic::MAGIC_CAST_GENERATION.fetch_add(1) + 1;
  state().magic_runtime.lock()->phase = magic::CastingPhase{{"gedit", 7, 42}, "Role", 0, generation};
  EXPECT_EQ(invoke("trigger_magic_optimize_now"), "null");
  EXPECT_EQ(phase(), magic::MagicPhase::idle);
  EXPECT_EQ(magic::MAGIC_CAST_GENERATION.load(), generation + 1);
  EXPECT_EQ(invoke("trigger_magic_optimize_now"), "null");
  EXPECT_EQ(phase(), magic::MagicPhase::idle);
}

TEST_F(MagicCommands, saving_the_optimizer_disabled_idles_it_and_publishes) {
  state().magic_runtime.lock()->phase = magic::AwaitingConsentPhase{std::nullopt, 0};
  ASSERT_TRUE(
      invoke("save_user_preferences", R"({"preferences":{"magicOptimize":{"enabled":false,"shortcut":"option+e"}}})")
          .starts_with(R"({"schemaV)"));
  EXPECT_EQ(phase(), magic::MagicPhase::idle);
  ASSERT_FALSE(magic_states().empty());
  EXPECT_EQ(magic_states().back(), kIdle);
}

TEST_F(MagicCommands, mute_and_undo_with_nothing_to_act_on) {
  state().magic_runtime.lock()->phase = magic::FailedRecoverPhase{"x", 0};
  EXPECT_EQ(invoke("mute_magic_for_current_app"), "null");
  EXPECT_EQ(phase(), magic::MagicPhase::idle);
  EXPECT_TRUE(state().magic_runtime.lock()->muted_until.empty());
  EXPECT_EQ(invoke("mute_magic_for_current_app", R"({"appName":"kate"})"), "null");
  EXPECT_TRUE(state().magic_runtime.lock()->muted_until.contains("kate"));
  EXPECT_EQ(invoke("undo_last_magic_optimization"), "false");
}

TEST_F(MagicCommands, copying_a_prompt_keeps_its_spaces_and_rejects_blank_text) {
  EXPECT_EQ(invoke("copy_prompt_to_clipboard", R"({"text":" \n "})"), "rejected: 复制内容为空");
  EXPECT_FALSE(cue_played(audio::CueId::prompt_copied));
  EXPECT_EQ(invoke("copy_prompt_to_clipboard", R"({"text":"  a prompt "})"), "null");
  EXPECT_EQ(boot.host.read_clipboard().value_or(""), "  a prompt ");
  EXPECT_TRUE(cue_played(audio::CueId::prompt_copied));
  boot.host.fail("write_clipboard", "no owner");
  EXPECT_EQ(invoke("copy_prompt_to_clipboard", R"({"text":"x"})"), "rejected: 写入剪贴板失败: no owner");
}

TEST_F(MagicCommands, a_tap_on_the_bubble_reaches_the_optimizer) {
  state::App& app = boot.application->app();
  const auto shared = companion_activity_shared(app);
  const auto tap = [&](magic::MagicPhaseState before) {
    state().magic_runtime.lock()->phase = std::move(before);
    companion::queue_magic_bubble_tap(*shared);
    apply_pet_frame(app, *shared);
    return phase();
  };
  EXPECT_EQ(tap(magic::FailedRecoverPhase{"x", 0}), magic::MagicPhase::failed_recover);
  EXPECT_EQ(tap(magic::SuggestReadyPhase{{"gedit", 7, 42}, 0, 1}), magic::MagicPhase::awaiting_consent);
}

TEST_F(MagicCommands, a_cast_refuses_a_terminal_and_a_box_it_cannot_read) {
  state().user_preferences.lock()->magic_optimize.consent_granted = true;
  struct Case {
    std::uint32_t pid;
    const char* image;
    const char* bubble;
  };
  const Case cases[] = {
      {4242, "/usr/bin/xterm", "✦ 为保护安全，终端与密码框内不执行魔法替换哦"},
      {4243, "/usr/bin/gedit", "✦ 请先将光标放在包含文字的输入框内再按快捷键施法"},
  };
  for (const auto& c : cases) {
    boot.desktop.set_process_image(c.pid, c.image);
    boot.desktop.bring_to_front(boot.desktop.open({c.pid, c.image}));
    EXPECT_EQ(invoke("trigger_magic_optimize_now"), "null");
    boot.runtime->wait_idle();
    const auto r = *state().magic_runtime.lock();
    const auto* failed = std::get_if<magic::FailedRecoverPhase>(&r.phase);
    ASSERT_NE(failed, nullptr) << c.image;
    EXPECT_EQ(failed->message, c.bubble);
    EXPECT_FALSE(r.undo);
  }
}

TEST_F(MagicCommands, a_cast_from_the_programs_own_window_gives_the_focus_back_first) {
  state().user_preferences.lock()->magic_optimize.consent_granted = true;
  const auto editor = boot.desktop.open({4242, "editor"});
  *state().last_external_foreground.lock() = sensing::ExternalForeground{4242, editor};
  *state().focus_return_pid.lock() = 4242;
  boot.desktop.bring_to_front(boot.desktop.open({boot.desktop.own_pid(), "pemo"}));
  EXPECT_EQ(invoke("trigger_magic_optimize_now"), "null");
  boot.runtime->wait_idle();
  EXPECT_EQ(boot.desktop.activations(), std::vector{editor});
  EXPECT_EQ(boot.desktop.front(), editor);
}

}  // namespace
}  // namespace pemo::shell
