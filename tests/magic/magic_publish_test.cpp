#include "magic/magic_publish.hpp"

#include <gtest/gtest.h>

#include "fake_magic_services.hpp"

using namespace pemo::magic;
using namespace pemo::magic::test;

namespace {

struct Publishing : ::testing::Test {
  FakeMagicServices services;
};

TEST_F(Publishing, busy_phases_hold_the_perch_and_idle_lets_it_go) {
  services.set_phase(SuggestReadyPhase{{"gedit", 7, 42}, 0, 1});
  publish_magic_state(services);
  services.set_phase(IdlePhase{});
  publish_magic_state(services);

  ASSERT_EQ(services.perch_holds.size(), 2U);
  EXPECT_EQ(services.perch_holds[0], std::make_pair(true, services.clock));
  EXPECT_FALSE(services.perch_holds[1].first);
  ASSERT_EQ(services.emitted.size(), 2U);
  EXPECT_EQ(services.emitted[0].phase, MagicPhase::suggest_ready);
  EXPECT_EQ(services.emitted[0].target_app, "gedit");
  EXPECT_EQ(services.emitted[1].phase, MagicPhase::idle);
}

TEST_F(Publishing, the_view_uses_the_stored_shortcut_and_the_language) {
  services.preferences.write_or_skip([](auto& p) { p.magic_optimize.shortcut = "ctrl + shift+ k"; });
  services.english_ui = false;
  services.set_phase(SuggestReadyPhase{{"gedit", 7, 42}, 0, 1});
  publish_magic_state(services);
  ASSERT_EQ(services.emitted.size(), 1U);
  EXPECT_EQ(services.emitted[0].shortcut_label, "Ctrl+Shift+K");
  EXPECT_EQ(services.emitted[0].bubble_text, "✦ 需要帮你施法优化提示词吗？按 Ctrl+Shift+K");
}

TEST_F(Publishing, a_poisoned_preferences_lock_still_publishes_with_the_default_label) {
  services.preferences.poison_for_test();
  services.set_phase(CastingPhase{{"gedit", 7, 42}, "Prompt Archi", 0, 1});
  publish_magic_state(services);
  ASSERT_EQ(services.emitted.size(), 1U);
  EXPECT_EQ(services.emitted[0].bubble_text, "✦ Casting [Prompt Archi] magic… (Alt+E to cancel)");
  EXPECT_TRUE(services.emitted[0].can_cancel);
}

TEST_F(Publishing, the_state_command_reads_without_emitting_and_rejects_a_poisoned_runtime) {
  services.set_phase(AwaitingConsentPhase{std::nullopt, 0});
  auto view = current_magic_state(services);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->phase, MagicPhase::awaiting_consent);
  EXPECT_FALSE(view->target_app);
  EXPECT_TRUE(services.emitted.empty());
  EXPECT_TRUE(services.perch_holds.empty());

  services.runtime.poison_for_test();
  EXPECT_EQ(current_magic_state(services).error(), "poisoned lock: another task failed inside");
}

TEST_F(Publishing, a_failure_shows_its_message_for_five_seconds) {
  fail_magic_cast(services, "✦ Something");
  const auto r = services.snapshot();
  const auto* failed = std::get_if<FailedRecoverPhase>(&r.phase);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->message, "✦ Something");
  EXPECT_EQ(failed->deadline, services.clock + 5 * kFakeSecond);
  ASSERT_EQ(services.emitted.size(), 1U);
  EXPECT_EQ(services.emitted[0].bubble_text, "✦ Something");
}

}  // namespace
