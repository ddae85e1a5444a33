#include "audio/audio_thread.hpp"

#include "audio/audio_engine.hpp"

#include <gtest/gtest.h>

#include "audio_test_support.hpp"

namespace pemo::audio {
namespace {

using pemo::doubles::RecordingAudioOutput;
using testing::builtin_banks;
using testing::listen;
using testing::peak;

struct ThreadRig {
  core::ManualClock clock;
  RecordingAudioOutput device;
  AudioThread thread;
  explicit ThreadRig(AudioRuntimeSettings settings = {}, bool companion = true)
      : thread(settings, companion, std::make_unique<AudioOutput>(device, clock, builtin_banks()), clock) {}

  Instant now() const { return clock.monotonic_ns(); }
  void key(std::uint8_t count, std::uint64_t sequence, bool local = false) {
    thread.handle(PlayCue{typing_key_cue(count, false, local, sequence)});
  }
  void cue(CueId id, std::uint8_t arg = 0, std::uint16_t param = 0) { thread.handle(PlayCue{{id, arg, param, 7}}); }
  bool sounds() { return peak(listen(device)) > 0; }
  std::vector<Nanos> dues() const {
    std::vector<Nanos> out;
    for (const ScheduledNote& n : thread.queued_notes()) out.push_back(n.due - now());
    return out;
  }
};

TEST(AudioThread, a_key_count_plays_one_at_once_and_queues_the_rest_24_ms_apart) {
  ThreadRig rig;
  rig.key(0, 1);
  EXPECT_TRUE(rig.sounds());
  EXPECT_TRUE(rig.thread.queued_notes().empty());
  rig.clock.advance_ms(200);
  rig.key(9, 10);
  EXPECT_TRUE(rig.sounds());
  EXPECT_EQ(rig.dues(), (std::vector<Nanos>{ms(24), ms(48), ms(72)}));
  EXPECT_EQ(rig.thread.queued_notes()[2].sequence, 13U);
  EXPECT_EQ(rig.thread.drain_due_notes(), ms(24));
  rig.clock.advance_ms(24);
  EXPECT_EQ(rig.thread.drain_due_notes(), ms(24));
  EXPECT_EQ(rig.thread.queued_notes().size(), 2U);
  rig.clock.advance_ms(500);
  EXPECT_EQ(rig.thread.drain_due_notes(), kLongestWait);
  EXPECT_TRUE(rig.thread.queued_notes().empty());
}

TEST(AudioThread, keys_at_one_instant_queue_behind_each_other_until_six_are_waiting) {
  ThreadRig rig;
  rig.key(4, 1);
  rig.key(4, 20);
  EXPECT_EQ(rig.dues(), (std::vector<Nanos>{ms(24), ms(48), ms(72), ms(96), ms(120), ms(144)}));
  rig.key(4, 40);
  EXPECT_EQ(rig.thread.queued_notes().size(), 6U) << "only the first key of the third cue";
}

TEST(AudioThread, settings_clear_the_queue_when_tones_change_and_keep_it_for_volumes) {
  struct Case {
    const char* change;
    void (*apply)(AudioRuntimeSettings&);
    bool keeps;
  };
  const Case cases[] = {
      {"volume", [](AudioRuntimeSettings& s) { s.typing_volume = 0.2F; }, true},
      {"stream switch", [](AudioRuntimeSettings& s) { s.stream_sound_enabled = true; }, true},
      {"tone mode", [](AudioRuntimeSettings& s) { s.typing_tone_mode = TypingToneMode::piano; }, false},
      {"piece", [](AudioRuntimeSettings& s) { s.piano_piece = PianoPieceId::swan_lake; }, false},
      {"typing off", [](AudioRuntimeSettings& s) { s.typing_sound_enabled = false; }, false},
      {"sound off", [](AudioRuntimeSettings& s) { s.enabled = false; }, false},
  };
  for (const Case& c : cases) {
    ThreadRig rig;
    rig.key(4, 1);
    AudioRuntimeSettings next;
    c.apply(next);
    rig.thread.handle(ApplySettings{next});
    EXPECT_EQ(rig.thread.queued_notes().size(), c.keeps ? 3U : 0U) << c.change;
    EXPECT_EQ(rig.thread.settings(), next);
  }
}

TEST(AudioThread, switching_the_companion_off_drops_only_its_queued_keys) {
  ThreadRig rig;
  rig.key(3, 1, false);
  rig.key(3, 10, true);
  rig.thread.handle(SetCompanionActive{false});
  ASSERT_EQ(rig.thread.queued_notes().size(), 2U);
  for (const ScheduledNote& note : rig.thread.queued_notes()) EXPECT_TRUE(note.local);
  (void)listen(rig.device);
  rig.key(1, 30, false);
  EXPECT_FALSE(rig.sounds()) << "companion keys are silent while it is off";
}

TEST(AudioThread, previews_need_sound_on_and_some_volume_but_not_typing_sounds) {
  struct Case {
    const char* settings;
    AudioRuntimeSettings value;
    bool sounds;
  };
  AudioRuntimeSettings typing_off;
  typing_off.typing_sound_enabled = false;
  AudioRuntimeSettings off;
  off.enabled = false;
  AudioRuntimeSettings mute;
  mute.typing_volume = 0;
  mute.interaction_volume = 0;
  for (const Case& c :
       {Case{"typing off", typing_off, true}, Case{"sound off", off, false}, Case{"mute", mute, false}}) {
    ThreadRig rig(c.value);
    rig.cue(CueId::tone_preview_step, 0, pack_param(0, static_cast<std::uint8_t>(TypingToneMode::chord_flow)));
    EXPECT_EQ(rig.sounds(), c.sounds) << c.settings;
  }
}

TEST(AudioThread, cues_follow_the_interaction_volume_and_typing_does_not) {
  AudioRuntimeSettings quiet_cues;
  quiet_cues.interaction_volume = 0;
  ThreadRig rig(quiet_cues);
  for (const CueId id : {CueId::pet_pat, CueId::magic_suggest, CueId::magic_chime_step, CueId::bubble_pop}) {
    rig.cue(id, 3);
    EXPECT_FALSE(rig.sounds()) << int(id);
  }
  rig.key(1, 1);
  EXPECT_TRUE(rig.sounds());
  AudioRuntimeSettings loud;
  ThreadRig cues(loud);
  cues.cue(CueId::magic_chime_step, 3);
  EXPECT_TRUE(cues.sounds());
  cues.cue(CueId::optimize_done);
  EXPECT_TRUE(cues.sounds());
}

TEST(AudioThread, times_the_steps_of_a_multi_step_sound_itself) {
  ThreadRig rig;
  rig.thread.handle(play_timed_cues(magic_chime_steps()));
  EXPECT_TRUE(rig.sounds()) << "the first step sounds at once";
  EXPECT_EQ(rig.thread.drain_due_notes(), ms(56)) << "the wait ends at the next step";
  rig.clock.advance_ms(55);
  EXPECT_EQ(rig.thread.drain_due_notes(), ms(1)) << "not played early";
  for (int step = 1; step < 4; ++step) {
    rig.clock.advance_ms(step == 1 ? 1 : 56);
    (void)rig.thread.drain_due_notes();
    EXPECT_TRUE(rig.sounds()) << step;
  }
  EXPECT_EQ(rig.thread.drain_due_notes(), kLongestWait);
}

TEST(AudioThread, stream_reset_works_even_with_sound_off) {
  AudioRuntimeSettings settings;
  settings.stream_sound_enabled = true;
  ThreadRig rig(settings);
  for (int i = 0; i < 2; ++i) rig.cue(CueId::stream_tick, 0, 1);  // 2 characters, not yet a tick
  AudioRuntimeSettings off = settings;
  off.enabled = false;
  rig.thread.handle(ApplySettings{off});
  rig.cue(CueId::stream_reset);
  rig.thread.handle(ApplySettings{settings});
  rig.clock.advance_ms(200);
  rig.cue(CueId::stream_tick, 0, 1);
  EXPECT_FALSE(rig.sounds()) << "the count starts again from zero";
  rig.cue(CueId::stream_tick, 0, 2);
  EXPECT_TRUE(rig.sounds());
}

}  // namespace
}  // namespace pemo::audio
