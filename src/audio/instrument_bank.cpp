#include "audio/instrument_bank.hpp"

namespace pemo::audio {

const DecodedClip* InstrumentBank::clip_at(std::uint64_t index) const {
  if (clips.empty()) return nullptr;
  return &clips[index % clips.size()];
}

const InstrumentBank& AudioBanks::for_instrument(Instrument instrument) const {
  switch (instrument) {
    case Instrument::pebble:
      return pebble;
    case Instrument::pebble_accent:
      return pebble_accent;
    case Instrument::stream:
      return stream;
    case Instrument::bell:
      return bell;
    case Instrument::piano:
      if (!piano.clips.empty()) return piano;
      return bell.clips.empty() ? pebble : bell;
  }
  return pebble;
}

InstrumentBank decode_clip_table(std::span<const ClipBytes> clips, bool rate_variable) {
  InstrumentBank bank{{}, rate_variable};
  for (const ClipBytes bytes : clips) {
    if (auto clip = decode_wav_clip(bytes)) bank.clips.push_back(std::move(*clip));
  }
  return bank;
}

InstrumentBank decode_note_bank(const NoteBank& notes) {
  InstrumentBank bank;
  for (const auto& bytes : notes) {
    if (auto clip = decode_wav_clip(bytes)) bank.clips.push_back(std::move(*clip));
  }
  return bank;
}

AudioBanks decode_builtin_banks() {
  const NoteBank piano_notes = build_piano_note_bank();
  const NoteBank bell_notes = build_bell_note_bank();
  const EmbeddedClips& embedded = embedded_clips();
  AudioBanks banks;
  banks.pebble = decode_clip_table(embedded.pebble, true);
  banks.pebble_accent = decode_clip_table(embedded.pebble_accent, true);
  banks.stream = decode_clip_table(embedded.stream, true);
  banks.bell = decode_note_bank(bell_notes);
  banks.piano = decode_note_bank(piano_notes);
  for (std::size_t i = 0; i < banks.cues.size(); ++i) {
    banks.cues[i] = decode_clip_table(std::span(embedded.cues).subspan(i, 1), false);
  }
  return banks;
}

}  // namespace pemo::audio
