#include "audio/note_banks.hpp"

#include <cmath>
#include <cstdlib>

#include "audio/pitch_shift.hpp"
#include "audio/voice_plan.hpp"

namespace pemo::audio {

NoteBank build_note_bank(std::span<const std::uint8_t> roots, std::span<const ClipBytes> root_clips,
                         std::uint8_t lowest) {
  NoteBank bank;
  for (int note = lowest; note <= kHighestNote; ++note) {
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < roots.size(); ++i) {
      // Strictly nearer only: between two equally near roots the lower one wins.
      if (std::abs(note - roots[i]) < std::abs(note - roots[nearest])) nearest = i;
    }
    const double ratio = std::exp2(static_cast<double>(note - roots[nearest]) / 12.0);
    bank.push_back(pitch_shift_wav(root_clips[nearest], ratio));
  }
  return bank;
}

NoteBank build_piano_note_bank() {
  return build_note_bank(PIANO_ROOTS, embedded_clips().piano_roots, kPianoLowestNote);
}

NoteBank build_bell_note_bank() { return build_note_bank(BELL_ROOTS, embedded_clips().bell_roots, kBellLowestNote); }

}  // namespace pemo::audio
