// Small building blocks of the sound generator: a clip buffer at 44,100 Hz, deterministic noise,
// partials with their own decay, envelopes and a resonant filter. Everything is plain double
// arithmetic, so a build renders the same bytes every time.
#pragma once

#include <cstdint>
#include <vector>

namespace pemo::assets::sounds {

inline constexpr double kRate = 44'100.0;

// Sample count of a clip `ms` long (whole samples, rounded down).
[[nodiscard]] std::size_t samples_for_ms(unsigned ms);

using Buffer = std::vector<double>;

// A sine partial: frequency gliding exponentially from f0 to f1 over the clip, level `gain`,
// exponential decay with time constant `tau_s` (0: none), starting `delay_s` into the clip.
struct Partial {
  double f0 = 440;
  double f1 = 440;
  double gain = 1;
  double tau_s = 0;
  double delay_s = 0;
  double vibrato_hz = 0;
  double vibrato_depth = 0;  // fraction of the frequency
};
void add_partial(Buffer& out, const Partial& partial);

// Band-passed noise burst (two-pole resonator at `centre_hz` with quality `q`), decaying with
// `tau_s`, from a fixed seed.
void add_noise_burst(Buffer& out, std::uint64_t seed, double centre_hz, double q, double gain, double tau_s,
                     double delay_s = 0);

// Raised-cosine attack over `attack_s` and release over the last `release_s`.
void apply_edges(Buffer& out, double attack_s, double release_s);
// Scales so the largest magnitude is `peak` (of full scale).
void normalize(Buffer& out, double peak);
// Pins the first and last samples to silence.
void settle(Buffer& out);

[[nodiscard]] std::vector<std::int16_t> to_pcm16(const Buffer& in);

[[nodiscard]] double midi_hz(double note);

}  // namespace pemo::assets::sounds
