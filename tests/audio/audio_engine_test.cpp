#include "audio/audio_engine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "audio/audio_names.hpp"
#include "audio/audio_output.hpp"
#include "audio/sound_commands.hpp"
#include "audio_test_support.hpp"
#include "core/atomic_file.hpp"
#include "doubles/wav_file_audio_output.hpp"

namespace pemo::audio {
namespace {

using namespace std::chrono_literals;
using pemo::doubles::RecordingAudioOutput;

const core::SystemClock& process_clock() {
  static const core::SystemClock clock;
  return clock;
}

// The engine runs on its own thread: poll what the device plays, for at most a few seconds.
bool heard_within(RecordingAudioOutput& device, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (testing::peak(device.render(441)) > 0) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(AudioEngine, plays_a_cue_on_its_own_thread_and_ends_when_the_last_sender_goes) {
  auto device = std::make_shared<RecordingAudioOutput>();
  AudioRuntimeSettings settings;
  settings.interaction_volume = std::numeric_limits<float>::quiet_NaN();  // becomes 0.58, not silence
  {
    AudioEngine engine = start_audio_engine(settings, true, device, process_clock());
    const AudioSender& sender = engine.sender();
    ASSERT_TRUE(play_interaction_sfx(sender, " pet_pat ").has_value());
    EXPECT_TRUE(heard_within(*device, 5s));
  }
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (device.use_count() > 1 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(device.use_count(), 1) << "the thread let go of the device";
}

TEST(AudioEngine, stopping_ends_the_thread_while_senders_remain) {
  auto device = std::make_shared<RecordingAudioOutput>();
  AudioSender kept = [&] {
    AudioEngine engine = start_audio_engine(AudioRuntimeSettings{}, true, device, process_clock());
    for (int i = 0; i < 50; ++i) (void)play_interaction_sfx(engine.sender(), "pet_pat");
    AudioSender copy = engine.sender();
    engine.stop();
    EXPECT_EQ(device.use_count(), 1) << "the thread let go of the device";
    return copy;
  }();
  EXPECT_TRUE(play_interaction_sfx(kept, "pet_pat").has_value()) << "a send after the stop goes nowhere";
}

// A device whose fallback player fails by throwing, as a faulty binding might: each cue's failure
// is caught on the audio thread, which serves the next one.
class ThrowingFallbackDevice final : public platform::AudioOutput {
 public:
  std::expected<std::unique_ptr<platform::AudioStream>, std::string> open_default(const platform::PcmFormat&,
                                                                                  platform::PcmRender) override {
    return std::unexpected(std::string("no device"));
  }
  std::optional<std::string> default_device_id() override { return std::nullopt; }
  void play_fallback(platform::WavBytes) override {
    calls.fetch_add(1);
    throw std::runtime_error("driver fault");
  }
  std::atomic<int> calls{0};
};

TEST(AudioEngine, a_cue_that_throws_is_dropped_and_the_thread_serves_the_next) {
  auto device = std::make_shared<ThrowingFallbackDevice>();
  ::testing::internal::CaptureStderr();
  {
    AudioEngine engine = start_audio_engine(AudioRuntimeSettings{}, true, device, process_clock());
    for (int i = 0; i < 3; ++i) (void)play_interaction_sfx(engine.sender(), "pet_pat");
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (device->calls.load() < 3 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  std::size_t failures = 0;
  for (auto at = log.find("an audio command failed: driver fault"); at != std::string::npos;
       at = log.find("an audio command failed: driver fault", at + 1)) {
    ++failures;
  }
  // Each of the three was served; the same fault each time is one line.
  EXPECT_EQ(device->calls.load(), 3);
  EXPECT_EQ(failures, 1U) << log;
  EXPECT_EQ(device.use_count(), 1);
}

TEST(SoundCommands, unknown_names_are_ignored_and_still_answer_done) {
  AudioChannel channel = make_audio_channel();
  EXPECT_TRUE(play_interaction_sfx(channel.sender, "PET_PAT").has_value());
  EXPECT_TRUE(play_interaction_sfx(channel.sender, "").has_value());
  EXPECT_TRUE(preview_typing_tone_mode(channel.sender, "harpsichord", std::nullopt).has_value());
  EXPECT_TRUE(std::holds_alternative<ReceiveTimedOut>(channel.receiver.receive(150ms)));
  EXPECT_TRUE(play_interaction_sfx(channel.sender, "\u3000bubble_pop\n").has_value());
  EXPECT_EQ(std::get<AudioCommand>(channel.receiver.receive(0ns)), AudioCommand(PlayCue{{CueId::bubble_pop, 0, 0, 0}}));
}

TEST(SoundCommands, a_preview_sends_its_steps_as_one_timed_command) {
  AudioChannel channel = make_audio_channel();
  ASSERT_TRUE(preview_typing_tone_mode(channel.sender, "music_box", "nonsense").has_value());
  const Received got = channel.receiver.receive(0ns);
  ASSERT_TRUE(std::holds_alternative<AudioCommand>(got));
  const auto sent = std::get<PlayTimedCues>(std::get<AudioCommand>(got));
  ASSERT_EQ(sent.count, 6U);
  for (std::uint8_t step = 0; step < 6; ++step) {
    EXPECT_EQ(sent.steps[step],
              (TimedCue{step == 0 ? 0U : 108U, {CueId::tone_preview_step, step, pack_param(0, 2), 0}}));
  }
}

TEST(CueNames, parse_trims_white_space_and_compares_exactly) {
  struct Case {
    const char* text;
    std::optional<CueId> id;
  };
  const Case cases[] = {{"pet_pat", CueId::pet_pat},
                        {"  pet_pat\t", CueId::pet_pat},
                        {"PET_PAT", std::nullopt},
                        {"", std::nullopt},
                        {"stream_reset", CueId::stream_reset},
                        {"prompt_copied", CueId::prompt_copied},
                        {"stream_tick", std::nullopt},
                        {"pet_pat!", std::nullopt}};
  for (const Case& c : cases) {
    const auto cue = parse_interaction_cue(c.text);
    EXPECT_EQ(cue ? std::optional(cue->id) : std::nullopt, c.id) << c.text;
  }
  const auto a = parse_interaction_cue("typing_key_local");
  const auto b = parse_interaction_cue(" typing_key_local ");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, typing_key_cue(1, false, true, a->sequence));
  EXPECT_GE(a->sequence, 1U);
  EXPECT_EQ(b->sequence, a->sequence + 1);
  EXPECT_EQ(parse_typing_tone_mode(" chord_flow "), TypingToneMode::chord_flow);
  EXPECT_EQ(parse_typing_tone_mode("Piano"), std::nullopt);
  EXPECT_EQ(parse_piano_piece_id("auto_cycle"), PianoPieceId::auto_cycle);
  EXPECT_EQ(parse_piano_piece_id("twinkle_variations"), PianoPieceId::twinkle_variations);
  EXPECT_EQ(parse_piano_piece_id("fur-elise"), std::nullopt);
}

TEST(TimedCues, previews_and_the_chime_keep_their_step_counts_and_pauses) {
  const auto piano = tone_preview_steps(TypingToneMode::piano, std::nullopt);
  ASSERT_EQ(piano.size(), 6U);
  EXPECT_EQ(piano[0].pause_before_ms, 0U);
  EXPECT_EQ(piano[5].pause_before_ms, 108U);
  EXPECT_EQ(piano[5].cue, (InteractionCue{CueId::tone_preview_step, 5, pack_param(0, 1), 0}));
  const auto chord = tone_preview_steps(TypingToneMode::chord_flow, PianoPieceId::moonlight);
  ASSERT_EQ(chord.size(), 4U);
  EXPECT_EQ(chord[1].pause_before_ms, 88U);
  EXPECT_EQ(chord[1].cue.param, pack_param(5, 3));
  const auto chime = magic_chime_steps();
  ASSERT_EQ(chime.size(), 4U);
  EXPECT_EQ(chime[3], (TimedCue{56, {CueId::magic_chime_step, 3, 0, 0}}));

  AudioChannel channel = make_audio_channel();
  send_magic_chime(channel.sender);
  ASSERT_EQ(channel.receiver.pending(), 1U) << "one command; the audio thread times the steps";
  const auto sent = std::get<PlayTimedCues>(std::get<AudioCommand>(channel.receiver.receive(0ns)));
  ASSERT_EQ(sent.count, 4U);
  EXPECT_EQ(std::vector<TimedCue>(sent.steps.begin(), sent.steps.begin() + sent.count), chime);
  EXPECT_EQ(play_timed_cues(std::vector<TimedCue>(9, chime[1])).count, kMaxTimedCues) << "the rest is dropped";
}

std::size_t threads_of_this_process() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

TEST(AudioEngine, owns_every_thread_it_starts) {
  auto device = std::make_shared<pemo::doubles::RecordingAudioOutput>();
  const std::size_t before = threads_of_this_process();
  {
    AudioEngine engine = start_audio_engine(AudioRuntimeSettings{}, true, device, process_clock());
    ASSERT_TRUE(preview_typing_tone_mode(engine.sender(), "piano", std::nullopt).has_value());
    send_magic_chime(engine.sender());
    EXPECT_EQ(threads_of_this_process(), before + 1) << "the audio thread alone plays the timed steps";
    engine.stop();
  }
  EXPECT_EQ(threads_of_this_process(), before);
  EXPECT_EQ(device.use_count(), 1);
}

TEST(WavFileAudioOutput, saves_what_the_stream_played_as_a_wav_file) {
  const auto path = std::filesystem::path(PEMO_BINARY_DIR) / "tests" / "audio" / "typing_session.wav";
  pemo::doubles::WavFileAudioOutput sink(path);
  core::ManualClock clock;
  AudioOutput output(sink, clock, testing::builtin_banks());
  output.play_voice(Instrument::piano, 60 - 36, 0.8F, 1.0F);
  sink.render(4410);
  output.play_voice(Instrument::pebble, 1, 0.8F, 1.0F);
  sink.render(4410);
  ASSERT_TRUE(sink.save().has_value());
  const auto bytes = core::read_file_capped(path, 1 << 20);
  ASSERT_TRUE(bytes.has_value());
  ASSERT_EQ(bytes->size(), 44U + 2 * 8820);
  const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  const auto clip = decode_wav_clip(raw);
  ASSERT_TRUE(clip.has_value());
  EXPECT_EQ(clip->sample_rate, 44'100U);
  EXPECT_EQ(clip->samples->size(), 8820U);
}

}  // namespace
}  // namespace pemo::audio
