#include "audio/pitch_shift.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "audio/embedded_clips.hpp"
#include "audio/note_banks.hpp"
#include "platform/wav_format.hpp"

namespace pemo::audio {
namespace {

std::size_t samples_of(const std::vector<std::uint8_t>& clip) { return (clip.size() - platform::kWavHeaderBytes) / 2; }

std::int16_t sample_at(const std::vector<std::uint8_t>& clip, std::size_t i) {
  return static_cast<std::int16_t>(clip[platform::kWavHeaderBytes + 2 * i] |
                                   (clip[platform::kWavHeaderBytes + 2 * i + 1] << 8));
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& clip, std::size_t at) {
  return clip[at] | (clip[at + 1] << 8) | (clip[at + 2] << 16) | (static_cast<std::uint32_t>(clip[at + 3]) << 24);
}

std::vector<std::uint8_t> clip_of(const std::vector<float>& samples, std::uint32_t rate = platform::kClipSampleRate) {
  std::vector<std::int16_t> pcm;
  for (const float s : samples) pcm.push_back(static_cast<std::int16_t>(std::lround(s * 32767.0F)));
  return platform::pcm16_wav(pcm, rate);
}

TEST(NoteBanks, built_in_clips_have_the_fixed_sizes) {
  const EmbeddedClips& clips = embedded_clips();
  std::size_t embedded = 0;
  for (const auto& group : {std::span<const ClipBytes>(clips.pebble), std::span<const ClipBytes>(clips.pebble_accent),
                            std::span<const ClipBytes>(clips.stream), std::span<const ClipBytes>(clips.cues)}) {
    for (const ClipBytes clip : group) embedded += clip.size();
  }
  EXPECT_EQ(embedded, 203'196U);
  const std::array<std::size_t, 6> piano_sizes = {24'298, 22'534, 21'212, 19'888, 18'566, 17'242};
  for (std::size_t i = 0; i < piano_sizes.size(); ++i) EXPECT_EQ(clips.piano_roots[i].size(), piano_sizes[i]);
  for (const ClipBytes clip : clips.bell_roots) EXPECT_EQ(clip.size(), 16'360U);
}

TEST(NoteBanks, banks_hold_every_note_and_keep_root_notes_byte_for_byte) {
  const NoteBank piano = build_piano_note_bank();
  const NoteBank bell = build_bell_note_bank();
  ASSERT_EQ(piano.size(), 49U);
  ASSERT_EQ(bell.size(), 30U);
  const EmbeddedClips& clips = embedded_clips();
  for (std::size_t i = 0; i < PIANO_ROOTS.size(); ++i) {
    const ClipBytes root = clips.piano_roots[i];
    EXPECT_TRUE(std::ranges::equal(piano[PIANO_ROOTS[i] - 36], root)) << "piano root " << int(PIANO_ROOTS[i]);
  }
  for (std::size_t i = 0; i < BELL_ROOTS.size(); ++i) {
    EXPECT_TRUE(std::ranges::equal(bell[BELL_ROOTS[i] - 55], clips.bell_roots[i]))
        << "bell root " << int(BELL_ROOTS[i]);
  }
}

TEST(NoteBanks, rendered_notes_have_the_expected_lengths_and_stay_in_range) {
  const NoteBank piano = build_piano_note_bank();
  const NoteBank bell = build_bell_note_bank();
  EXPECT_EQ(samples_of(piano[36 - 36]), 16'758U);  // an octave down, capped at 0.38 s
  EXPECT_EQ(u32_at(piano[0], 40), 33'516U);
  EXPECT_EQ(samples_of(bell[84 - 55]), 6'110U);
  EXPECT_EQ(samples_of(bell[55 - 55]), 10'888U);
  for (const NoteBank* bank : {&piano, &bell}) {
    for (const auto& clip : *bank) {
      const std::size_t n = samples_of(clip);
      EXPECT_EQ(sample_at(clip, 0), 0);
      EXPECT_EQ(sample_at(clip, n - 1), 0);
      for (std::size_t i = 0; i < n; ++i) ASSERT_LE(std::abs(sample_at(clip, i)), 31'784);
    }
  }
}

TEST(PitchShift, copies_what_it_must_not_render) {
  std::vector<std::uint8_t> short_clip(75, 7);
  EXPECT_EQ(pitch_shift_wav(short_clip, 2.0), short_clip);
  EXPECT_TRUE(pitch_shift_wav({}, 2.0).empty());
  const auto clip = clip_of(std::vector<float>(400, 0.25F));
  EXPECT_EQ(pitch_shift_wav(clip, 1.0000005), clip);
  for (const double ratio : {0.0, -1.0, std::nan("")}) EXPECT_EQ(pitch_shift_wav(clip, ratio), clip) << ratio;
  // A sample rate too low for the 64-sample minimum (or a broken header's 0) is left alone.
  for (const std::uint32_t rate : {0U, 168U}) {
    const auto low = clip_of(std::vector<float>(400, 0.25F), rate);
    EXPECT_EQ(pitch_shift_wav(low, 2.0), low) << rate;
  }
  EXPECT_NE(pitch_shift_wav(clip_of(std::vector<float>(400, 0.25F), 169), 2.0).size(), clip.size());
}

TEST(PitchShift, a_tiny_clip_is_stretched_to_the_minimum_without_reading_past_its_end) {
  std::vector<float> ramp;
  for (int i = 0; i < 16; ++i) ramp.push_back(0.01F * static_cast<float>(i));
  const auto out = pitch_shift_wav(clip_of(ramp), 2.0);
  ASSERT_EQ(samples_of(out), 64U);
  EXPECT_EQ(u32_at(out, 24), platform::kClipSampleRate);
  EXPECT_EQ(u32_at(out, 4), 2U * 64 + 36);
}

// A tone at a quarter of the sample rate loses half its level per smoothing pass.
double middle_peak_after(double ratio) {
  std::vector<float> quarter;
  for (int i = 0; i < 4000; ++i) quarter.push_back(0.5F * std::sin(std::numbers::pi_v<float> * 0.5F * i + 0.3F));
  const auto out = pitch_shift_wav(clip_of(quarter), ratio);
  const std::size_t n = samples_of(out);
  int largest = 0;
  for (std::size_t i = n / 4; i < n / 2; ++i) largest = std::max(largest, std::abs(int(sample_at(out, i))));
  return largest / (0.5 * 32767);
}

TEST(PitchShift, smoothing_passes_start_above_their_thresholds) {
  struct Case {
    double ratio;
    double low;
    double high;
  };
  const Case cases[] = {{1.01, 0.8, 1.2}, {1.02, 0.8, 1.2}, {1.0201, 0.4, 0.62}, {1.18, 0.4, 0.62}, {1.19, 0.15, 0.33}};
  for (const Case& c : cases) {
    const double level = middle_peak_after(c.ratio);
    EXPECT_GT(level, c.low) << c.ratio;
    EXPECT_LT(level, c.high) << c.ratio;
  }
}

TEST(PitchShift, pcm_frames_read_the_first_two_bytes_and_drop_a_partial_frame) {
  const std::vector<std::uint8_t> pcm = {0x00, 0x80, 9, 9, 0xFF, 0x7F, 9, 9, 0x01};
  EXPECT_EQ(pcm16_frames_to_f32(pcm, 4), (std::vector<float>{-1.0F, 32767.0F / 32768.0F}));
  EXPECT_EQ(pcm16_frames_to_f32(pcm, 2).size(), 4U);
}

}  // namespace
}  // namespace pemo::audio
