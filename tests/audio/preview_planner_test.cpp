#include "audio/preview_planner.hpp"

#include <gtest/gtest.h>

#include "audio/score_player.hpp"

namespace pemo::audio {
namespace {

TEST(PreviewPlanner, pebble_and_chord_flow_steps_follow_their_tables) {
  struct Case {
    TypingToneMode mode;
    std::uint8_t step;
    PlannedVoice primary;
    std::optional<PlannedVoice> secondary;
  };
  const Case cases[] = {
      {TypingToneMode::pebble, 0, {Instrument::pebble, 0, 0.96F, 0.985F}, std::nullopt},
      {TypingToneMode::pebble, 2, {Instrument::pebble, 4, 0.96F, 0.985F + 0.024F}, std::nullopt},
      {TypingToneMode::pebble, 3, {Instrument::pebble_accent, 0, 0.96F, 0.985F + 0.036F}, std::nullopt},
      {TypingToneMode::pebble, 5, {Instrument::pebble, 2, 0.96F, 0.985F + 0.012F}, std::nullopt},
      {TypingToneMode::chord_flow,
       0,
       {Instrument::bell, 65 - 55, 0.95F, 1.0F},
       PlannedVoice{Instrument::pebble, 0, 0.32F, 1.0F}},
      {TypingToneMode::chord_flow,
       2,
       {Instrument::bell, 72 - 55, 0.95F, 1.0F},
       PlannedVoice{Instrument::pebble, 4, 0.32F, 1.0F}},
      {TypingToneMode::chord_flow,
       3,
       {Instrument::bell, 76 - 55, 0.95F, 1.0F},
       PlannedVoice{Instrument::pebble, 0, 0.32F, 1.0F}},
  };
  for (const Case& c : cases) {
    const VoicePlan plan = preview_voice_for_step(c.mode, PianoPieceId::fur_elise, c.step);
    ASSERT_TRUE(plan.primary);
    EXPECT_EQ(plan.primary->instrument, c.primary.instrument) << int(c.step);
    EXPECT_EQ(plan.primary->index, c.primary.index) << int(c.step);
    EXPECT_FLOAT_EQ(plan.primary->gain, c.primary.gain);
    EXPECT_FLOAT_EQ(plan.primary->rate, c.primary.rate);
    EXPECT_EQ(plan.secondary, c.secondary);
    EXPECT_FALSE(plan.tertiary);
  }
}

TEST(PreviewPlanner, melodic_previews_play_the_opening_and_moonlight_skips_its_introduction) {
  std::vector<ScoreNote> notes;
  for (std::uint8_t i = 0; i < 14; ++i)
    notes.push_back({{static_cast<std::uint8_t>(40 + i), 30}, {0.9F, 0.5F}, false, 200});
  const VoicePlan first = preview_voice_from_notes(TypingToneMode::piano, PianoPieceId::canon_in_d, notes, 7);
  EXPECT_EQ(first.primary->index, 41U - 36) << "step 7 of six";
  EXPECT_FLOAT_EQ(first.primary->gain, 0.9F * 1.04F);
  EXPECT_EQ(first.secondary, (PlannedVoice{Instrument::piano, 0, 0.52F, 1.0F})) << "30 is clamped to 36";
  const VoicePlan moon = preview_voice_from_notes(TypingToneMode::piano, PianoPieceId::moonlight, notes, 0);
  EXPECT_EQ(moon.primary->index, 46U - 36);
  const VoicePlan box = preview_voice_from_notes(TypingToneMode::music_box, PianoPieceId::moonlight, notes, 1);
  EXPECT_EQ(box.primary->index, 71U - 55) << "47 folds up to 71";
  EXPECT_FLOAT_EQ(box.primary->gain, 0.9F * 1.02F);
  const std::vector<ScoreNote> bare = {{{70}, {}, false, 200}};
  EXPECT_FLOAT_EQ(preview_voice_from_notes(TypingToneMode::piano, PianoPieceId::fur_elise, bare, 3).primary->gain,
                  0.988F);
}

TEST(PreviewPlanner, auto_cycle_previews_the_first_piece) {
  for (std::uint8_t step = 0; step < 6; ++step) {
    EXPECT_EQ(preview_voice_for_step(TypingToneMode::piano, PianoPieceId::auto_cycle, step),
              preview_voice_for_step(TypingToneMode::piano, PianoPieceId::fur_elise, step));
  }
  const auto first = library_piece(PianoPieceId::fur_elise)[0];
  EXPECT_EQ(preview_voice_for_step(TypingToneMode::piano, PianoPieceId::auto_cycle, 0).primary->index,
            first.notes[0] - 36U);
}

}  // namespace
}  // namespace pemo::audio
