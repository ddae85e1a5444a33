#include "audio/stream_planner.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pemo::audio {

namespace {

constexpr std::uint16_t kLargeChunk = 42;
constexpr Nanos kLargeChunkGap = ms(45);
constexpr Nanos kRateWindow = ms(250);
constexpr Nanos kAccentGap = ms(165);

[[nodiscard]] std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  return a > std::numeric_limits<std::uint32_t>::max() - b ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

// A playback rate within ±`cents` of 1, from 16 bits of a draw.
[[nodiscard]] float cents_rate(std::uint64_t z, float cents) {
  return std::exp2((2.0F * fraction(z, 12) - 1.0F) * cents / 1200.0F);
}

[[nodiscard]] std::uint8_t next_accent_variant(StreamPlannerState& state) {
  const std::uint8_t variant = state.accent_rotation;
  state.accent_rotation = static_cast<std::uint8_t>((state.accent_rotation + 1) % 5);
  return variant;
}

[[nodiscard]] VoicePlan large_chunk_voice(StreamPlannerState& state, Instant now) {
  if (state.last_voice_at && elapsed(now, *state.last_voice_at) < kLargeChunkGap) return {};
  state.last_voice_at = now;
  state.last_accent_at = now;
  state.chars_since_voice = 0;
  const std::uint8_t variant = next_accent_variant(state);
  const float rate = cents_rate(state.rng.draw(), 16.0F);
  return {PlannedVoice{Instrument::stream, variant, 0.92F, rate}, std::nullopt, std::nullopt};
}

void measure_rate(StreamPlannerState& state, std::uint16_t characters, Instant now) {
  if (!state.window_start) {
    state.window_start = now;
    state.window_chars = characters;
    return;
  }
  state.window_chars = saturating_add(state.window_chars, characters);
  if (elapsed(now, *state.window_start) < kRateWindow) return;
  const float age = elapsed_ms(now, *state.window_start);
  const float x = std::clamp(static_cast<float>(state.window_chars) * 1000.0F / std::max(age, 80.0F), 1.0F, 180.0F);
  state.chars_per_second = 0.58F * state.chars_per_second + 0.42F * x;
  state.window_chars = 0;
  state.window_start = now;
}

// A click variant other than the last two.
[[nodiscard]] std::uint8_t next_stream_click(StreamPlannerState& state) {
  auto v = static_cast<std::uint8_t>(state.rng.draw() % 6);
  while ((state.last_click && v == *state.last_click) || (state.previous_click && v == *state.previous_click)) {
    v = static_cast<std::uint8_t>((v + 1) % 6);
  }
  state.previous_click = state.last_click;
  state.last_click = v;
  return v;
}

[[nodiscard]] VoicePlan small_chunk_voice(StreamPlannerState& state, const StreamTick& tick, Instant now) {
  measure_rate(state, tick.characters, now);
  state.chars_since_voice = saturating_add(state.chars_since_voice, tick.characters);
  const std::uint64_t z1 = state.rng.draw();
  const float r = state.chars_per_second;
  float min_gap = 82.0F;
  if (r > 8.5F) {
    min_gap = r <= 28.0F ? 58.0F : 44.0F;
    const std::uint32_t enough = r <= 28.0F ? 3 : 6;
    if (!tick.force && state.chars_since_voice < enough) return {};
  }
  if (state.last_voice_at) {
    const float gap = std::max(min_gap + 5.5F * (2.0F * fraction(z1, 8) - 1.0F), 36.0F);
    if (gap > elapsed_ms(now, *state.last_voice_at)) return {};
  }
  state.chars_since_voice = 0;
  state.last_voice_at = now;
  if (tick.force && unset_or_older(state.last_accent_at, now, kAccentGap)) {
    state.last_accent_at = now;
    const std::uint8_t variant = next_accent_variant(state);
    const float rate = cents_rate(state.rng.draw(), 18.0F);
    return {PlannedVoice{Instrument::stream, variant, r > 28.0F ? 0.88F : 0.98F, rate}, std::nullopt, std::nullopt};
  }
  const bool a = state.alternate;
  state.alternate = !state.alternate;
  const float level = r > 28.0F ? 0.5346F : (r > 8.5F && a ? 0.68F : 0.88F);
  const float jitter = 0.91F + 0.18F * fraction(z1, 28);
  const std::uint8_t v = next_stream_click(state);
  const float rate = cents_rate(state.rng.draw(), 38.0F);
  return {PlannedVoice{Instrument::pebble, v, std::clamp(jitter * level, 0.30F, 1.12F), rate}, std::nullopt,
          std::nullopt};
}

}  // namespace

VoicePlan plan_stream_voice(StreamPlannerState& state, const StreamTick& tick, const AudioRuntimeSettings& settings,
                            Instant now) {
  if (tick.characters == 0 || !settings.enabled || !settings.stream_sound_enabled ||
      settings.interaction_volume <= 0.001F) {
    return {};
  }
  state.rng.reseed(tick.sequence);
  if (tick.characters >= kLargeChunk) return large_chunk_voice(state, now);
  return small_chunk_voice(state, tick, now);
}

void reset_stream_planner(StreamPlannerState& state) {
  state.chars_since_voice = 0;
  state.window_chars = 0;
  state.window_start.reset();
  state.accent_rotation = 0;
  state.chars_per_second = kInitialCharsPerSecond;
}

}  // namespace pemo::audio
