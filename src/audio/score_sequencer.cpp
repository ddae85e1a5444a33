#include "audio/score_sequencer.hpp"

#include "audio/piano_pieces.hpp"

namespace pemo::audio {

namespace {

[[nodiscard]] bool pause_reached(const ScoreSequencerState& state, Instant now) {
  return state.phase == ScorePhase::playing && state.pause_deadline && now >= *state.pause_deadline;
}

}  // namespace

PianoPieceId actual_piece(PianoPieceId chosen, std::uint64_t cycle_count) {
  if (chosen != PianoPieceId::auto_cycle) return chosen;
  return kAutoCycleOrder[static_cast<std::size_t>(cycle_count % kAutoCycleOrder.size())];
}

std::optional<ScoreNote> advance_score_sequencer(ScoreSequencerState& state, PianoPieceId chosen, Instant now) {
  follow_score_piece(state, chosen);
  expire_score_sequencer(state, now);
  const std::vector<ScoreNote>& notes = piano_piece(actual_piece(chosen, state.cycle_count)).notes;
  if (notes.empty()) return std::nullopt;
  if (state.phase == ScorePhase::idle) {
    state.note_index = 0;
    state.phase = ScorePhase::playing;
  }
  ScoreNote note = notes[state.note_index % notes.size()];
  state.last_note_at = now;
  state.pause_deadline = now + kScorePauseRestart;
  if (++state.note_index >= notes.size()) {
    state.note_index = 0;
    state.phase = ScorePhase::idle;
    state.pause_deadline.reset();
    if (state.piece == PianoPieceId::auto_cycle) ++state.cycle_count;
  }
  return note;
}

void rewind_score_sequencer(ScoreSequencerState& state) {
  state.phase = ScorePhase::idle;
  state.note_index = 0;
  state.last_note_at.reset();
  state.pause_deadline.reset();
}

void follow_score_piece(ScoreSequencerState& state, PianoPieceId piece) {
  if (piece == state.piece) return;
  state.piece = piece;
  rewind_score_sequencer(state);
}

void expire_score_sequencer(ScoreSequencerState& state, Instant now) {
  if (pause_reached(state, now)) rewind_score_sequencer(state);
}

std::optional<ScoreNote> ScoreSequencer::advance(PianoPieceId chosen, Instant now) {
  return advance_score_sequencer(state_, chosen, now);
}

void ScoreSequencer::rewind() { rewind_score_sequencer(state_); }

void ScoreSequencer::follow_piece(PianoPieceId piece) { follow_score_piece(state_, piece); }

void ScoreSequencer::expire(Instant now) { expire_score_sequencer(state_, now); }

std::unique_ptr<ScorePlayer> make_score_sequencer(PianoPieceId start_piece) {
  return std::make_unique<ScoreSequencer>(start_piece);
}

std::unique_ptr<ScorePlayer> make_score_player(PianoPieceId start_piece) { return make_score_sequencer(start_piece); }

}  // namespace pemo::audio
