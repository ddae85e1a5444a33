#include "audio/score_sequencer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/piano_pieces.hpp"

namespace pemo::audio {
namespace {

constexpr Instant kScoreStart = ms(50'000);
constexpr Nanos kKeyGap = ms(150);

const std::vector<ScoreNote>& notes_of(PianoPieceId piece) { return piano_piece(piece).notes; }

// Plays `keys` keys at a steady pace from `at`, returning what each key gave.
std::vector<std::optional<ScoreNote>> play(ScoreSequencerState& state, PianoPieceId chosen, Instant& at,
                                           std::size_t keys) {
  std::vector<std::optional<ScoreNote>> played;
  for (std::size_t i = 0; i < keys; ++i) {
    played.push_back(advance_score_sequencer(state, chosen, at));
    at += kKeyGap;
  }
  return played;
}

TEST(ScoreSequencer, WalksFurEliseToItsClosingChordAndStartsOver) {
  ScoreSequencerState state;
  Instant at = kScoreStart;
  const auto played = play(state, PianoPieceId::fur_elise, at, 253);
  const auto& piece = notes_of(PianoPieceId::fur_elise);
  ASSERT_EQ(piece.size(), 252U);
  for (std::size_t i = 0; i < 252; ++i) ASSERT_EQ(played[i], piece[i]) << "key " << i + 1;
  EXPECT_EQ(played[251]->notes, (std::vector<std::uint8_t>{69, 45, 52, 60}));
  EXPECT_EQ(played[252], piece[0]);
  EXPECT_EQ(state.cycle_count, 0U);
}

TEST(ScoreSequencer, LastNoteReturnsToIdleWithoutDeadline) {
  ScoreSequencerState state;
  Instant at = kScoreStart;
  (void)play(state, PianoPieceId::canon_in_d, at, 94);
  EXPECT_EQ(state.phase, ScorePhase::idle);
  EXPECT_EQ(state.note_index, 0U);
  EXPECT_FALSE(state.pause_deadline.has_value());
  EXPECT_EQ(state.last_note_at, at - kKeyGap);
}

TEST(ScoreSequencer, PauseOfTwoSecondsRestartsWhoeverNoticesFirst) {
  const auto& piece = notes_of(PianoPieceId::canon_in_d);
  struct Case {
    Nanos gap;
    bool by_idle_rule;
    std::size_t expected_index;
  };
  for (const Case c : {Case{ms(1999), false, 3}, Case{ms(2000), false, 0}, Case{ms(1999), true, 3},
                       Case{ms(2000), true, 0}, Case{ms(60'000), false, 0}}) {
    ScoreSequencerState state;
    Instant at = kScoreStart;
    (void)play(state, PianoPieceId::canon_in_d, at, 3);
    const Instant next = at - kKeyGap + c.gap;
    if (c.by_idle_rule) {
      expire_score_sequencer(state, next);
      EXPECT_EQ(state.phase == ScorePhase::idle, c.expected_index == 0);
    }
    EXPECT_EQ(advance_score_sequencer(state, PianoPieceId::canon_in_d, next), piece[c.expected_index])
        << "gap " << c.gap << " idle rule " << c.by_idle_rule;
  }
}

TEST(ScoreSequencer, ExpireLeavesAnIdleSequencerAlone) {
  ScoreSequencerState state;
  state.piece = PianoPieceId::swan_lake;
  const ScoreSequencerState before = state;
  expire_score_sequencer(state, kScoreStart);
  EXPECT_EQ(state, before);
}

TEST(ScoreSequencer, ChangeOfPieceOrModeRestartsAtTheFirstNote) {
  ScoreSequencer sequencer(PianoPieceId::fur_elise);
  Instant at = kScoreStart;
  for (int i = 0; i < 5; ++i) (void)sequencer.advance(PianoPieceId::fur_elise, at += kKeyGap);
  EXPECT_EQ(sequencer.advance(PianoPieceId::canon_in_d, at += kKeyGap), notes_of(PianoPieceId::canon_in_d)[0]);
  EXPECT_EQ(sequencer.state().piece, PianoPieceId::canon_in_d);

  (void)sequencer.advance(PianoPieceId::canon_in_d, at += kKeyGap);
  sequencer.rewind();  // the tone mode changed
  EXPECT_EQ(sequencer.advance(PianoPieceId::canon_in_d, at += kKeyGap), notes_of(PianoPieceId::canon_in_d)[0]);

  (void)sequencer.advance(PianoPieceId::canon_in_d, at += kKeyGap);
  sequencer.follow_piece(PianoPieceId::canon_in_d);  // same piece: keeps walking
  EXPECT_EQ(sequencer.advance(PianoPieceId::canon_in_d, at += kKeyGap), notes_of(PianoPieceId::canon_in_d)[2]);
  sequencer.follow_piece(PianoPieceId::ode_to_joy);
  EXPECT_EQ(sequencer.state().phase, ScorePhase::idle);
  EXPECT_EQ(sequencer.advance(PianoPieceId::ode_to_joy, at += kKeyGap), notes_of(PianoPieceId::ode_to_joy)[0]);
}

TEST(ScoreSequencer, AutoCycleWalksTheOrderAndWrapsAround) {
  EXPECT_EQ(kAutoCycleOrder.front(), PianoPieceId::fur_elise);
  EXPECT_EQ(kAutoCycleOrder[1], PianoPieceId::canon_in_d);
  EXPECT_EQ(kAutoCycleOrder.back(), PianoPieceId::twinkle_variations);
  for (std::uint64_t count = 0; count < 2 * kPieceCount; ++count) {
    EXPECT_EQ(actual_piece(PianoPieceId::auto_cycle, count), kAutoCycleOrder[count % kPieceCount]);
    EXPECT_EQ(actual_piece(PianoPieceId::moonlight, count), PianoPieceId::moonlight);
  }

  ScoreSequencerState state;
  state.piece = PianoPieceId::auto_cycle;
  Instant at = kScoreStart;
  const auto first = play(state, PianoPieceId::auto_cycle, at, 252);
  EXPECT_EQ(first.back(), notes_of(PianoPieceId::fur_elise).back());
  EXPECT_EQ(state.cycle_count, 1U);
  const auto second = play(state, PianoPieceId::auto_cycle, at, 94);
  EXPECT_EQ(second.front(), notes_of(PianoPieceId::canon_in_d).front());
  EXPECT_EQ(second.back(), notes_of(PianoPieceId::canon_in_d).back());
  EXPECT_EQ(state.cycle_count, 2U);

  state.cycle_count = kPieceCount - 1;  // at the last piece of the order
  EXPECT_EQ(actual_piece(PianoPieceId::auto_cycle, state.cycle_count + 1), PianoPieceId::fur_elise);
}

TEST(ScoreSequencer, AutoCycleContinuesWhereItStoppedAfterAnotherPiece) {
  ScoreSequencerState state;
  Instant at = kScoreStart;
  (void)play(state, PianoPieceId::auto_cycle, at, 252 + 94);  // now at the third piece
  ASSERT_EQ(state.cycle_count, 2U);
  (void)play(state, PianoPieceId::swan_lake, at, 3);
  const auto back = advance_score_sequencer(state, PianoPieceId::auto_cycle, at);
  EXPECT_EQ(state.cycle_count, 2U);
  const auto& third = notes_of(kAutoCycleOrder[2]);
  EXPECT_EQ(back, third.empty() ? std::nullopt : std::optional<ScoreNote>(third.front()));
}

TEST(ScoreSequencer, RewindKeepsPieceAndCycleCount) {
  ScoreSequencerState state{PianoPieceId::auto_cycle, ScorePhase::playing, 7, kScoreStart, kScoreStart + ms(2000), 5};
  rewind_score_sequencer(state);
  EXPECT_EQ(state, (ScoreSequencerState{PianoPieceId::auto_cycle, ScorePhase::idle, 0, std::nullopt, std::nullopt, 5}));
}

}  // namespace
}  // namespace pemo::audio
