#include "audio/typing_planner.hpp"

#include <algorithm>
#include <cmath>

namespace pemo::audio {

namespace {

constexpr Nanos kMinVoiceGap = ms(8);
constexpr Nanos kUncountedKey = ms(24);
constexpr Nanos kStreakMin = ms(28);
constexpr Nanos kStreakMax = ms(110);
constexpr Nanos kRatePause = ms(1500);
constexpr Nanos kThinGap = ms(78);
constexpr Nanos kAccentQuietMin = ms(270);
constexpr Nanos kAccentQuietMax = ms(920);
constexpr Nanos kChordGap = ms(64);
constexpr Nanos kFullChordSince = ms(135);
constexpr Nanos kLightChordSince = ms(72);
constexpr Nanos kLightChordGap = ms(145);
constexpr Nanos kNoVoiceSince = ms(250);
constexpr Nanos kClickOnlyAfterMelody = ms(16);
constexpr Nanos kChordRowRestart = ms(2000);
constexpr std::uint8_t kChordRowLength = 12;

// What every mode reads of one key.
struct KeyContext {
  float perch_factor = 1;  // U
  float speed = 0;         // Y, 0 at 65 keys per minute, 1 from 425
  float calm = 1;          // Z
  float rate_jitter = 0;
  std::uint64_t z1 = 0;
  float gain_jitter = 1;
  bool thin = false;
  bool accent = false;
  std::optional<Nanos> since_voice;
};

[[nodiscard]] bool gate_open(const TypingPlannerState& state, const TypingKey& key,
                             const AudioRuntimeSettings& settings, bool companion_active, Instant now) {
  return settings.enabled && (key.local || companion_active) && settings.typing_sound_enabled &&
         settings.typing_volume > 0.001F && unset_or_older(state.last_voice_at, now, kMinVoiceGap);
}

void count_key(TypingPlannerState& state, Instant now) {
  if (!state.last_key_at) {
    state.streak = 0;
    state.last_key_at = now;
    return;
  }
  const Nanos span = elapsed(now, *state.last_key_at);
  if (span < kUncountedKey) return;
  const float w = elapsed_ms(now, *state.last_key_at);
  if (span >= kStreakMin && span <= kStreakMax) {
    const bool steady = state.previous_interval && std::fabs(w - *state.previous_interval) <= 14.0F;
    state.streak = steady ? static_cast<std::uint8_t>(std::min(state.streak + 1, 16)) : 1;
  } else {
    state.streak = 0;
  }
  if (span <= kRatePause) {
    const float x = std::clamp(60000.0F / std::max(w, 35.0F), 35.0F, 480.0F);
    state.key_rate = 0.7F * state.key_rate + 0.3F * x;
  } else {
    state.key_rate = 0.45F * state.key_rate + 41.25F;
    state.accent_counter = 0;
  }
  state.previous_interval = w;
  state.last_key_at = now;
}

[[nodiscard]] bool take_accent(TypingPlannerState& state, const std::optional<Nanos>& since_voice) {
  const bool quiet_before =
      since_voice && *since_voice >= kAccentQuietMin && *since_voice <= kAccentQuietMax && state.accent_counter >= 3;
  if (state.accent_counter < state.accent_threshold && !quiet_before) return false;
  state.accent_counter = 0;
  state.accent_threshold = static_cast<std::uint8_t>(5 + (state.rng.draw() & 3U));
  return true;
}

// A click variant that never repeats the one before.
[[nodiscard]] std::uint8_t next_click(TypingPlannerState& state) {
  const std::uint64_t z = state.rng.draw();
  auto v = static_cast<std::uint8_t>(z % 6);
  if (state.last_click && v == *state.last_click) v = static_cast<std::uint8_t>((v + 1 + ((z >> 12U) % 5)) % 6);
  state.last_click = v;
  return v;
}

[[nodiscard]] VoicePlan pebble_voices(TypingPlannerState& state, const KeyContext& key) {
  PlannedVoice voice;
  float accent_factor = 1.0F;
  if (key.accent) {
    auto b = static_cast<std::uint8_t>(state.rng.draw() & 1U);
    if (state.last_accent_click && b == *state.last_accent_click) b = static_cast<std::uint8_t>(1 - b);
    state.last_accent_click = b;
    voice.instrument = Instrument::pebble_accent;
    voice.index = b;
    accent_factor = 1.06F;
  } else {
    voice.instrument = Instrument::pebble;
    voice.index = next_click(state);
  }
  const float level = key.thin ? 0.47F * key.calm : key.calm;
  voice.gain = std::clamp(key.gain_jitter * key.perch_factor * level * accent_factor, 0.25F, 1.25F);
  const float base_rate = state.streak >= 3 ? 0.962F : 1.0F + 0.022F * key.speed;
  voice.rate = std::clamp(0.034F * key.rate_jitter + base_rate, 0.93F, 1.07F);
  return {voice, std::nullopt, std::nullopt};
}

[[nodiscard]] float gain_or(const ScoreNote& note, std::size_t i, float fallback) {
  return i < note.gains.size() ? note.gains[i] : fallback;
}

[[nodiscard]] VoicePlan piano_voices(TypingPlannerState& state, const KeyContext& key, const ScoreNote& note,
                                     Instant now) {
  const float shade = key.perch_factor * key.calm;
  const float primary_gain =
      std::clamp((0.94F + 0.12F * fraction(key.z1, 24)) * shade * gain_or(note, 0, 0.95F) * 1.08F, 0.30F, 1.38F);
  VoicePlan plan{PlannedVoice{Instrument::piano, piano_index(note.notes[0]), primary_gain, 1.0F}, std::nullopt,
                 std::nullopt};
  const Nanos since = key.since_voice.value_or(kNoVoiceSince);
  const bool full = since >= kFullChordSince;
  const bool light = since >= kLightChordSince && since < kFullChordSince && note.chord_flag &&
                     unset_or_older(state.last_piano_chord_at, now, kLightChordGap);
  if (!unset_or_older(state.last_piano_chord_at, now, kChordGap) || !(full || light) || note.notes.size() < 2) {
    return plan;
  }
  state.last_piano_chord_at = now;
  const float second_gain = std::clamp(gain_or(note, 1, 0.52F) * shade * (full ? 1.0F : 0.78F), 0.18F, 0.74F);
  plan.secondary = PlannedVoice{Instrument::piano, piano_index(note.notes[1]), second_gain, 1.0F};
  if (full && note.notes.size() >= 3) {
    const float third_gain = std::clamp(gain_or(note, 2, 0.42F) * shade, 0.16F, 0.60F);
    plan.tertiary = PlannedVoice{Instrument::piano, piano_index(note.notes[2]), third_gain, 1.0F};
  }
  return plan;
}

[[nodiscard]] VoicePlan music_box_voices(const KeyContext& key, const ScoreNote& note) {
  int folded = note.notes[0];
  while (folded < 60) folded += 12;
  while (folded > 84) folded -= 12;
  const float gain =
      std::clamp(key.gain_jitter * key.perch_factor * key.calm * gain_or(note, 0, 0.95F) * 1.06F, 0.28F, 1.34F);
  return {PlannedVoice{Instrument::bell, static_cast<std::uint64_t>(folded - kBellLowestNote), gain, 1.0F},
          std::nullopt, std::nullopt};
}

void advance_chord_row(TypingPlannerState& state, const KeyContext& key) {
  if (key.since_voice && *key.since_voice >= kChordRowRestart) {
    state.chord_row = 0;
    state.chord_counter = 0;
    state.chord_position = 3;
    return;
  }
  if (state.chord_counter < 255) ++state.chord_counter;
  if (state.chord_counter == kChordRowLength) {
    state.chord_counter = 0;
    state.chord_row = static_cast<std::uint8_t>((state.chord_row + 1) % 4);
  }
}

[[nodiscard]] std::uint8_t next_chord_note(TypingPlannerState& state, bool accent) {
  const auto& row = CHORD_FLOW_ROWS[state.chord_row];
  const std::uint64_t z = state.rng.draw();
  std::uint8_t note = 0;
  if (accent) {
    state.chord_position = static_cast<std::int8_t>(3 + ((z >> 8U) % 3));
    note = row[z % 3];
  } else {
    const int p = state.chord_position + CHORD_FLOW_STEPS[z % 6];
    state.chord_position = static_cast<std::int8_t>(std::clamp(p, 1, 7));
    note = row[static_cast<std::size_t>(state.chord_position)];
    if (note == state.last_chord_note) {
      state.chord_position = static_cast<std::int8_t>(p < 7 ? state.chord_position + 1 : 5);
      note = row[static_cast<std::size_t>(state.chord_position)];
    }
  }
  state.last_chord_note = note;
  return note;
}

[[nodiscard]] VoicePlan chord_flow_voices(TypingPlannerState& state, const KeyContext& key, Instant now) {
  const std::uint8_t click = next_click(state);
  const float click_rate = std::clamp(1.0F + 0.03F * key.rate_jitter, 0.95F, 1.05F);
  const float base = key.perch_factor * key.calm * key.gain_jitter;
  if (state.last_melodic_at && elapsed(now, *state.last_melodic_at) < kClickOnlyAfterMelody) {
    return {PlannedVoice{Instrument::pebble, click, std::clamp(0.34F * base, 0.15F, 0.65F), click_rate}, std::nullopt,
            std::nullopt};
  }
  state.last_melodic_at = now;
  advance_chord_row(state, key);
  const std::uint8_t note = next_chord_note(state, key.accent);
  const float note_factor = key.accent ? 1.04F : 0.92F;
  const auto index = static_cast<std::uint64_t>(std::clamp(note, kBellLowestNote, kHighestNote) - kBellLowestNote);
  return {PlannedVoice{Instrument::bell, index, std::clamp(note_factor * base, 0.25F, 1.25F), 1.0F},
          PlannedVoice{Instrument::pebble, click, std::clamp(0.32F * base, 0.12F, 0.55F), click_rate}, std::nullopt};
}

[[nodiscard]] VoicePlan voices_for_mode(TypingPlannerState& state, const KeyContext& key,
                                        const AudioRuntimeSettings& settings, Instant now) {
  switch (settings.typing_tone_mode) {
    case TypingToneMode::pebble:
      return pebble_voices(state, key);
    case TypingToneMode::chord_flow:
      return chord_flow_voices(state, key, now);
    case TypingToneMode::piano:
    case TypingToneMode::music_box: {
      const std::optional<ScoreNote> note = state.sequencer->advance(settings.piano_piece, now);
      if (!note || note->notes.empty()) return {};
      state.last_melodic_at = now;
      return settings.typing_tone_mode == TypingToneMode::piano ? piano_voices(state, key, *note, now)
                                                                : music_box_voices(key, *note);
    }
  }
  return {};
}

}  // namespace

VoicePlan plan_typing_voices(TypingPlannerState& state, const TypingKey& key, const AudioRuntimeSettings& settings,
                             bool companion_active, Instant now) {
  if (!gate_open(state, key, settings, companion_active, now)) return {};
  const TypingToneMode mode = settings.typing_tone_mode;
  if (state.last_mode != mode) {
    state.last_mode = mode;
    state.sequencer->rewind();
  }
  count_key(state, now);
  KeyContext context;
  context.thin = mode == TypingToneMode::pebble && state.streak >= 3;
  if (context.thin && state.last_voice_at && elapsed(now, *state.last_voice_at) < kThinGap) return {};
  if (state.last_voice_at) context.since_voice = elapsed(now, *state.last_voice_at);
  state.rng.reseed(key.sequence);
  context.z1 = state.rng.draw();
  context.rate_jitter = 2.0F * fraction(context.z1, 8) - 1.0F;
  context.gain_jitter = 0.91F + 0.18F * fraction(context.z1, 24);
  context.perch_factor = key.perched ? 0.95F : 1.0F;
  context.speed = std::clamp((state.key_rate - 65.0F) / 360.0F, 0.0F, 1.0F);
  context.calm = 1.0F - 0.16F * context.speed;
  state.accent_counter = static_cast<std::uint8_t>(std::min(state.accent_counter + 1, 255));
  context.accent = !context.thin && take_accent(state, context.since_voice);
  VoicePlan plan = voices_for_mode(state, context, settings, now);
  if (!plan.silent()) state.last_voice_at = now;
  return plan;
}

}  // namespace pemo::audio
