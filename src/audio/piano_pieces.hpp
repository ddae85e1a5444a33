// The built-in piano pieces: one note list per piece, written in a compact text notation
// (data/piano_pieces.inc) and read once per process.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_settings.hpp"
#include "audio/score_note.hpp"

namespace pemo::audio {

// The order in which auto_cycle plays the pieces.
inline constexpr std::array<PianoPieceId, kPieceCount> kAutoCycleOrder = {
    PianoPieceId::fur_elise,         PianoPieceId::canon_in_d,        PianoPieceId::turkish_march,
    PianoPieceId::clair_de_lune,     PianoPieceId::chopin_nocturne,   PianoPieceId::minuet_in_g,
    PianoPieceId::ode_to_joy,        PianoPieceId::swan_lake,         PianoPieceId::moonlight,
    PianoPieceId::spring_vivaldi,    PianoPieceId::gymnopedie_no1,    PianoPieceId::la_campanella,
    PianoPieceId::traumerei,         PianoPieceId::liebestraum,       PianoPieceId::greensleeves,
    PianoPieceId::hungarian_dance_5, PianoPieceId::twinkle_variations};

// Appends one step: the first note sounds at the velocity, the second a little over half as
// loud and the third and fourth softer still, each kept within its own bounds.
void push_score_note(std::vector<ScoreNote>& list, std::span<const std::uint8_t> notes, float velocity,
                     std::int16_t length_ms, bool chord_flag);

// A named run of a piece's notes. `rows` marks runs stored as plain score rows (a melody note with
// at most one accompaniment note), the rest are phrases, runs and single explicit notes.
struct PieceSection {
  std::string name;
  std::size_t first = 0;
  std::size_t count = 0;
  bool rows = false;

  bool operator==(const PieceSection&) const = default;
};

struct PianoPiece {
  std::vector<ScoreNote> notes;
  std::vector<PieceSection> sections;
};

using PianoPieceLibrary = std::array<PianoPiece, kPieceCount>;

// Reads the notation; the message names the line of the first fault.
[[nodiscard]] std::expected<PianoPieceLibrary, std::string> parse_piano_pieces(std::string_view text);

// The built-in piece (auto_cycle reads as piece 0), built on first use by whichever thread asks
// first and never changed afterwards.
[[nodiscard]] const PianoPiece& piano_piece(PianoPieceId piece);

}  // namespace pemo::audio
