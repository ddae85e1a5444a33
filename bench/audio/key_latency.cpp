// Key-to-sound latency on the PulseAudio path: from sending a typing key to the first non-silent
// sample our mixer hands to the server, over typing-speed keys into a private null sink, plus one
// key after a long silence, and the CPU time of the audio threads per second of typing.
//   audio_key_latency [keys=1000] [idle_seconds=60]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_engine.hpp"
#include "audio/device/sound_server.hpp"
#include "audio/planner_rng.hpp"
#include "core/clock.hpp"
#include "platform/audio_out/alsa_output.hpp"
#include "platform/audio_out/pulse_output.hpp"

namespace {

using namespace pemo;
using Clock = std::chrono::steady_clock;

std::atomic<std::int64_t> key_sent_ns{0};  // 0: no key waiting for its first sample
std::vector<double> latencies_ms;          // written by the stream thread only while a key waits
std::atomic<int> measured{0};

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Wraps the real output: notes when the first sound after a key leaves the mixer.
class TimedOutput final : public platform::AudioOutput {
 public:
  explicit TimedOutput(std::shared_ptr<platform::AudioOutput> inner) : inner_(std::move(inner)) {}
  std::expected<std::unique_ptr<platform::AudioStream>, std::string> open_default(const platform::PcmFormat& format,
                                                                                  platform::PcmRender render) override {
    return inner_->open_default(format, [render = std::move(render)](std::span<std::int16_t> frames) {
      render(frames);
      const std::int64_t sent = key_sent_ns.load();
      if (sent == 0) return;
      if (std::none_of(frames.begin(), frames.end(), [](std::int16_t s) { return s != 0; })) return;
      latencies_ms.push_back(static_cast<double>(now_ns() - sent) / 1e6);
      key_sent_ns = 0;
      ++measured;
    });
  }
  std::optional<std::string> default_device_id() override { return inner_->default_device_id(); }
  void play_fallback(platform::WavBytes wav) override { inner_->play_fallback(std::move(wav)); }

 private:
  std::shared_ptr<platform::AudioOutput> inner_;
};

// CPU nanoseconds of each of our threads whose name starts with "pemo-audio".
std::map<std::string, std::uint64_t> audio_thread_cpu() {
  std::map<std::string, std::uint64_t> cpu;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (!name.starts_with("pemo-audio")) continue;
    std::ifstream stat(task.path() / "schedstat");
    std::uint64_t on_cpu = 0;
    stat >> on_cpu;
    cpu[name] += on_cpu;
  }
  return cpu;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

// Sends one key and waits for its sound (at most 500 ms).
bool key(const audio::AudioSender& sender, std::uint64_t sequence) {
  const int before = measured.load();
  key_sent_ns = now_ns();
  sender.send(audio::PlayCue{audio::typing_key_cue(1, false, false, sequence)});
  const auto until = Clock::now() + std::chrono::milliseconds(500);
  while (measured.load() == before && Clock::now() < until) std::this_thread::sleep_for(std::chrono::microseconds(200));
  key_sent_ns = 0;
  return measured.load() != before;
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int idle_s = argc > 2 ? std::atoi(argv[2]) : 60;
  audio::testing::SoundServer server;
  if (!server.up()) {
    std::puts("audio_key_latency: skipped, the PulseAudio daemon could not start here");
    return 0;
  }
  static const core::SystemClock clock;
  auto pulse =
      std::make_shared<platform::audio_out::PulseOutput>(platform::audio_out::PulseOptions{.server = server.address()},
                                                         std::make_shared<platform::audio_out::AlsaOutput>("null"));
  const audio::AudioEngine engine =
      audio::start_audio_engine(audio::AudioRuntimeSettings{}, true, std::make_shared<TimedOutput>(pulse), clock);
  const audio::AudioSender& sender = engine.sender();
  // A null sink holds a new stream back for its first block (about 1.7 s here): start typing after it.
  std::this_thread::sleep_for(std::chrono::seconds(3));

  audio::PlannerRng rng{0x5EED};
  const auto cpu_before = audio_thread_cpu();
  const auto start = Clock::now();
  int lost = 0;
  for (int i = 1; i <= keys; ++i) {
    const auto next = Clock::now() + std::chrono::milliseconds(110 + rng.draw() % 140);  // 240..545 keys/min
    if (!key(sender, static_cast<std::uint64_t>(i))) ++lost;
    std::this_thread::sleep_until(next);
  }
  const double typing_s = std::chrono::duration<double>(Clock::now() - start).count();
  const auto cpu_after = audio_thread_cpu();
  const std::vector<double> typing = latencies_ms;

  std::this_thread::sleep_for(std::chrono::seconds(idle_s));
  const bool idle_heard = key(sender, static_cast<std::uint64_t>(keys + 1));

  std::printf("key-to-sound latency over %zu keys (%d silent): median %.2f ms, p95 %.2f ms, max %.2f ms\n",
              typing.size(), lost, percentile(typing, 0.5), percentile(typing, 0.95), percentile(typing, 1.0));
  std::printf("first key of the run: %.2f ms; key after %d s of silence: %s%.2f ms\n", typing.front(), idle_s,
              idle_heard ? "" : "not heard, ", idle_heard ? latencies_ms.back() : 0.0);
  for (const auto& [name, ns] : cpu_after) {
    const std::uint64_t before = cpu_before.contains(name) ? cpu_before.at(name) : 0;
    std::printf("CPU of %s while typing: %.2f ms per second\n", name.c_str(),
                static_cast<double>(ns - before) / 1e6 / typing_s);
  }
  return 0;
}
