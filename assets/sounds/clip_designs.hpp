// The recipes of every built-in clip: soft pebble clicks and accents, stream ticks, the eleven
// interaction cues and the piano and bell root tones the note banks are rendered from.
#pragma once

#include <string>
#include <vector>

#include "synth.hpp"

namespace pemo::assets::sounds {

struct ClipDesign {
  std::string group;  // pebble, pebble_accent, stream, cues, piano_roots, bell_roots
  std::string name;   // file name stem
  Buffer samples;
};

// In the order the program embeds them within each group.
[[nodiscard]] std::vector<ClipDesign> design_all_clips();

}  // namespace pemo::assets::sounds
