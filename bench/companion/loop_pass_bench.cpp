// One pass of the companion loop on a scripted desktop with a manual clock, the pump's take after
// each: an idle fast pass (budget: median under 10 µs), the same tick at rest, a slow pass (under 100 µs), a pass that
// reads keystrokes, a pass of a drag; and an hour of virtual time, whose resident memory must stay
// flat. Each reports allocations per pass. Report the load average beside the figures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "allocation_count.hpp"
#include "companion/companion_activity_shared.hpp"
#include "companion/companion_loop.hpp"
#include "companion/scripted_loop_shell.hpp"
#include "doubles/scripted_focus_probe.hpp"
#include "sensing/raw_input_decoder.hpp"

using namespace pemo::companion;
namespace sensing = pemo::sensing;
namespace core = pemo::core;

namespace {

constexpr std::uint64_t kTickMs = 8;

// The loop with everything it talks to, started as the program starts it, sensing armed.
struct LoopBench {
  LoopBench() {
    shell.clock = &clock;
    shell.record_calls = false;
    shell.foreground.snapshot = sensing::ForegroundAppSnapshot{"gedit", 77, 100, 100, 1100, 800, 0, 4242, 77};
    shell.pointer = LoopPointer{779, 610, false, false, false, false};  // over a transparent part of the pet
    {
      auto c = controller.lock();
      c->companion_enabled = true;
      c->activity_shared = frame;
      c->sensor = std::make_shared<sensing::SensorCell>(sensing::InputSensorState::fresh(clock.monotonic_ns(), clock));
      c->perch.resting_position = sensing::Point{600.0, 500.0};
    }
    for (int i = 0; i < 40; ++i) tick();  // past the first slow passes: armed
  }

  void tick() {
    clock.advance_ms(kTickMs);
    run_pass(state, ctx);
    benchmark::DoNotOptimize(take_pet_frame(*frame));
    drain_audio();
  }
  // The audio thread's part: the cues are taken, so that sends find room as they would.
  void drain_audio() {
    while (audio.receiver.pending() > 0) benchmark::DoNotOptimize(audio.receiver.receive(std::chrono::nanoseconds(0)));
  }
  // Advances to just before the next slow pass, outside the timing.
  void skip_to_fast_pass() {
    while (elapsed_since(clock.monotonic_ns() + pemo::companion::millis(2 * kTickMs), *state.last_slow_pass_at) >=
           kSlowPassInterval) {
      tick();
    }
  }

  core::ManualClock clock{1'000 * 1'000'000'000ULL};
  core::Guarded<CompanionController> controller;
  std::shared_ptr<CompanionActivityShared> frame = std::make_shared<CompanionActivityShared>();
  pemo::platform::RawInputCounters counters;
  sensing::RawInputDecoder raw_input{counters};
  sensing::PointerPollCell pointer_poll;
  pemo::platform::NoDesktop desktop;
  sensing::NoFocusProbe focus_probe;
  pemo::audio::AudioChannel audio = pemo::audio::make_audio_channel();
  testing_support::ScriptedLoopShell shell;
  testing_support::ScriptedMagicHint magic;
  CompanionLoopContext ctx{clock,       controller,   *frame, raw_input, pointer_poll,           desktop,
                           focus_probe, audio.sender, shell,  magic,     [](std::string_view) {}};
  CompanionLoopState state = start_companion_loop_state(clock.monotonic_ns(), clock.wall_ms());
};

// Fast ticks only: the slow ones fall outside the timing.
void time_fast_ticks(benchmark::State& st, LoopBench& b) {
  const auto before = pemo::bench::allocations_so_far();
  for (auto _ : st) {
    st.PauseTiming();
    b.skip_to_fast_pass();
    b.clock.advance_ms(kTickMs);
    st.ResumeTiming();
    run_pass(b.state, b.ctx);
    benchmark::DoNotOptimize(take_pet_frame(*b.frame));
  }
  pemo::bench::report_allocations(st, before, "allocs/pass");
}

// Without raw input every fast tick runs a whole pass.
void BM_idle_fast_pass(benchmark::State& st) {
  LoopBench b;
  time_fast_ticks(st, b);
}
BENCHMARK(BM_idle_fast_pass);

// The same tick at rest (raw input running, the pointer's last reading standing): no pass runs.
void BM_idle_tick_at_rest(benchmark::State& st) {
  LoopBench b;
  b.counters.raw_input_registered = true;
  b.shell.resting.pointer_fresh_until = ~Instant{0};
  time_fast_ticks(st, b);
}
BENCHMARK(BM_idle_tick_at_rest);

void BM_slow_pass(benchmark::State& st) {
  LoopBench b;
  const auto before = pemo::bench::allocations_so_far();
  for (auto _ : st) {
    st.PauseTiming();
    b.clock.advance_ms(224);
    st.ResumeTiming();
    run_pass(b.state, b.ctx);
    benchmark::DoNotOptimize(take_pet_frame(*b.frame));
  }
  pemo::bench::report_allocations(st, before, "allocs/pass");
}
BENCHMARK(BM_slow_pass);

// A fast pass that reads three new keystrokes: a strike, a cue, the hint withdrawn.
void BM_typing_pass(benchmark::State& st) {
  LoopBench b;
  const auto before = pemo::bench::allocations_so_far();
  for (auto _ : st) {
    st.PauseTiming();
    b.skip_to_fast_pass();
    b.counters.physical_keystrokes.fetch_add(3);
    b.clock.advance_ms(kTickMs);
    st.ResumeTiming();
    run_pass(b.state, b.ctx);
    benchmark::DoNotOptimize(take_pet_frame(*b.frame));
  }
  pemo::bench::report_allocations(st, before, "allocs/pass");
}
BENCHMARK(BM_typing_pass);

// The pet held by the left button and carried along, one step per pass.
void BM_drag_pass(benchmark::State& st) {
  LoopBench b;
  b.shell.pointer = LoopPointer{700, 610, true, true, false, false};  // on the body
  b.shell.left_down_now = true;
  b.tick();
  double x = 700;
  const auto before = pemo::bench::allocations_so_far();
  for (auto _ : st) {
    st.PauseTiming();
    x = x > 1'000 ? 700 : x + 3;
    b.shell.pointer->x = x;
    b.clock.advance_ms(kTickMs);
    st.ResumeTiming();
    run_pass(b.state, b.ctx);
    benchmark::DoNotOptimize(take_pet_frame(*b.frame));
  }
  pemo::bench::report_allocations(st, before, "allocs/pass");
}
BENCHMARK(BM_drag_pass);

std::uint64_t resident_kib() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  statm >> size >> resident;
  return resident * 4;
}

// 450,000 passes: an hour at 8 ms, typing now and then.
void BM_an_hour_of_passes(benchmark::State& st) {
  for (auto _ : st) {
    LoopBench b;
    for (int i = 0; i < 45'000; ++i) b.tick();
    const auto rss_before = resident_kib();
    for (int i = 0; i < 450'000; ++i) {
      if (i % 50 == 0) b.counters.physical_keystrokes.fetch_add(2);
      b.tick();
    }
    st.counters["rss_kib_after_6_min"] = static_cast<double>(rss_before);
    st.counters["rss_kib_after_66_min"] = static_cast<double>(resident_kib());
  }
}
BENCHMARK(BM_an_hour_of_passes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
