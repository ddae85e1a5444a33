#include "audio/audio_output.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.hpp"
#include "core/clock.hpp"

namespace pemo::audio {
namespace {

using pemo::doubles::RecordingAudioOutput;
using testing::builtin_banks;
using testing::listen;
using testing::peak;
using testing::sounding_span;

struct Rig {
  core::ManualClock clock;
  RecordingAudioOutput device;
  std::unique_ptr<AudioOutput> output;
  explicit Rig(AudioBanks banks = builtin_banks(), bool device_present = true) {
    if (!device_present) device.set_default_device(std::nullopt);
    output = std::make_unique<AudioOutput>(device, clock, std::move(banks));
  }
};

int clip_peak(const InstrumentBank& bank, std::size_t i) {
  float largest = 0;
  for (const float s : *bank.clips[i].samples) largest = std::max(largest, std::fabs(s));
  return static_cast<int>(std::lround(largest * 32767.0F));
}

TEST(AudioOutput, gains_are_capped_for_voices_but_not_for_cue_clips) {
  Rig rig;
  rig.output->play_voice(Instrument::pebble, 0, 2.0F, 1.0F);
  EXPECT_NEAR(peak(listen(rig.device)), 0.9 * clip_peak(builtin_banks().pebble, 0), 2);
  AudioRuntimeSettings loud;
  loud.interaction_volume = 1.0F;
  rig.output->play_cue_clip(CueId::pet_pat, loud);
  EXPECT_NEAR(peak(listen(rig.device)), clip_peak(builtin_banks().cues[0], 0), 2);
}

TEST(AudioOutput, an_inaudible_voice_does_nothing_not_even_a_device_check) {
  Rig rig;
  const std::size_t reads = rig.device.device_id_reads();
  rig.clock.advance_ms(1000);
  rig.output->play_voice(Instrument::pebble, 0, 0.0005F, 1.0F);
  EXPECT_EQ(rig.device.device_id_reads(), reads);
  EXPECT_EQ(peak(listen(rig.device)), 0);
}

TEST(AudioOutput, rates_change_speed_only_in_rate_variable_banks_within_half_to_double) {
  struct Case {
    Instrument instrument;
    float rate;
    double speed;
  };
  const Case cases[] = {{Instrument::pebble_accent, 3.0F, 2.0},
                        {Instrument::bell, 3.0F, 1.0},
                        {Instrument::pebble, 0.1F, 0.5},
                        {Instrument::pebble, 1.0F, 1.0}};
  for (const Case& c : cases) {
    Rig rig;
    const InstrumentBank& bank = builtin_banks().for_instrument(c.instrument);
    const double natural = static_cast<double>(sounding_span([&] {
      std::vector<std::int16_t> pcm;
      for (const float s : *bank.clips[0].samples) pcm.push_back(static_cast<std::int16_t>(std::lround(s * 32767)));
      return pcm;
    }()));
    rig.output->play_voice(c.instrument, 0, 0.8F, c.rate);
    const double heard = static_cast<double>(sounding_span(listen(rig.device, 44'100)));
    EXPECT_NEAR(heard / natural, 1.0 / c.speed, 0.02) << int(c.instrument) << " at " << c.rate;
  }
}

TEST(AudioOutput, an_index_wraps_around_its_bank_and_the_piano_falls_back_to_bell_then_pebble) {
  Rig rig;
  rig.output->play_voice(Instrument::pebble, 100, 0.9F, 1.0F);
  const auto wrapped = listen(rig.device);
  rig.output->play_voice(Instrument::pebble, 4, 0.9F, 1.0F);
  EXPECT_EQ(listen(rig.device), wrapped);

  AudioBanks no_piano = builtin_banks();
  no_piano.piano.clips.clear();
  Rig bell_only(no_piano);
  bell_only.output->play_voice(Instrument::piano, 35, 0.5F, 1.0F);
  const auto from_bell = listen(bell_only.device);
  bell_only.output->play_voice(Instrument::bell, 5, 0.5F, 1.0F);
  EXPECT_EQ(listen(bell_only.device), from_bell);

  no_piano.bell.clips.clear();
  Rig pebble_only(no_piano);
  pebble_only.output->play_voice(Instrument::piano, 7, 0.5F, 1.7F);
  const auto from_pebble = listen(pebble_only.device);
  pebble_only.output->play_voice(Instrument::pebble, 1, 0.5F, 1.0F);
  EXPECT_EQ(listen(pebble_only.device), from_pebble) << "at speed 1.0";
}

TEST(AudioOutput,
     without_a_device_sounds_take_the_fallback_opening_is_retried_every_1500_ms_and_the_absence_said_once) {
  ::testing::internal::CaptureStderr();
  Rig rig(builtin_banks(), false);
  rig.output->play_voice(Instrument::pebble, 2, 0.5F, 1.0F);
  ASSERT_EQ(rig.device.fallback_clips().size(), 1U);
  EXPECT_EQ(rig.device.fallback_clips()[0], builtin_banks().pebble.clips[2].wav);
  rig.clock.advance_ms(1400);
  rig.output->play_voice(Instrument::pebble, 2, 0.5F, 1.0F);
  EXPECT_EQ(rig.device.open_failures(), 1U);
  rig.clock.advance_ms(100);
  rig.output->play_voice(Instrument::pebble, 2, 0.5F, 1.0F);
  EXPECT_EQ(rig.device.open_failures(), 2U);
  AudioRuntimeSettings silent_cues;
  silent_cues.interaction_volume = 0.0F;
  rig.output->play_cue_clip(CueId::bubble_pop, silent_cues);
  EXPECT_EQ(rig.device.fallback_clips().size(), 3U);
  // The absence is said once, not at each of the reopenings; a device that comes back once.
  rig.device.set_default_device("speakers");
  rig.clock.advance_ms(1500);
  rig.output->play_voice(Instrument::pebble, 2, 0.5F, 1.0F);
  EXPECT_EQ(rig.device.fallback_clips().size(), 3U);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Audio] OutputStream::try_default failed: no output device available\n"
            "[Audio] the output device is back; sounds play again\n");
}

TEST(AudioOutput, a_new_default_device_is_followed_at_the_next_check_after_600_ms) {
  Rig rig;
  ASSERT_EQ(rig.device.streams_opened(), 1U);
  rig.device.set_default_device("headphones");
  rig.clock.advance_ms(599);
  rig.output->play_voice(Instrument::pebble, 0, 0.5F, 1.0F);
  EXPECT_EQ(rig.device.streams_opened(), 1U);
  rig.clock.advance_ms(1);
  rig.output->play_voice(Instrument::pebble, 0, 0.5F, 1.0F);
  EXPECT_EQ(rig.device.streams_opened(), 2U);
  EXPECT_EQ(rig.device.streams_open(), 1U);
  EXPECT_GT(peak(listen(rig.device)), 0);

  rig.device.set_default_device(std::nullopt);  // the only device unplugged
  rig.clock.advance_ms(600);
  rig.output->play_voice(Instrument::pebble, 0, 0.5F, 1.0F);
  EXPECT_EQ(rig.device.streams_open(), 0U);
  EXPECT_EQ(rig.device.fallback_clips().size(), 1U);
  EXPECT_EQ(rig.device.open_failures(), 0U) << "no device: nothing to open until the retry";
  rig.clock.advance_ms(1500);
  rig.output->play_voice(Instrument::pebble, 0, 0.5F, 1.0F);
  EXPECT_EQ(rig.device.open_failures(), 1U);
}

TEST(AudioOutput, a_refused_sound_reopens_at_once_and_falls_back_when_that_fails) {
  Rig rig;
  rig.device.unplug_streams();
  rig.output->play_voice(Instrument::pebble, 0, 0.5F, 1.0F);
  EXPECT_EQ(rig.device.streams_opened(), 2U);
  EXPECT_TRUE(rig.device.fallback_clips().empty()) << "a reopened stream: the refused voice is not replayed";
  EXPECT_EQ(peak(listen(rig.device)), 0);

  ::testing::internal::CaptureStderr();
  rig.device.unplug_streams();
  rig.device.set_default_device(std::nullopt);
  AudioRuntimeSettings settings;
  rig.output->play_cue_clip(CueId::panel_open, settings);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a reopening after a refusal logs nothing";
  ASSERT_EQ(rig.device.fallback_clips().size(), 1U) << "a refused cue with no stream is not lost";
  EXPECT_EQ(rig.device.fallback_clips()[0], builtin_banks().cues[14 - 6].clips[0].wav);
}

}  // namespace
}  // namespace pemo::audio
