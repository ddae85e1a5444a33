#include <gtest/gtest.h>

#include <memory>

#include "companion/companion_activity_shared.hpp"
#include "companion/pet_transitions.hpp"

namespace pemo::companion::switch_transition_test {

constexpr std::uint64_t kSwitchWallMs = 1'767'225'600'000;

class CompanionSwitchTransition : public ::testing::Test {
 public:
  CompanionSwitchTransition() {
    c.activity_shared = frame;
    c.sensor = std::make_shared<sensing::SensorCell>(sensing::InputSensorState::fresh(clock.monotonic_ns(), clock));
  }
  // The companion as a busy pass leaves it: armed, with strikes and a target, a strike pending.
  void engaged(bool enabled) {
    c.companion_enabled = enabled;
    c.sensing = true;
    c.strike_seen = true;
    c.pending_pulses = 5;
    c.sample_seq = 40;
    c.sample_strikes = 9;
    c.last_sample_at = clock.monotonic_ns();
    c.last_foreground_identity = ForegroundIdentity{true, 321, 7};
    c.perch.current_target =
        sensing::PerchTarget{sensing::InputBox{100.0, 500.0, 480.0, 520.0, 5}, "editor", "input_box", 200.0, 300.0};
    queue_key_strike(*frame, sensing::KeyStrikeEvent{}, 1);
    clock.advance_ms(900);
  }
  std::uint64_t generation() const { return c.probe_epoch->load(); }

  core::ManualClock clock{50 * sensing::kSecond, kSwitchWallMs};
  std::shared_ptr<CompanionActivityShared> frame = std::make_shared<CompanionActivityShared>();
  CompanionController c;
};

TEST_F(CompanionSwitchTransition, switching_to_the_same_value_changes_nothing) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    engaged(on);
    (void)take_pet_frame(*frame);
    const std::uint64_t before = generation();
    set_companion_active(c, on, clock);
    EXPECT_EQ(generation(), before);
    EXPECT_TRUE(c.sensing);
    EXPECT_EQ(c.pending_pulses, 5U);
    EXPECT_TRUE(c.perch.perched());
    const PetFrame f = take_pet_frame(*frame);
    EXPECT_FALSE(f.interrupt_reason || f.sample || f.activity_tick);
  }
}

TEST_F(CompanionSwitchTransition, switching_on_starts_the_sensing_over_without_a_word_to_the_page) {
  engaged(false);
  const std::uint64_t before = generation();
  set_companion_active(c, true, clock);
  EXPECT_TRUE(c.companion_enabled);
  EXPECT_EQ(generation(), before + 1);
  EXPECT_FALSE(c.sensing);
  EXPECT_FALSE(c.strike_seen);
  EXPECT_EQ(c.pending_pulses, 0U);
  EXPECT_EQ(c.sample_strikes, 0U);
  EXPECT_FALSE(c.last_foreground_identity);
  EXPECT_EQ(c.last_sample_at, clock.monotonic_ns());
  EXPECT_FALSE(c.perch.perched());
  EXPECT_EQ(c.sample_seq, 40U);
  const PetFrame f = take_pet_frame(*frame);
  EXPECT_FALSE(f.interrupt_reason);
  EXPECT_FALSE(f.sample);
  EXPECT_TRUE(f.key_strike) << "an earlier strike still goes out";
}

TEST_F(CompanionSwitchTransition, switching_off_interrupts_and_sends_a_last_disabled_sample) {
  engaged(true);
  const std::uint64_t before = generation();
  set_companion_active(c, false, clock);
  EXPECT_FALSE(c.companion_enabled);
  EXPECT_EQ(generation(), before + 1);
  EXPECT_FALSE(c.sensing);
  EXPECT_EQ(c.sample_strikes, 0U);
  EXPECT_EQ(c.sample_seq, 41U);
  EXPECT_EQ(c.last_sample_at, clock.monotonic_ns());

  const PetFrame f = take_pet_frame(*frame);
  EXPECT_EQ(f.interrupt_reason, InterruptReason::disabled);
  ASSERT_TRUE(f.activity_tick);
  EXPECT_EQ(f.activity_tick->sample, sensing::ActivitySample{});
  EXPECT_FALSE(f.key_strike) << "the off sample carries no strike and drops the pending one";
  ASSERT_TRUE(f.sample);
  const companion::CompanionSample& off = f.sample->sample;
  EXPECT_EQ(off.seq, 41U);
  EXPECT_EQ(off.count, 0U);
  EXPECT_EQ(off.elapsed_ms, 0U);
  EXPECT_EQ(off.idle_ms, 0U);
  EXPECT_FALSE(off.perched || off.target_changed || off.enabled);
  EXPECT_EQ(f.sample->observed_at_ms, kSwitchWallMs + 900);
}

}  // namespace pemo::companion::switch_transition_test
