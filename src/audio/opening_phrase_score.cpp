// Until the full piece library lands, every piece plays one short phrase: the opening of
// "Für Elise". It walks like the real player (start over after the last note or a 2 s pause).
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "audio/score_player.hpp"

namespace pemo::audio {

namespace {

constexpr Nanos kPauseRestart = ms(2000);

[[nodiscard]] ScoreNote phrase_note(std::initializer_list<std::uint8_t> notes, std::int16_t length_ms) {
  constexpr float kVelocity = 1.0F;
  ScoreNote note{notes, {}, notes.size() > 1, length_ms};
  for (std::size_t i = 0; i < note.notes.size(); ++i) {
    note.gains.push_back(i == 0   ? kVelocity
                         : i == 1 ? std::clamp(0.54F * kVelocity, 0.26F, 0.70F)
                                  : std::clamp(0.42F * kVelocity, 0.20F, 0.56F));
  }
  return note;
}

[[nodiscard]] const std::vector<ScoreNote>& opening_phrase() {
  static const std::vector<ScoreNote> phrase = {
      phrase_note({76}, 165), phrase_note({75}, 165),     phrase_note({76}, 165), phrase_note({75}, 165),
      phrase_note({76}, 165), phrase_note({71}, 165),     phrase_note({74}, 165), phrase_note({72}, 165),
      phrase_note({69, 45}, 210), phrase_note({60}, 165), phrase_note({64}, 165), phrase_note({69}, 165),
      phrase_note({71, 40}, 210), phrase_note({64}, 165), phrase_note({72}, 165), phrase_note({71}, 165),
      phrase_note({69, 45, 57}, 320),
  };
  return phrase;
}

class OpeningPhrasePlayer final : public ScorePlayer {
 public:
  explicit OpeningPhrasePlayer(PianoPieceId piece) : piece_(piece) {}

  std::optional<ScoreNote> advance(PianoPieceId chosen, Instant now) override {
    follow_piece(chosen);
    expire(now);
    const std::vector<ScoreNote>& notes = opening_phrase();
    const ScoreNote& note = notes[next_ % notes.size()];
    pause_deadline_ = now + kPauseRestart;
    if (++next_ >= notes.size()) rewind();
    return note;
  }

  void rewind() override {
    next_ = 0;
    pause_deadline_.reset();
  }

  void follow_piece(PianoPieceId piece) override {
    if (piece == piece_) return;
    piece_ = piece;
    rewind();
  }

  void expire(Instant now) override {
    if (pause_deadline_ && now >= *pause_deadline_) rewind();
  }

 private:
  PianoPieceId piece_;
  std::size_t next_ = 0;
  std::optional<Instant> pause_deadline_;
};

}  // namespace

std::unique_ptr<ScorePlayer> make_score_player(PianoPieceId start_piece) {
  return std::make_unique<OpeningPhrasePlayer>(start_piece);
}

std::span<const ScoreNote> library_piece(PianoPieceId /*piece*/) { return opening_phrase(); }

}  // namespace pemo::audio
