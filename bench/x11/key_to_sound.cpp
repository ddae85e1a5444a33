// Key to sound on a live X display (bench/key_to_sound.sh starts it): a key press, seen by the
// raw-input thread, a typing key sent to the audio engine, its tone played into a private
// PulseAudio null sink and recorded from that sink's monitor. Per key, in milliseconds:
//   - key to count: the press until the raw-input thread has counted it;
//   - count to sound: the typing key sent until the first non-silent sample comes back from the monitor;
//   - key to sound: both, the end-to-end figure.
// The bench polls the counters every 0.5 ms in place of the companion loop, whose own key poll
// (every 8 ms) adds its wait.
// On a plain Xvfb the keys are XTest keys and count as injected (Xvfb has no physical keyboard);
// their path through the server and the raw-input thread is that of a typed key. With
// PEMO_OUTER_DISPLAY set (bench/key_to_sound.sh --nested), they are pressed on that outer display
// into the window of the nested server this bench watches (Xephyr), which passes them on from its
// own keyboard: they arrive as a person's keys, counted as physical.
//   key_to_sound [keys=200]
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "audio/audio_engine.hpp"
#include "audio/device/monitor_recorder.hpp"
#include "audio/device/sound_server.hpp"
#include "core/clock.hpp"
#include "platform/audio_out/alsa_output.hpp"
#include "platform/audio_out/pulse_output.hpp"
#include "platform/x11/x11_input_threads.hpp"
#include "support/process_raw_input.hpp"

namespace {

using namespace pemo;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double percentile(std::vector<double> v, double p) {
  std::ranges::sort(v);
  return v[static_cast<std::size_t>(p * double(v.size() - 1) + 0.5)];
}

// The keyboard, through XTest on a connection of its own to `display` (null: this process's).
class XTestKeys {
 public:
  explicit XTestKeys(const char* display) : c_(xcb_connect(display, nullptr)) {
    if (xcb_connection_has_error(c_) == 0) root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~XTestKeys() { xcb_disconnect(c_); }
  XTestKeys(const XTestKeys&) = delete;
  XTestKeys& operator=(const XTestKeys&) = delete;
  [[nodiscard]] bool connected() const { return root_ != 0; }
  void press(std::uint8_t keycode) { send(XCB_KEY_PRESS, keycode); }
  void release(std::uint8_t keycode) { send(XCB_KEY_RELEASE, keycode); }

 private:
  void send(std::uint8_t type, std::uint8_t keycode) {
    xcb_test_fake_input(c_, type, keycode, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_flush(c_);
  }
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
};

Clock::time_point from_ns(std::int64_t ns) { return Clock::time_point(Clock::duration(ns)); }

// Waits until `ready` or `limit` has passed; false on the limit.
template <class Ready>
bool wait_for(Ready ready, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!ready()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(500us);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 200;
  audio::testing::SoundServer server;
  const char* outer = std::getenv("PEMO_OUTER_DISPLAY");
  XTestKeys keyboard(outer);
  if (!server.up() || !keyboard.connected()) {
    std::puts("key_to_sound: skipped, no PulseAudio daemon or no X display here");
    return 0;
  }
  auto& raw_input = test::process_raw_input();
  auto& counters = raw_input.counters();
  platform::x11::spawn_rawinput_thread_once(raw_input);
  static const core::SystemClock clock;
  auto pulse =
      std::make_shared<platform::audio_out::PulseOutput>(platform::audio_out::PulseOptions{.server = server.address()},
                                                         std::make_shared<platform::audio_out::AlsaOutput>("null"));
  const audio::AudioEngine engine = audio::start_audio_engine(audio::AudioRuntimeSettings{}, true, pulse, clock);
  audio::testing::MonitorRecorder monitor(server.address(), "pemo_test_sink");
  if (!monitor.recording() || !wait_for([&] { return counters.raw_input_registered.load(); }, 5s)) {
    std::puts("key_to_sound: skipped, the monitor or the raw-input thread did not start");
    return 0;
  }
  // A null sink holds a new stream back for its first block: let the engine's stream settle.
  std::this_thread::sleep_for(3s);

  constexpr std::uint8_t kKeyA = 38;  // "a" on Xvfb's keyboard
  std::vector<double> to_count;
  std::vector<double> to_sound;
  std::vector<double> total;
  int not_counted = 0;
  int not_heard = 0;
  for (int i = 1; i <= keys; ++i) {
    // Each key starts in silence, so its first sound is its own.
    (void)wait_for([&] { return ms_between(from_ns(monitor.last_sound_ns()), Clock::now()) > 40.0; }, 2s);
    auto& counted_as = outer != nullptr ? counters.physical_keystrokes : counters.injected_inputs;
    const std::uint32_t before = counted_as.load();
    monitor.arm();
    const auto pressed = Clock::now();
    keyboard.press(kKeyA);
    if (!wait_for([&] { return counted_as.load() != before; }, 500ms)) {
      ++not_counted;
      keyboard.release(kKeyA);
      continue;
    }
    const auto counted = Clock::now();
    engine.sender().send(audio::PlayCue{audio::typing_key_cue(1, false, false, static_cast<std::uint64_t>(i))});
    keyboard.release(kKeyA);
    if (!wait_for([&] { return monitor.heard_ns() > 0; }, 500ms)) {
      ++not_heard;
      continue;
    }
    const auto heard = from_ns(monitor.heard_ns());
    to_count.push_back(ms_between(pressed, counted));
    to_sound.push_back(ms_between(counted, heard));
    total.push_back(ms_between(pressed, heard));
  }
  if (total.empty()) {
    std::puts("key_to_sound: no key was heard");
    return 1;
  }
  std::printf("key to sound%s over %zu keys (%d not counted, %d not heard within 500 ms), median / p95 / max in ms:\n",
              outer != nullptr ? " (real keys through a nested X server)" : "", total.size(), not_counted, not_heard);
  for (const auto& [name, v] : {std::pair{"key to count", &to_count}, std::pair{"count to sound", &to_sound},
                                std::pair{"key to sound", &total}}) {
    std::printf("  %-15s %6.2f / %6.2f / %6.2f\n", name, percentile(*v, 0.5), percentile(*v, 0.95),
                percentile(*v, 1.0));
  }
  return 0;
}
