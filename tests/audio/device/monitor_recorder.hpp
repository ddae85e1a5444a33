// What reaches a PulseAudio null sink, read from its monitor in small pieces on a thread of its
// own: when sound was first heard since the recorder was armed, when it was last heard, and how
// many non-silent samples came in all. For the key-to-sound benchmark and the real-keys desktop test.
#pragma once

#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <thread>

namespace pemo::audio::testing {

class MonitorRecorder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::uint32_t kRate = 44'100;
  static constexpr std::size_t kChunkFrames = 32;  // 0.7 ms per read from the monitor

  // Records `sink`'s monitor on the server at `server` (a PulseAudio address).
  MonitorRecorder(const std::string& server, const std::string& sink) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    const pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(kChunkFrames * sizeof(std::int16_t))};
    int error = 0;
    const std::string monitor = sink + ".monitor";
    stream_ = pa_simple_new(server.c_str(), "pemo-monitor", PA_STREAM_RECORD, monitor.c_str(), "monitor", &spec,
                            nullptr, &attr, &error);
    if (stream_ != nullptr) thread_ = std::jthread([this](std::stop_token stop) { record(stop); });
  }
  ~MonitorRecorder() {
    if (thread_.joinable()) {
      thread_.request_stop();
      thread_.join();
    }
    if (stream_ != nullptr) pa_simple_free(stream_);
  }
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  [[nodiscard]] bool recording() const { return stream_ != nullptr; }
  // Arms the recorder: the next non-silent piece is the sound of what is sent now.
  void arm() { heard_ns_ = 0; }
  // The steady-clock instant (ns) of the first sound since `arm` (0: none yet).
  [[nodiscard]] std::int64_t heard_ns() const { return heard_ns_.load(); }
  // The steady-clock instant (ns) of the last sound (0: none ever).
  [[nodiscard]] std::int64_t last_sound_ns() const { return last_sound_ns_.load(); }
  [[nodiscard]] std::uint64_t non_silent_samples() const { return non_silent_samples_.load(); }
  // Milliseconds of silence up to now (since the recorder started when nothing was heard yet).
  [[nodiscard]] double silent_ms() const {
    const std::int64_t last = std::max(last_sound_ns(), started_ns_);
    return static_cast<double>(Clock::now().time_since_epoch().count() - last) / 1e6;
  }

 private:
  void record(const std::stop_token& stop) {
    std::int16_t frames[kChunkFrames];
    while (!stop.stop_requested()) {
      if (pa_simple_read(stream_, frames, sizeof frames, nullptr) < 0) return;
      const auto loud = std::count_if(std::begin(frames), std::end(frames), [](std::int16_t s) { return s != 0; });
      if (loud == 0) continue;
      non_silent_samples_ += static_cast<std::uint64_t>(loud);
      const std::int64_t now = Clock::now().time_since_epoch().count();
      last_sound_ns_ = now;
      std::int64_t unset = 0;
      heard_ns_.compare_exchange_strong(unset, now);
    }
  }

  pa_simple* stream_ = nullptr;
  const std::int64_t started_ns_ = Clock::now().time_since_epoch().count();
  std::atomic<std::int64_t> heard_ns_{-1};
  std::atomic<std::int64_t> last_sound_ns_{0};
  std::atomic<std::uint64_t> non_silent_samples_{0};
  std::jthread thread_;
};

}  // namespace pemo::audio::testing
