#include "clip_designs.hpp"

#include <array>
#include <cmath>

namespace pemo::assets::sounds {

namespace {

[[nodiscard]] Buffer blank(unsigned ms) { return Buffer(samples_for_ms(ms), 0.0); }

[[nodiscard]] Buffer finish(Buffer b, double attack_s, double release_s, double peak) {
  apply_edges(b, attack_s, release_s);
  normalize(b, peak);
  settle(b);
  return b;
}

// A small stone tapped on wood: a damped resonance over a short noise breath.
[[nodiscard]] Buffer pebble_click(unsigned variant) {
  constexpr std::array<double, 6> kBody = {1650, 1880, 1500, 2100, 1760, 1960};
  Buffer b = blank(36);
  const double body = kBody[variant];
  add_partial(b, {body, body * 0.97, 1.0, 0.0055});
  add_partial(b, {body * 2.32, body * 2.28, 0.22, 0.0030});
  add_noise_burst(b, 0x5EED0000U + variant, body * 1.6, 2.2, 1.6, 0.0025);
  return finish(std::move(b), 0.0006, 0.006, 0.46);
}

// A rounder, lower knock for the occasional accent.
[[nodiscard]] Buffer accent_click(unsigned variant) {
  const double body = variant == 0 ? 980 : 1120;
  Buffer b = blank(44);
  add_partial(b, {body, body * 0.95, 1.0, 0.0090});
  add_partial(b, {body * 2.71, body * 2.65, 0.30, 0.0045});
  add_noise_burst(b, 0xACCE0000U + variant, body * 2.0, 1.8, 1.2, 0.0030);
  return finish(std::move(b), 0.0008, 0.008, 0.52);
}

// Airy ticks for streamed text; the fifth is a glassy sparkle that also closes the magic chime.
[[nodiscard]] Buffer stream_sound(unsigned variant) {
  Buffer b = blank(42);
  if (variant == 4) {
    for (const double f : {2637.0, 3520.0, 4186.0}) add_partial(b, {f, f * 1.01, 0.5, 0.016});
    add_noise_burst(b, 0x57AE0004U, 6000, 3.0, 0.8, 0.004);
    return finish(std::move(b), 0.001, 0.012, 0.40);
  }
  constexpr std::array<double, 4> kTone = {2350, 2640, 2090, 2960};
  const double f = kTone[variant];
  add_partial(b, {f, f * 1.04, 1.0, 0.0075});
  add_partial(b, {f * 1.5, f * 1.55, 0.25, 0.0040});
  add_noise_burst(b, 0x57AE0000U + variant, f * 1.3, 2.5, 0.9, 0.0020);
  return finish(std::move(b), 0.0008, 0.010, 0.38);
}

// A warm voice-like tone: fundamental with two soft harmonics.
void add_warm_tone(Buffer& b, double f0, double f1, double gain, double tau_s, double delay_s = 0) {
  add_partial(b, {f0, f1, gain, tau_s, delay_s});
  add_partial(b, {f0 * 2, f1 * 2, gain * 0.25, tau_s * 0.6, delay_s});
  add_partial(b, {f0 * 3, f1 * 3, gain * 0.08, tau_s * 0.4, delay_s});
}

// A bell-like note: near-pure with a faint, slightly stretched octave.
void add_chime_note(Buffer& b, double note, double gain, double tau_s, double delay_s) {
  const double f = midi_hz(note);
  add_partial(b, {f, f, gain, tau_s, delay_s});
  add_partial(b, {f * 2.005, f * 2.005, gain * 0.18, tau_s * 0.5, delay_s});
  add_partial(b, {f * 3.01, f * 3.01, gain * 0.05, tau_s * 0.3, delay_s});
}

[[nodiscard]] Buffer pet_pat() {  // a soft, happy double boop
  Buffer b = blank(240);
  add_warm_tone(b, 523, 620, 1.0, 0.060);
  add_warm_tone(b, 659, 740, 0.8, 0.070, 0.095);
  return finish(std::move(b), 0.004, 0.030, 0.62);
}

[[nodiscard]] Buffer pet_lift() {  // a rising whoop as she leaves the ground
  Buffer b = blank(130);
  add_warm_tone(b, 420, 900, 1.0, 0.090);
  add_noise_burst(b, 0x11F70001U, 2400, 1.5, 0.6, 0.030);
  return finish(std::move(b), 0.006, 0.025, 0.55);
}

[[nodiscard]] Buffer pet_land() {  // a cushioned thud and a tiny tick
  Buffer b = blank(150);
  add_partial(b, {190, 105, 1.0, 0.045});
  add_partial(b, {380, 210, 0.3, 0.030});
  add_noise_burst(b, 0x1A4D0001U, 900, 1.2, 1.0, 0.010);
  return finish(std::move(b), 0.002, 0.030, 0.66);
}

[[nodiscard]] Buffer pet_poke() {  // a quick springy blip
  Buffer b = blank(115);
  add_warm_tone(b, 780, 1150, 1.0, 0.035);
  return finish(std::move(b), 0.002, 0.020, 0.56);
}

[[nodiscard]] Buffer pet_tail() {  // a fluffy swish with a small sweet tone
  Buffer b = blank(190);
  add_noise_burst(b, 0x7A170001U, 1800, 0.9, 1.4, 0.070, 0.010);
  add_partial(b, {880, 1040, 0.35, 0.080, 0.020});
  return finish(std::move(b), 0.020, 0.045, 0.50);
}

[[nodiscard]] Buffer pet_dizzy() {  // a wobbling, slowly sinking tone
  Buffer b = blank(280);
  Partial wobble{700, 520, 1.0, 0.160, 0, 9.0, 0.06};
  add_partial(b, wobble);
  wobble.f0 *= 2;
  wobble.f1 *= 2;
  wobble.gain = 0.2;
  add_partial(b, wobble);
  return finish(std::move(b), 0.008, 0.050, 0.55);
}

[[nodiscard]] Buffer pet_combo() {  // three quick rising chime notes
  Buffer b = blank(240);
  add_chime_note(b, 84, 0.9, 0.060, 0.000);
  add_chime_note(b, 88, 0.9, 0.060, 0.060);
  add_chime_note(b, 91, 1.0, 0.080, 0.120);
  return finish(std::move(b), 0.002, 0.035, 0.60);
}

[[nodiscard]] Buffer bubble_pop() {  // a round bubble bursting upwards
  Buffer b = blank(95);
  add_partial(b, {320, 1300, 1.0, 0.030});
  add_partial(b, {640, 2600, 0.15, 0.020});
  return finish(std::move(b), 0.002, 0.015, 0.58);
}

[[nodiscard]] Buffer panel_open() {  // a bright little flick
  Buffer b = blank(64);
  add_partial(b, {1180, 1560, 1.0, 0.020});
  add_noise_burst(b, 0x9A4E0001U, 3600, 2.0, 0.5, 0.004);
  return finish(std::move(b), 0.001, 0.014, 0.52);
}

[[nodiscard]] Buffer optimize_done() {  // two gentle chime notes, a fifth apart
  Buffer b = blank(220);
  add_chime_note(b, 84, 0.85, 0.070, 0.000);
  add_chime_note(b, 91, 1.0, 0.090, 0.075);
  return finish(std::move(b), 0.002, 0.035, 0.60);
}

[[nodiscard]] Buffer prompt_copied() {  // a crisp double tick
  Buffer b = blank(54);
  add_partial(b, {1900, 1850, 1.0, 0.006});
  add_partial(b, {2400, 2350, 0.9, 0.006, 0.022});
  return finish(std::move(b), 0.0008, 0.008, 0.50);
}

// Root tones: a bright piano with harmonics 10, 18 and 21 dB down, decaying about a tenth every
// 20 ms; a near-pure bell (16 and 28 dB down) losing about a fifth every 20 ms.
[[nodiscard]] Buffer piano_root(unsigned note, unsigned ms) {
  Buffer b = blank(ms);
  const double f = midi_hz(note);
  const double tau = 0.020 / -std::log(0.90);
  add_partial(b, {f, f, 1.0, tau});
  add_partial(b, {2 * f, 2 * f, std::pow(10.0, -10.0 / 20), tau});
  add_partial(b, {3 * f, 3 * f, std::pow(10.0, -18.0 / 20), tau});
  add_partial(b, {4 * f, 4 * f, std::pow(10.0, -21.0 / 20), tau});
  return finish(std::move(b), 0.004, 0.030, 0.72);
}

[[nodiscard]] Buffer bell_root(unsigned note) {
  Buffer b = blank(185);
  const double f = midi_hz(note);
  const double tau = 0.020 / -std::log(0.78);
  add_partial(b, {f, f, 1.0, tau});
  add_partial(b, {2 * f, 2 * f, std::pow(10.0, -16.0 / 20), tau});
  add_partial(b, {3 * f, 3 * f, std::pow(10.0, -28.0 / 20), tau});
  return finish(std::move(b), 0.003, 0.012, 0.68);
}

}  // namespace

std::vector<ClipDesign> design_all_clips() {
  std::vector<ClipDesign> clips;
  for (unsigned v = 0; v < 6; ++v) clips.push_back({"pebble", "pebble_" + std::to_string(v), pebble_click(v)});
  for (unsigned v = 0; v < 2; ++v) clips.push_back({"pebble_accent", "accent_" + std::to_string(v), accent_click(v)});
  for (unsigned v = 0; v < 5; ++v) clips.push_back({"stream", "stream_" + std::to_string(v), stream_sound(v)});
  clips.push_back({"cues", "pet_pat", pet_pat()});
  clips.push_back({"cues", "pet_lift", pet_lift()});
  clips.push_back({"cues", "pet_land", pet_land()});
  clips.push_back({"cues", "pet_poke", pet_poke()});
  clips.push_back({"cues", "pet_tail", pet_tail()});
  clips.push_back({"cues", "pet_dizzy", pet_dizzy()});
  clips.push_back({"cues", "pet_combo", pet_combo()});
  clips.push_back({"cues", "bubble_pop", bubble_pop()});
  clips.push_back({"cues", "panel_open", panel_open()});
  clips.push_back({"cues", "optimize_done", optimize_done()});
  clips.push_back({"cues", "prompt_copied", prompt_copied()});
  constexpr std::array<std::array<unsigned, 2>, 6> kPiano = {
      {{48, 275}, {55, 255}, {62, 240}, {69, 225}, {76, 210}, {83, 195}}};
  for (const auto& [note, ms] : kPiano)
    clips.push_back({"piano_roots", "piano_" + std::to_string(note), piano_root(note, ms)});
  for (const unsigned note : {60U, 67U, 72U, 79U}) {
    clips.push_back({"bell_roots", "bell_" + std::to_string(note), bell_root(note)});
  }
  return clips;
}

}  // namespace pemo::assets::sounds
