// What the 8 ms companion loop spends on the input sensor per pass, and what the raw-input thread
// spends per report. The budget for a pass is a small fraction of a millisecond.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "sensing/input_sensor.hpp"
#include "sensing/raw_input_decoder.hpp"
#include "sensing/window_classification.hpp"

using namespace pemo::sensing;
using pemo::platform::DesktopChange;
using pemo::platform::InputOrigin;
using pemo::platform::KeyCode;
using pemo::platform::KeyReport;
using pemo::platform::KeyRole;
using pemo::platform::KeyTransition;
using pemo::platform::MouseReport;
using pemo::platform::RawInputCounters;
using pemo::platform::RawInputTotals;

namespace {

constexpr Nanos kPass = 8'000'000;

// A key-poll pass: the page's pulses, then the keystroke counter, under the sensor's lock.
void BM_SensorKeyPollPass(benchmark::State& state) {
  Instant now = 1'000'000'000;
  SensorCell cell(InputSensorState(now, fidget_seed(0)));
  std::uint32_t keys = 0;
  for (auto _ : state) {
    now += kPass;
    keys += (now / kPass) % 5 == 0 ? 1U : 0U;  // about 150 keys a minute
    auto s = cell.lock();
    s->register_key_strikes(0, now);
    benchmark::DoNotOptimize(s->ingest_keystroke_counter({keys, ModifierReading::up}, now));
  }
}
BENCHMARK(BM_SensorKeyPollPass);

// The heaviest pass: keys, pointer counters and one step of the activity state machine.
void BM_SensorActivityPass(benchmark::State& state) {
  Instant now = 1'000'000'000;
  SensorCell cell(InputSensorState(now, fidget_seed(0)));
  std::uint32_t keys = 0;
  std::uint32_t buttons = 0;
  std::uint64_t clip = 0;
  for (auto _ : state) {
    now += 448'000'000;
    keys += 1;
    buttons += (keys % 7 == 0) ? 1U : 0U;
    clip += (keys % 50 == 0) ? 1U : 0U;
    auto s = cell.lock();
    s->register_key_strikes(0, now);
    (void)s->ingest_keystroke_counter({keys, ModifierReading::up}, now);
    s->feed_pointer_counters(PointerCounts{buttons, keys * 3}, now);
    benchmark::DoNotOptimize(s->tick_activity(clip, now, 0.448F));
  }
}
BENCHMARK(BM_SensorActivityPass);

void BM_DecodeKeyReport(benchmark::State& state) {
  RawInputCounters counters;
  RawInputDecoder decoder(counters);
  std::uint32_t tick = 1;
  for (auto _ : state) {
    tick += 40;
    decoder.key({KeyCode::from_virtual_key(0x41 + (tick % 26)), KeyTransition::down, InputOrigin::physical, tick});
  }
  benchmark::DoNotOptimize(counters.physical_keystrokes.load());
}
BENCHMARK(BM_DecodeKeyReport);

void BM_DecodeMouseReport(benchmark::State& state) {
  RawInputCounters counters;
  for (auto _ : state) decode_mouse_report(counters, {0, 1, -1, InputOrigin::physical});
  benchmark::DoNotOptimize(counters.pointer_moves.load());
}
BENCHMARK(BM_DecodeMouseReport);

void BM_OverlayTest(benchmark::State& state) {
  WindowUnderPoint w;
  w.process_name = "gnome-shell";
  w.class_name = "Mutter-x11-frames";
  w.width = 300;
  w.height = 200;
  w.monitor_width = 1920;
  w.monitor_height = 1080;
  w.pid = 10;
  w.own_pid = 20;
  w.ex_style = window_ex_style::kLayered | window_ex_style::kTopmost;
  for (auto _ : state) benchmark::DoNotOptimize(is_ignorable_overlay(w));
}
BENCHMARK(BM_OverlayTest);

}  // namespace

BENCHMARK_MAIN();
