#include "audio/typing_planner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "audio_test_support.hpp"

namespace pemo::audio {
namespace {

using testing::ScriptedScore;

constexpr Instant kTypingStart = ms(10'000);

struct Planner {
  TypingPlannerState state;
  ScriptedScore* score = nullptr;
  AudioRuntimeSettings settings;
  std::uint64_t sequence = 0;

  explicit Planner(TypingToneMode mode = TypingToneMode::pebble) {
    auto owned = std::make_unique<ScriptedScore>();
    score = owned.get();
    state.sequencer = std::move(owned);
    settings.typing_tone_mode = mode;
  }
  VoicePlan key(Instant at, bool perched = false) {
    return plan_typing_voices(state, {perched, ++sequence, false}, settings, true, at);
  }
};

ScoreNote note_of(std::vector<std::uint8_t> notes, bool chord = false) {
  ScoreNote n{std::move(notes), {}, chord, 200};
  for (std::size_t i = 0; i < n.notes.size(); ++i) n.gains.push_back(i == 0 ? 1.0F : 0.54F);
  return n;
}

TEST(TypingPlanner, gates_close_for_switches_volume_companion_and_keys_within_8_ms) {
  Planner p;
  AudioRuntimeSettings off = p.settings;
  off.enabled = false;
  EXPECT_TRUE(plan_typing_voices(p.state, {}, off, true, kTypingStart).silent());
  off = p.settings;
  off.typing_sound_enabled = false;
  EXPECT_TRUE(plan_typing_voices(p.state, {}, off, true, kTypingStart).silent());
  off = p.settings;
  off.typing_volume = 0.001F;
  EXPECT_TRUE(plan_typing_voices(p.state, {}, off, true, kTypingStart).silent());
  EXPECT_TRUE(plan_typing_voices(p.state, {false, 1, false}, p.settings, false, kTypingStart).silent());
  EXPECT_FALSE(plan_typing_voices(p.state, {false, 1, true}, p.settings, false, kTypingStart).silent());  // local key
  for (const auto mode :
       {TypingToneMode::pebble, TypingToneMode::piano, TypingToneMode::music_box, TypingToneMode::chord_flow}) {
    Planner q(mode);
    for (int i = 0; i < 3; ++i) q.score->notes.push_back(note_of({60}));
    ASSERT_FALSE(q.key(kTypingStart).silent());
    EXPECT_TRUE(q.key(kTypingStart + ms(5)).silent()) << int(mode);
    EXPECT_FALSE(q.key(kTypingStart + ms(8)).silent()) << int(mode);
  }
}

TEST(TypingPlanner, a_key_within_24_ms_is_not_counted_but_still_sounds) {
  Planner p;
  ASSERT_FALSE(p.key(kTypingStart).silent());
  ASSERT_FALSE(p.key(kTypingStart + ms(100)).silent());
  const float rate = p.state.key_rate;
  const auto last_key = p.state.last_key_at;
  EXPECT_FALSE(p.key(kTypingStart + ms(120)).silent());
  EXPECT_EQ(p.state.key_rate, rate);
  EXPECT_EQ(p.state.last_key_at, last_key);
}

TEST(TypingPlanner, steady_fast_keys_build_a_streak_and_pebble_thins_them) {
  Planner p;
  Instant t = kTypingStart;
  ASSERT_FALSE(p.key(t).silent());
  for (int expected = 1; expected <= 3; ++expected) {
    t += ms(60);
    const VoicePlan plan = p.key(t);
    EXPECT_EQ(p.state.streak, expected);
    EXPECT_EQ(plan.silent(), expected == 3) << "the third steady key is within 78 ms of the last voice";
  }
  t += ms(60);  // 120 ms after the last voice: sounds, thin
  const VoicePlan thin = p.key(t);
  ASSERT_FALSE(thin.silent());
  EXPECT_EQ(thin.primary->instrument, Instrument::pebble);
  const float calm = 1.0F - 0.16F * std::clamp((p.state.key_rate - 65.0F) / 360.0F, 0.0F, 1.0F);
  EXPECT_LE(thin.primary->gain, std::max(0.25F, 1.09F * 0.47F * calm) + 1e-4F);
  EXPECT_NEAR(thin.primary->rate, 0.962F, 0.0341F);
}

TEST(TypingPlanner, intervals_outside_the_streak_window_reset_it_and_pauses_pull_the_rate_back) {
  Planner p;
  Instant t = kTypingStart;
  (void)p.key(t);
  (void)p.key(t += ms(60));
  ASSERT_EQ(p.state.streak, 1);
  (void)p.key(t += ms(26));
  EXPECT_EQ(p.state.streak, 0);
  (void)p.key(t += ms(60));
  const float before = p.state.key_rate;
  (void)p.key(t += ms(150));
  EXPECT_EQ(p.state.streak, 0);
  EXPECT_FLOAT_EQ(p.state.key_rate, 0.7F * before + 0.3F * 400.0F);

  Planner q;
  (void)q.key(kTypingStart);
  q.state.accent_counter = 4;
  ASSERT_FLOAT_EQ(q.state.key_rate, 80.0F);
  (void)q.key(kTypingStart + ms(2000));
  EXPECT_FLOAT_EQ(q.state.key_rate, 77.25F);
  EXPECT_EQ(q.state.accent_counter, 1);
}

TEST(TypingPlanner, a_pebble_key_after_a_quiet_spell_is_an_alternating_accent) {
  Planner p;
  Instant t = kTypingStart;
  std::optional<std::uint64_t> last_accent;
  int accents = 0;
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 2; ++i) (void)p.key(t += ms(200));
    const VoicePlan plan = p.key(t += ms(300));  // counter reaches 3 with 300 ms of quiet
    ASSERT_EQ(plan.primary->instrument, Instrument::pebble_accent) << round;
    if (last_accent) {
      EXPECT_NE(plan.primary->index, *last_accent);
    }
    last_accent = plan.primary->index;
    ++accents;
  }
  EXPECT_EQ(accents, 4);
}

TEST(TypingPlanner, a_click_never_repeats_and_chord_flow_shares_the_memory) {
  Planner p;
  Instant t = kTypingStart;
  std::optional<std::uint64_t> previous;
  for (int i = 0; i < 200; ++i) {
    const VoicePlan plan = p.key(t += ms(130));
    if (plan.primary->instrument != Instrument::pebble) continue;
    if (previous) {
      EXPECT_NE(plan.primary->index, *previous);
    }
    previous = plan.primary->index;
  }
  p.settings.typing_tone_mode = TypingToneMode::chord_flow;
  const VoicePlan chord = p.key(t += ms(130));
  ASSERT_TRUE(chord.secondary);
  EXPECT_NE(chord.secondary->index, *previous);
}

TEST(TypingPlanner, piano_chords_depend_on_the_time_since_the_last_voice) {
  Planner p(TypingToneMode::piano);
  p.score->notes = {note_of({72, 48, 55}, true), note_of({74}), note_of({76, 52}, true), note_of({77, 53, 60}, true)};
  const VoicePlan full = p.key(kTypingStart);  // no voice before counts as 250 ms
  ASSERT_TRUE(full.secondary && full.tertiary);
  EXPECT_EQ(full.primary->index, 72U - 36);
  EXPECT_EQ(full.secondary->index, 48U - 36);
  EXPECT_EQ(full.tertiary->index, 55U - 36);
  EXPECT_FALSE(p.key(kTypingStart + ms(50)).secondary);
  const VoicePlan light = p.key(kTypingStart + ms(150));  // 100 ms after a voice, 150 ms after the chord
  ASSERT_TRUE(light.secondary);
  EXPECT_FALSE(light.tertiary);
  const float calm = 1.0F - 0.16F * std::clamp((p.state.key_rate - 65.0F) / 360.0F, 0.0F, 1.0F);
  EXPECT_FLOAT_EQ(light.secondary->gain, std::clamp(0.54F * calm * 0.78F, 0.18F, 0.74F));
  const VoicePlan single = p.key(kTypingStart + ms(200));
  EXPECT_TRUE(single.primary && !single.secondary);
}

TEST(TypingPlanner, a_four_note_chord_plays_three_voices) {
  Planner p(TypingToneMode::piano);
  p.score->notes = {note_of({77, 53, 60, 65}, true)};
  const VoicePlan plan = p.key(kTypingStart);
  ASSERT_TRUE(plan.tertiary);
  EXPECT_EQ(plan.tertiary->index, 60U - 36);
}

TEST(TypingPlanner, music_box_folds_notes_into_the_bell_range) {
  struct Case {
    std::uint8_t note;
    std::uint8_t played;
  };
  for (const Case c : {Case{48, 60}, Case{36, 60}, Case{90, 78}, Case{72, 72}}) {
    Planner p(TypingToneMode::music_box);
    p.score->notes = {note_of({c.note})};
    const VoicePlan plan = p.key(kTypingStart);
    EXPECT_EQ(plan.primary->instrument, Instrument::bell);
    EXPECT_EQ(plan.primary->index, c.played - 55U) << int(c.note);
  }
}

TEST(TypingPlanner, a_mode_change_rewinds_the_piece_and_no_note_is_silence) {
  Planner p(TypingToneMode::piano);
  EXPECT_TRUE(p.key(kTypingStart).silent());
  EXPECT_EQ(p.score->rewinds, 1);
  p.settings.typing_tone_mode = TypingToneMode::music_box;
  (void)p.key(kTypingStart + ms(100));
  EXPECT_EQ(p.score->rewinds, 2);
}

TEST(TypingPlanner, chord_flow_restarts_its_line_after_two_quiet_seconds) {
  Planner p(TypingToneMode::chord_flow);
  Instant t = kTypingStart;
  for (int i = 0; i < 5; ++i) (void)p.key(t += ms(130));
  p.state.accent_counter = 0;
  p.state.accent_threshold = 8;
  const VoicePlan restart = p.key(t += ms(2000));
  EXPECT_EQ(p.state.chord_row, 0);
  const std::set<std::uint64_t> one_step = {64 - 55, 65 - 55, 69 - 55, 72 - 55};
  EXPECT_TRUE(one_step.contains(restart.primary->index)) << restart.primary->index;
  for (int melodic = 2; melodic <= 12; ++melodic) {
    (void)p.key(t += ms(130));
    EXPECT_EQ(p.state.chord_row, 0) << melodic;
  }
  (void)p.key(t += ms(130));
  EXPECT_EQ(p.state.chord_row, 1);
  const VoicePlan click = p.key(t + ms(10));
  EXPECT_EQ(click.primary->instrument, Instrument::pebble);
  EXPECT_FALSE(click.secondary);
}

// The first keys of a fixed-seed run: what a user hears is pinned, so a change of the random
// draws or of the arithmetic shows here.
TEST(TypingPlanner, a_fixed_seed_run_plays_the_same_voices) {
  Planner p;
  const Instant times[] = {0, 140, 290, 410, 700, 760, 990, 1300, 1420, 1560};
  std::vector<std::pair<std::uint64_t, int>> heard;
  for (const Instant at : times) {
    const VoicePlan plan = p.key(kTypingStart + ms(at));
    heard.emplace_back(
        plan.silent() ? 99 : static_cast<std::uint64_t>(plan.primary->instrument) * 10 + plan.primary->index,
        plan.silent() ? 0 : static_cast<int>(std::lround(plan.primary->gain * 1000)));
  }
  Planner again;
  for (std::size_t i = 0; i < std::size(times); ++i) {
    const VoicePlan plan = again.key(kTypingStart + ms(times[i]));
    ASSERT_FALSE(plan.silent());
    EXPECT_EQ(static_cast<std::uint64_t>(plan.primary->instrument) * 10 + plan.primary->index, heard[i].first);
  }
  // (instrument x 10 + clip, gain x 1000): accents (1x) alternate, no click repeats.
  const std::vector<std::pair<std::uint64_t, int>> golden = {{3, 922}, {5, 1002}, {0, 995},  {4, 813}, {11, 968},
                                                             {1, 808}, {2, 863},  {10, 978}, {1, 883}, {0, 850}};
  EXPECT_EQ(heard, golden);
}

}  // namespace
}  // namespace pemo::audio
