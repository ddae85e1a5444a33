// The real outputs against a private PulseAudio server with a null sink that the test starts and
// stops by its process id; what reaches the sink is recorded with parec and measured with sox.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_engine.hpp"
#include "audio/sound_commands.hpp"
#include "platform/audio_out/alsa_output.hpp"
#include "platform/audio_out/pulse_output.hpp"
#include "sound_server.hpp"

namespace pemo::audio {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::SoundServer;
using testing::spawn;
using testing::stop;

struct Measured {
  double seconds = 0;  // from the first to the last sound above the noise floor
  double rms = 0;
};

// sox trims the silence at both ends, then measures what is left.
Measured measure(const fs::path& raw) {
  const std::string cmd = "sox -t raw -r 44100 -e signed -b 16 -c 1 '" + raw.string() +
                          "' -n silence 1 0.0005 0.2% reverse silence 1 0.0005 0.2% reverse stat 2>&1";
  Measured m;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return m;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text = line;
    const auto value = [&] { return std::atof(text.substr(text.find(':') + 1).c_str()); };
    if (text.starts_with("Length (seconds)")) m.seconds = value();
    if (text.starts_with("RMS     amplitude")) m.rms = value();
  }
  pclose(pipe);
  return m;
}

class SoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<SoundServer>();
    if (!server_->up()) GTEST_SKIP() << "the PulseAudio daemon could not start here";
    setenv("PULSE_SERVER", server_->address().c_str(), 1);  // for ALSA's pulse plugin and parec
  }
  void TearDown() override { unsetenv("PULSE_SERVER"); }

  // Records the sink while `play` runs, then measures it.
  template <class Play>
  Measured record(Play play) {
    const fs::path raw = server_->folder() / "recorded.raw";
    const pid_t parec = spawn({"parec", "-d", "pemo_test_sink.monitor", "--raw", "--format=s16le", "--rate=44100",
                               "--channels=1", "--latency-msec=20"},
                              {}, &raw);
    // Recording once parec writes what the monitor gives it (silence, in 20 ms pieces).
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until && (!fs::exists(raw) || fs::file_size(raw) == 0))
      std::this_thread::sleep_for(10ms);
    play();
    std::this_thread::sleep_for(900ms);
    stop(parec, SIGINT);
    return measure(raw);
  }

  std::unique_ptr<SoundServer> server_;
  core::SystemClock clock_;
};

TEST_F(SoundServerTest, a_cue_reaches_the_default_sink_through_pulseaudio) {
  auto alsa = std::make_shared<platform::audio_out::AlsaOutput>("null");
  auto pulse = std::make_shared<platform::audio_out::PulseOutput>(
      platform::audio_out::PulseOptions{.server = server_->address()}, alsa);
  AudioEngine engine = start_audio_engine(AudioRuntimeSettings{}, true, pulse, clock_);
  const AudioSender& sender = engine.sender();
  std::this_thread::sleep_for(2s);  // note banks rendered, stream open and past a null sink's first block
  const Measured m = record([&] { (void)play_interaction_sfx(sender, "pet_pat"); });
  EXPECT_NEAR(m.seconds, 0.24, 0.05) << "the pet_pat clip lasts 240 ms";
  EXPECT_GT(m.rms, 0.02);
}

TEST_F(SoundServerTest, without_a_stream_the_cue_takes_the_alsa_fallback) {
  auto alsa = std::make_shared<platform::audio_out::AlsaOutput>("pulse");
  auto pulse = std::make_shared<platform::audio_out::PulseOutput>(
      platform::audio_out::PulseOptions{.server = "unix:" + (server_->folder() / "nobody-here").string()}, alsa);
  ::testing::internal::CaptureStderr();
  AudioEngine engine = start_audio_engine(AudioRuntimeSettings{}, true, pulse, clock_);
  const AudioSender& sender = engine.sender();
  std::this_thread::sleep_for(800ms);
  const Measured m = record([&] { (void)play_interaction_sfx(sender, "optimize_done"); });
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(log.starts_with("[Audio] OutputStream::try_default failed: ")) << log;
  // The clip lasts 220 ms; ALSA's sound-server plugin may lose the head of a clip when it starts
  // late (seen in slow sanitizer builds), so only its presence and an upper bound are pinned.
  EXPECT_GT(m.seconds, 0.08);
  EXPECT_LT(m.seconds, 0.27);
  EXPECT_GT(m.rms, 0.02);
}

TEST(NoSoundServer, the_engine_stays_silent_and_responsive) {
  auto pulse = std::make_shared<platform::audio_out::PulseOutput>(
      platform::audio_out::PulseOptions{.server = "unix:/nonexistent/pemo-native"},
      std::make_shared<platform::audio_out::AlsaOutput>("null"));
  static const core::SystemClock clock;
  ::testing::internal::CaptureStderr();
  {
    AudioEngine engine = start_audio_engine(AudioRuntimeSettings{}, true, pulse, clock);
    const AudioSender& sender = engine.sender();
    for (int i = 0; i < 20; ++i) (void)play_interaction_sfx(sender, i % 2 == 0 ? "pet_pat" : "typing_key_local");
  }
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (pulse.use_count() > 1 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(pulse.use_count(), 1) << "the audio thread ended once its senders were gone";
}

}  // namespace
}  // namespace pemo::audio
