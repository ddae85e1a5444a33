// The decoded clips the audio thread plays from: five instrument banks and one bank per cue clip,
// decoded once at thread start.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/embedded_clips.hpp"
#include "audio/note_banks.hpp"
#include "audio/voice_plan.hpp"
#include "audio/wav_clip.hpp"

namespace pemo::audio {

struct InstrumentBank {
  std::vector<DecodedClip> clips;  // clips that failed to decode are left out
  bool rate_variable = false;      // when clear, every sound plays at speed 1.0

  // The clip at `index` modulo the bank's length; none when empty.
  [[nodiscard]] const DecodedClip* clip_at(std::uint64_t index) const;
};

struct AudioBanks {
  InstrumentBank pebble;
  InstrumentBank pebble_accent;
  InstrumentBank stream;
  InstrumentBank bell;
  InstrumentBank piano;
  std::array<InstrumentBank, 11> cues;  // cue ids 6..16

  // Instrument 5 falls back to the bell bank, then to the pebble clicks, when empty.
  [[nodiscard]] const InstrumentBank& for_instrument(Instrument instrument) const;
};

[[nodiscard]] InstrumentBank decode_clip_table(std::span<const ClipBytes> clips, bool rate_variable);
[[nodiscard]] InstrumentBank decode_note_bank(const NoteBank& bank);

// Renders both note banks and decodes every built-in clip.
[[nodiscard]] AudioBanks decode_builtin_banks();

}  // namespace pemo::audio
