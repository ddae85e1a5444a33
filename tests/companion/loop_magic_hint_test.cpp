#include "companion/loop_magic_hint.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace pemo;
using companion::MagicAnswer;

namespace {

constexpr companion::Instant kSec = 1'000'000'000ULL;

companion::FocusTarget focused_box(std::string text) {
  companion::FocusTarget t;
  t.pid = 4242;
  t.window = 0x1'0000'0077ULL;
  t.input.text = std::move(text);
  t.input.input_found = true;
  t.app_name = "gedit";
  return t;
}

struct RuntimeHintFixture : ::testing::Test {
  core::Guarded<magic::MagicRuntime> runtime;
  prefs::MagicOptimizeSettings settings;
  std::vector<prefs::MagicStat> counted;
  companion::RuntimeMagicHint hint{runtime, [this] { return settings; },
                                   [this](prefs::MagicStat s) { counted.push_back(s); }};

  std::optional<companion::MagicOutcome> evaluate(const companion::FocusTarget* target, companion::Instant now) {
    return hint.evaluate_magic_suggestion({target, 60'000, true, false, true, now});
  }
};

}  // namespace

TEST(LoopMagicHint, probed_box_as_the_optimizer_sees_it) {
  auto box = focused_box("hello");
  box.terminal = true;
  box.input.secure_input = true;
  const auto t = companion::foreground_target_of(&box);
  EXPECT_EQ(t.app, "gedit");
  EXPECT_EQ(t.text, "hello");
  EXPECT_EQ(t.pid, 4242U);
  EXPECT_EQ(t.window_id, 0x77U);
  EXPECT_TRUE(t.input_found && t.terminal && t.secure_input);
  const auto empty = companion::foreground_target_of(nullptr);
  EXPECT_FALSE(empty.pid || empty.window_id || empty.text || empty.input_found);
  companion::FocusTarget unknown;  // pid 0 and window 0 are none
  EXPECT_FALSE(companion::foreground_target_of(&unknown).pid || companion::foreground_target_of(&unknown).window_id);
}

TEST_F(RuntimeHintFixture, offer_after_a_pause_counts_an_exposure_and_keeps_the_perch) {
  const auto empty = focused_box("");
  const auto typed = focused_box("Write me a haiku about autumn");
  EXPECT_EQ(evaluate(&empty, 0)->answer, MagicAnswer::nothing);
  EXPECT_EQ(evaluate(&typed, 1 * kSec)->answer, MagicAnswer::nothing);
  const auto offered = evaluate(&typed, 11 * kSec);
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->answer, MagicAnswer::hint_offered);
  EXPECT_TRUE(offered->new_exposure && offered->phase_active);
  EXPECT_EQ(offered->view->bubble_text, "✦ Optimize prompt? Press Alt+E");
  EXPECT_EQ(hint.phase(), magic::MagicPhase::suggest_ready);

  const auto typed_again = hint.dismiss_magic_suggestion(12 * kSec, "alt+e", true);
  EXPECT_EQ(typed_again->answer, MagicAnswer::view);
  EXPECT_FALSE(typed_again->phase_active);
  hint.count_exposure();
  hint.count_auto_mute();
  EXPECT_EQ(counted, (std::vector{prefs::MagicStat::exposures, prefs::MagicStat::auto_muted}));
}

TEST_F(RuntimeHintFixture, nothing_offered_while_disabled_or_in_a_terminal) {
  settings.enabled = false;
  auto typed = focused_box("Write me a haiku about autumn");
  for (const companion::Instant at : {companion::Instant{0}, 1 * kSec, 60 * kSec})
    EXPECT_EQ(evaluate(&typed, at)->answer, MagicAnswer::nothing);
  settings.enabled = true;
  typed.terminal = true;
  for (companion::Instant at : {61 * kSec, 62 * kSec, 120 * kSec})
    EXPECT_EQ(evaluate(&typed, at)->answer, MagicAnswer::nothing);
}

TEST_F(RuntimeHintFixture, unreadable_record_answers_none) {
  runtime.poison_for_test();
  const auto typed = focused_box("Write me a haiku about autumn");
  EXPECT_FALSE(hint.phase());
  EXPECT_FALSE(evaluate(&typed, 0));
  EXPECT_FALSE(hint.dismiss_magic_suggestion(0, "alt+e", true));
}
