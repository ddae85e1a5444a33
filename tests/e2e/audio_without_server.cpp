// Without a sound server, a minute of typing tones through the program's audio thread and its
// Linux output (PulseAudio first, ALSA as the fallback) says the missing device on standard error
// at most twice (gone, and back), never once per tone.
#include <fcntl.h>
#include <unistd.h>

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
#include "core/clock.hpp"
#include "platform/audio_out/alsa_output.hpp"
#include "platform/audio_out/pulse_output.hpp"

namespace {

using namespace std::chrono_literals;
using namespace pemo;

constexpr auto kTypingFor = 60s;
constexpr auto kKeyEvery = 120ms;  // a steady typist's pace

// Standard error of the whole process goes to a file while the object lives.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(const std::filesystem::path& file) : saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~CapturedStandardError() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

 private:
  int saved_;
};

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(AudioWithoutServer, a_minute_of_typing_tones_says_the_missing_device_at_most_twice) {
  // No server answers there; ALSA keeps the machine's own configuration (its default device may
  // lead to the same absent server, or to no card at all).
  setenv("PULSE_SERVER", "unix:/nonexistent/pemo-no-sound-server", 1);
  const std::filesystem::path log = std::filesystem::path(::testing::TempDir()) / "audio_without_server.stderr";
  std::size_t keys = 0;
  {
    const CapturedStandardError captured(log);
    const core::SystemClock clock;
    auto device = std::make_shared<platform::audio_out::PulseOutput>(
        platform::audio_out::PulseOptions{}, std::make_shared<platform::audio_out::AlsaOutput>());
    const audio::AudioRuntimeSettings settings;  // sound and typing tones on
    audio::AudioEngine engine = audio::start_audio_engine(settings, true, device, clock);
    const auto end = std::chrono::steady_clock::now() + kTypingFor;
    while (std::chrono::steady_clock::now() < end) {
      ++keys;
      engine.sender().send(audio::PlayCue{{audio::CueId::typing_key, 1, 0, keys}});
      std::this_thread::sleep_for(kKeyEvery);
    }
    engine.stop();
  }
  const auto lines = lines_of(log);
  for (const auto& line : lines) std::cout << "  standard error: " << line << "\n";
  EXPECT_LE(lines.size(), 2U) << keys << " typing tones";
}
