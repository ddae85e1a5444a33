// The two note banks: one clip per playable note, rendered once from the nearest root clip.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/embedded_clips.hpp"

namespace pemo::audio {

inline constexpr std::array<std::uint8_t, 6> PIANO_ROOTS = {48, 55, 62, 69, 76, 83};
inline constexpr std::array<std::uint8_t, 4> BELL_ROOTS = {60, 67, 72, 79};

// Entry k holds note (lowest + k).
using NoteBank = std::vector<std::vector<std::uint8_t>>;

[[nodiscard]] NoteBank build_piano_note_bank();  // MIDI 36..84
[[nodiscard]] NoteBank build_bell_note_bank();   // MIDI 55..84

// Any bank from its roots (clip per root note, same order), lowest note up to 84.
[[nodiscard]] NoteBank build_note_bank(std::span<const std::uint8_t> roots, std::span<const ClipBytes> root_clips,
                                       std::uint8_t lowest);

}  // namespace pemo::audio
