// Shared fixtures of the audio tests: the built-in banks decoded once, a fake score player, and
// helpers that listen to what a recording device was given.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "audio/instrument_bank.hpp"
#include "audio/score_player.hpp"
#include "doubles/recording_audio_output.hpp"

namespace pemo::audio::testing {

inline const AudioBanks& builtin_banks() {
  static const AudioBanks banks = decode_builtin_banks();
  return banks;
}

// Hands out the notes it was given, in order; counts rewinds.
class ScriptedScore final : public ScorePlayer {
 public:
  std::deque<ScoreNote> notes;
  int rewinds = 0;
  std::optional<ScoreNote> advance(PianoPieceId, Instant) override {
    if (notes.empty()) return std::nullopt;
    ScoreNote note = notes.front();
    notes.pop_front();
    return note;
  }
  void rewind() override { ++rewinds; }
  void follow_piece(PianoPieceId) override {}
  void expire(Instant) override {}
};

inline int peak(const std::vector<std::int16_t>& frames) {
  int largest = 0;
  for (const std::int16_t s : frames) largest = std::max(largest, std::abs(static_cast<int>(s)));
  return largest;
}

// Frames from the first to the last sample that is not silent (0 when all silent).
inline std::size_t sounding_span(const std::vector<std::int16_t>& frames) {
  const auto first = std::find_if(frames.begin(), frames.end(), [](std::int16_t s) { return s != 0; });
  if (first == frames.end()) return 0;
  const auto last = std::find_if(frames.rbegin(), frames.rend(), [](std::int16_t s) { return s != 0; });
  return static_cast<std::size_t>(std::distance(first, last.base()));
}

// Half a second of what the open stream plays.
inline std::vector<std::int16_t> listen(pemo::doubles::RecordingAudioOutput& device, std::size_t frames = 22'050) {
  return device.render(frames);
}

}  // namespace pemo::audio::testing
