#include "audio/pitch_shift.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/wav_format.hpp"

namespace pemo::audio {

namespace {

constexpr std::size_t kPassThroughMaxBytes = 75;
constexpr std::uint32_t kMinSampleRate = 169;
constexpr std::size_t kMinOutput = 64;

[[nodiscard]] std::uint32_t read_u32_le(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8U) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16U) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24U);
}

// One pass of a [1/4, 1/2, 1/4] low-pass, ends kept.
[[nodiscard]] std::vector<float> smooth(const std::vector<float>& s) {
  std::vector<float> t = s;
  for (std::size_t k = 1; k + 1 < s.size(); ++k) t[k] = 0.25F * s[k - 1] + 0.5F * s[k] + 0.25F * s[k + 1];
  return t;
}

[[nodiscard]] std::size_t output_length(std::size_t n, double ratio, std::uint32_t rate) {
  const double wanted = std::floor(static_cast<double>(n - 1) / ratio);
  std::size_t length = 0;
  if (wanted >= static_cast<double>(std::numeric_limits<std::size_t>::max())) {
    length = std::numeric_limits<std::size_t>::max();
  } else if (wanted > 0) {
    length = static_cast<std::size_t>(wanted);
  }
  const std::size_t cap = static_cast<std::size_t>(rate) * 38 / 100;
  return std::min(std::max(length, kMinOutput), cap);
}

[[nodiscard]] std::int64_t floor_index(double pos) {
  if (std::isnan(pos)) return 0;
  const double f = std::floor(pos);
  if (f >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
    return std::numeric_limits<std::int64_t>::max();
  if (f <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(f);
}

// Catmull-Rom through the four samples around `pos`, indices clamped into the input.
[[nodiscard]] std::vector<float> resample(const std::vector<float>& s, std::size_t count, double ratio) {
  const auto last = static_cast<std::int64_t>(s.size()) - 1;
  const auto at = [&](std::int64_t i) { return s[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, last))]; };
  std::vector<float> y(count);
  for (std::size_t j = 0; j < count; ++j) {
    const double pos = static_cast<double>(j) * ratio;
    const std::int64_t u = floor_index(pos);
    const auto t = static_cast<float>(pos - static_cast<double>(u));
    const std::int64_t near = std::clamp<std::int64_t>(u, -2, last + 2);  // neighbours stay representable
    const float p0 = at(near - 1);
    const float p1 = at(near);
    const float p2 = at(near + 1);
    const float p3 = at(near + 2);
    const float a = 1.5F * (p1 - p2) + 0.5F * (p3 - p0);
    const float b = p0 - 2.5F * p1 + 2.0F * p2 - 0.5F * p3;
    const float c = 0.5F * (p2 - p0);
    y[j] = ((a * t + b) * t + c) * t + p1;
  }
  return y;
}

[[nodiscard]] float raised_cosine(float phase) { return 0.5F * (1.0F - std::cos(std::numbers::pi_v<float> * phase)); }

void shape_edges(std::vector<float>& y, std::uint32_t rate) {
  const std::size_t n = y.size();
  const std::size_t fade_in = std::max<std::size_t>(8, rate / 2500);
  for (std::size_t j = 0; j < std::min(fade_in, n); ++j) {
    y[j] *= raised_cosine(static_cast<float>(j) / static_cast<float>(fade_in));
  }
  const std::size_t fade_out = std::max<std::size_t>(16, std::min<std::size_t>(rate * 14U / 1000U, n / 3));
  for (std::size_t j = n > fade_out ? n - fade_out : 0; j < n; ++j) {
    y[j] *= raised_cosine(static_cast<float>(n - 1 - j) / static_cast<float>(fade_out));
  }
  float sum = 0;
  for (const float v : y) sum += v;
  const float mean = sum / static_cast<float>(n);
  for (float& v : y) v = std::clamp(v - mean, -0.97F, 0.97F);
  for (std::size_t k = 0; k < 6 && k < n; ++k) {
    const float taper = static_cast<float>(k) / 6.0F;
    y[k] *= taper;
    y[n - 1 - k] *= taper;
  }
  y.front() = 0;
  y.back() = 0;
}

[[nodiscard]] std::vector<std::int16_t> to_pcm16(const std::vector<float>& y) {
  std::vector<std::int16_t> out(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) {
    const long v = std::lround(std::clamp(y[i], -0.98F, 0.98F) * 32767.0F);
    out[i] = static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767));
  }
  return out;
}

}  // namespace

std::vector<float> pcm16_frames_to_f32(std::span<const std::uint8_t> pcm, std::size_t frame_bytes) {
  frame_bytes = std::max<std::size_t>(frame_bytes, 2);
  std::vector<float> out;
  out.reserve(pcm.size() / frame_bytes);
  for (std::size_t at = 0; at + frame_bytes <= pcm.size(); at += frame_bytes) {
    const auto raw = static_cast<std::uint16_t>(pcm[at] | (pcm[at + 1] << 8U));
    out.push_back(static_cast<float>(static_cast<std::int16_t>(raw)) / 32768.0F);
  }
  return out;
}

std::vector<std::uint8_t> pitch_shift_wav(std::span<const std::uint8_t> clip, double ratio) {
  const std::vector<std::uint8_t> copy(clip.begin(), clip.end());
  if (clip.size() <= kPassThroughMaxBytes || std::fabs(ratio - 1.0) < 0.000001 || !(ratio > 0) ||
      !std::isfinite(ratio)) {
    return copy;
  }
  const std::uint32_t rate = read_u32_le(clip, 24);
  if (rate < kMinSampleRate) return copy;
  const std::size_t n = (clip.size() - platform::kWavHeaderBytes) / 2;
  std::vector<float> s = pcm16_frames_to_f32(clip.subspan(platform::kWavHeaderBytes, n * 2), 2);
  if (ratio > 1.02) s = smooth(s);
  if (ratio > 1.18) s = smooth(s);
  std::vector<float> y = resample(s, output_length(n, ratio, rate), ratio);
  shape_edges(y, rate);
  return platform::pcm16_wav(to_pcm16(y), rate);
}

}  // namespace pemo::audio
