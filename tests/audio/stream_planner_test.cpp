#include "audio/stream_planner.hpp"

#include <gtest/gtest.h>

namespace pemo::audio {
namespace {

constexpr Instant kStreamStart = ms(5'000);

struct Stream {
  StreamPlannerState state;
  AudioRuntimeSettings settings;
  std::uint64_t sequence = 0;
  Stream() { settings.stream_sound_enabled = true; }
  VoicePlan tick(std::uint16_t chars, Instant at, bool force = false) {
    return plan_stream_voice(state, {chars, force, ++sequence}, settings, at);
  }
};

TEST(StreamPlanner, large_chunks_rotate_the_accents_and_keep_45_ms_apart) {
  Stream s;
  const VoicePlan first = s.tick(50, kStreamStart);
  ASSERT_FALSE(first.silent());
  EXPECT_EQ(first.primary->instrument, Instrument::stream);
  EXPECT_EQ(first.primary->index, 0U);
  EXPECT_FLOAT_EQ(first.primary->gain, 0.92F);
  EXPECT_NEAR(first.primary->rate, 1.0F, 0.0093F);  // within 16 cents
  EXPECT_TRUE(s.tick(50, kStreamStart + ms(30)).silent());
  EXPECT_EQ(s.tick(60, kStreamStart + ms(45)).primary->index, 1U);
  EXPECT_FLOAT_EQ(s.state.chars_per_second, 14.0F) << "large chunks leave the rate alone";
}

TEST(StreamPlanner, gates_need_characters_the_switches_and_an_audible_volume) {
  Stream s;
  EXPECT_TRUE(s.tick(0, kStreamStart).silent());
  s.settings.stream_sound_enabled = false;
  EXPECT_TRUE(s.tick(50, kStreamStart).silent());
  s.settings.stream_sound_enabled = true;
  s.settings.interaction_volume = 0.001F;
  EXPECT_TRUE(s.tick(50, kStreamStart).silent());
  s.settings.interaction_volume = 0.5F;
  s.settings.enabled = false;
  EXPECT_TRUE(s.tick(50, kStreamStart).silent());
}

TEST(StreamPlanner, single_characters_sound_from_the_third_and_then_keep_their_gap) {
  Stream s;
  EXPECT_TRUE(s.tick(1, kStreamStart).silent());
  EXPECT_TRUE(s.tick(1, kStreamStart + ms(10)).silent());
  const VoicePlan third = s.tick(1, kStreamStart + ms(20));
  ASSERT_FALSE(third.silent());
  EXPECT_EQ(third.primary->instrument, Instrument::pebble);
  for (int i = 1; i <= 3; ++i) (void)s.tick(1, kStreamStart + ms(20 + i));
  EXPECT_TRUE(s.tick(1, kStreamStart + ms(20 + 52)).silent()) << "closer than 58 - 5.5 ms";
  EXPECT_FALSE(s.tick(3, kStreamStart + ms(20 + 64)).silent()) << "farther than 58 + 5.5 ms";
}

TEST(StreamPlanner, forced_ticks_skip_the_count_and_accent_every_165_ms) {
  Stream s;
  const VoicePlan accent = s.tick(1, kStreamStart, true);
  ASSERT_FALSE(accent.silent());
  EXPECT_EQ(accent.primary->instrument, Instrument::stream);
  EXPECT_FLOAT_EQ(accent.primary->gain, 0.98F);
  const VoicePlan click = s.tick(1, kStreamStart + ms(100), true);
  ASSERT_FALSE(click.silent());
  EXPECT_EQ(click.primary->instrument, Instrument::pebble);
  EXPECT_EQ(s.tick(1, kStreamStart + ms(170), true).primary->instrument, Instrument::stream);
}

TEST(StreamPlanner, a_slow_stream_ticks_every_character_82_ms_apart_at_the_closest) {
  Stream s;
  s.state.chars_per_second = 5.0F;
  s.state.window_start = kStreamStart;
  ASSERT_FALSE(s.tick(1, kStreamStart).silent());
  EXPECT_TRUE(s.tick(1, kStreamStart + ms(76)).silent());
  EXPECT_FALSE(s.tick(1, kStreamStart + ms(88)).silent());
}

TEST(StreamPlanner, clicks_avoid_the_last_two_and_reset_clears_the_window) {
  Stream s;
  s.state.chars_per_second = 5.0F;
  Instant t = kStreamStart;
  std::vector<std::uint64_t> clicks;
  for (int i = 0; i < 40; ++i) {
    const VoicePlan plan = s.tick(1, t += ms(100));
    if (!plan.silent() && plan.primary->instrument == Instrument::pebble) clicks.push_back(plan.primary->index);
  }
  for (std::size_t i = 2; i < clicks.size(); ++i) {
    EXPECT_NE(clicks[i], clicks[i - 1]);
    EXPECT_NE(clicks[i], clicks[i - 2]);
  }
  s.state.accent_rotation = 3;
  reset_stream_planner(s.state);
  EXPECT_FALSE(s.state.window_start);
  EXPECT_EQ(s.state.accent_rotation, 0);
  EXPECT_FLOAT_EQ(s.state.chars_per_second, 14.0F);
  EXPECT_TRUE(s.state.last_click) << "the click memory stays";
}

}  // namespace
}  // namespace pemo::audio
