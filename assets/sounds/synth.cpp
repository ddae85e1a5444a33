#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemo::assets::sounds {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kOnsetS = 0.002;

// SplitMix64 mapped to -1..1.
struct Noise {
  std::uint64_t state;
  double next() {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    z ^= z >> 31U;
    return static_cast<double>(z >> 11U) / static_cast<double>(1ULL << 52U) - 1.0;
  }
};

}  // namespace

std::size_t samples_for_ms(unsigned ms) { return static_cast<std::size_t>(ms) * 441U / 10U; }

double midi_hz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

void add_partial(Buffer& out, const Partial& p) {
  const double length_s = static_cast<double>(out.size()) / kRate;
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate - p.delay_s;
    if (t < 0) continue;
    const double glide = length_s > 0 ? t / length_s : 0;
    double f = p.f0 * std::pow(p.f1 / p.f0, glide);
    if (p.vibrato_hz > 0) f *= 1.0 + p.vibrato_depth * std::sin(kTwoPi * p.vibrato_hz * t);
    phase += kTwoPi * f / kRate;
    double level = p.tau_s > 0 ? std::exp(-t / p.tau_s) : 1.0;
    // A partial entering mid-clip fades in over 2 ms, so it never starts with a click.
    if (t < kOnsetS) level *= 0.5 * (1.0 - std::cos(std::numbers::pi * t / kOnsetS));
    out[i] += p.gain * level * std::sin(phase);
  }
}

void add_noise_burst(Buffer& out, std::uint64_t seed, double centre_hz, double q, double gain, double tau_s,
                     double delay_s) {
  Noise noise{seed};
  // Two-pole resonator (constant peak gain form).
  const double r = std::exp(-std::numbers::pi * centre_hz / (q * kRate));
  const double a1 = 2.0 * r * std::cos(kTwoPi * centre_hz / kRate);
  const double a2 = -r * r;
  const double norm = 1.0 - r;
  double y1 = 0;
  double y2 = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate - delay_s;
    const double x = t < 0 ? 0.0 : noise.next() * std::exp(-t / tau_s);
    const double y = norm * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    out[i] += gain * y;
  }
}

void apply_edges(Buffer& out, double attack_s, double release_s) {
  const auto attack = static_cast<std::size_t>(attack_s * kRate);
  const auto release = static_cast<std::size_t>(release_s * kRate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double g = 1.0;
    if (i < attack)
      g *= 0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(attack)));
    const std::size_t from_end = out.size() - 1 - i;
    if (from_end < release) {
      g *= 0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(from_end) / static_cast<double>(release)));
    }
    out[i] *= g;
  }
}

void normalize(Buffer& out, double peak) {
  double largest = 0;
  for (const double v : out) largest = std::max(largest, std::fabs(v));
  if (largest <= 0) return;
  for (double& v : out) v *= peak / largest;
}

void settle(Buffer& out) {
  if (out.empty()) return;
  out.front() = 0;
  out.back() = 0;
}

std::vector<std::int16_t> to_pcm16(const Buffer& in) {
  std::vector<std::int16_t> out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    out[i] = static_cast<std::int16_t>(std::clamp(std::lround(in[i] * 32767.0), -32767L, 32767L));
  }
  return out;
}

}  // namespace pemo::assets::sounds
