// Walks the chosen piano piece one note per typing key: it starts over after the last note or a
// pause of 2 s, follows a change of piece, and under auto_cycle moves on through every piece.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "audio/audio_settings.hpp"
#include "audio/audio_time.hpp"
#include "audio/score_note.hpp"
#include "audio/score_player.hpp"

namespace pemo::audio {

inline constexpr Nanos kScorePauseRestart = ms(2000);

enum class ScorePhase : std::uint8_t { idle, playing };

struct ScoreSequencerState {
  PianoPieceId piece = PianoPieceId::fur_elise;
  ScorePhase phase = ScorePhase::idle;
  std::size_t note_index = 0;
  std::optional<Instant> last_note_at;
  std::optional<Instant> pause_deadline;
  std::uint64_t cycle_count = 0;  // pieces completed under auto_cycle; only ever grows

  bool operator==(const ScoreSequencerState&) const = default;
};

// The next note of `chosen` (auto_cycle included), or none for an empty piece.
[[nodiscard]] std::optional<ScoreNote> advance_score_sequencer(ScoreSequencerState& state, PianoPieceId chosen,
                                                               Instant now);
// Back to the first note; the piece and the cycle count stay.
void rewind_score_sequencer(ScoreSequencerState& state);
// A different piece is taken and rewound; the same piece keeps walking.
void follow_score_piece(ScoreSequencerState& state, PianoPieceId piece);
// Rewinds a sequencer whose last note is 2 s or more old.
void expire_score_sequencer(ScoreSequencerState& state, Instant now);

// The piece actually played for `chosen` at the given point of auto_cycle.
[[nodiscard]] PianoPieceId actual_piece(PianoPieceId chosen, std::uint64_t cycle_count);

class ScoreSequencer final : public ScorePlayer {
 public:
  explicit ScoreSequencer(PianoPieceId start_piece) { state_.piece = start_piece; }

  [[nodiscard]] std::optional<ScoreNote> advance(PianoPieceId chosen, Instant now) override;
  void rewind() override;
  void follow_piece(PianoPieceId piece) override;
  void expire(Instant now) override;

  [[nodiscard]] const ScoreSequencerState& state() const { return state_; }

 private:
  ScoreSequencerState state_;
};

[[nodiscard]] std::unique_ptr<ScorePlayer> make_score_sequencer(PianoPieceId start_piece);

}  // namespace pemo::audio
