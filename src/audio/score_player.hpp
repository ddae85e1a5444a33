// What the typing and preview planners need of the piano pieces: a player that walks the chosen
// piece note by note on the audio thread, and read access to a piece's notes.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "audio/audio_settings.hpp"
#include "audio/audio_time.hpp"
#include "audio/score_note.hpp"

namespace pemo::audio {

class ScorePlayer {
 public:
  virtual ~ScorePlayer() = default;
  // The next note of `chosen` (auto_cycle included), or none for an empty piece. A change of
  // piece or a pause of 2 s or more starts over at the first note.
  [[nodiscard]] virtual std::optional<ScoreNote> advance(PianoPieceId chosen, Instant now) = 0;
  // Back to the first note; the piece stays.
  virtual void rewind() = 0;
  // The thread's reaction to new settings: a different piece is taken and rewound.
  virtual void follow_piece(PianoPieceId piece) = 0;
  // The idle rule: rewinds a piece that has been paused for 2 s or more.
  virtual void expire(Instant now) = 0;
};

[[nodiscard]] std::unique_ptr<ScorePlayer> make_score_player(PianoPieceId start_piece);

// The notes of a piece (auto_cycle reads as piece 0), built once per process, read-only.
[[nodiscard]] std::span<const ScoreNote> library_piece(PianoPieceId piece);

}  // namespace pemo::audio
