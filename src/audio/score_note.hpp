// One step of a piano piece: the melody note first, then its accompaniment, with a gain per note.
#pragma once

#include <cstdint>
#include <vector>

namespace pemo::audio {

struct ScoreNote {
  std::vector<std::uint8_t> notes;  // 1 to 4 MIDI notes
  std::vector<float> gains;         // one per note, possibly fewer
  bool chord_flag = false;          // allows a chord at moderate typing speed
  std::int16_t length_ms = 0;       // the written length; typing tones do not use it

  bool operator==(const ScoreNote&) const = default;
};

}  // namespace pemo::audio
