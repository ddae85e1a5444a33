#include "companion/companion_loop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "companion/companion_activity_shared.hpp"
#include "companion/loop_pointer_pass.hpp"
#include "companion/scripted_loop_shell.hpp"
#include "doubles/scripted_focus_probe.hpp"
#include "doubles/sim_desktop.hpp"
#include "sensing/raw_input_decoder.hpp"

namespace pemo::companion::loop_test {

using testing_support::ScriptedLoopShell;
using testing_support::ScriptedMagicHint;

sensing::ForegroundAppSnapshot editor_window(std::uint32_t pid = 4242, std::uint32_t window_id = 77) {
  sensing::ForegroundAppSnapshot s;
  s.process_name = "gedit";
  s.window = window_id;
  s.window_id = window_id;
  s.pid = pid;
  s.left = 100;
  s.top = 100;
  s.right = 1100;
  s.bottom = 800;
  s.work_top = 0;
  return s;
}

class CompanionLoop : public ::testing::Test {
 public:
  CompanionLoop() {
    shell.clock = &clock;
    shell.foreground.snapshot = editor_window();
    auto c = controller.lock();
    c->companion_enabled = true;
    c->activity_shared = frame;
    c->sensor = std::make_shared<sensing::SensorCell>(sensing::InputSensorState::fresh(clock.monotonic_ns(), clock));
    c->perch.resting_position = sensing::Point{600.0, 500.0};
  }

  // One tick `ms` after the previous one.
  void tick(std::uint64_t ms = 8) {
    clock.advance_ms(ms);
    run_pass(state, ctx);
  }
  void ticks_for(std::uint64_t ms) {
    for (std::uint64_t t = 0; t < ms; t += 8) tick();
  }
  // Ticks until the next slow pass has run (sensing is armed by the first one).
  void run_to_slow_pass() {
    const auto before = controller.lock()->sample_seq;
    while (controller.lock()->sample_seq == before) tick();
  }
  PetFrame take() { return take_pet_frame(*frame); }
  std::vector<audio::InteractionCue> cues() {
    std::vector<audio::InteractionCue> out;
    for (;;) {
      auto got = audio_channel.receiver.receive(std::chrono::nanoseconds(0));
      auto* command = std::get_if<audio::AudioCommand>(&got);
      if (command == nullptr) return out;
      if (auto* play = std::get_if<audio::PlayCue>(command)) out.push_back(play->cue);
    }
  }
  std::uint64_t generation() { return controller.lock()->probe_epoch->load(); }
  void type(std::uint32_t keys) { counters.physical_keystrokes.fetch_add(keys); }
  void point_at(double dx, double dy, bool left = false, bool physical = true) {
    shell.pointer = LoopPointer{shell.position->x + dx, shell.position->y + dy, left, left && physical, false, false};
  }

  core::ManualClock clock{1'000 * 1'000'000'000ULL};  // far enough from 0 to date a sensor 90 s back
  core::Guarded<CompanionController> controller;
  std::shared_ptr<CompanionActivityShared> frame = std::make_shared<CompanionActivityShared>();
  platform::RawInputCounters counters;
  sensing::RawInputDecoder raw_input{counters};
  sensing::PointerPollCell pointer_poll;
  platform::NoDesktop desktop;
  pemo::doubles::ScriptedFocusProbe focus_probe{&clock};
  audio::AudioChannel audio_channel = audio::make_audio_channel();
  ScriptedLoopShell shell;
  ScriptedMagicHint magic;
  std::vector<std::string> errors;
  CompanionLoopContext ctx{clock,
                           controller,
                           *frame,
                           raw_input,
                           pointer_poll,
                           desktop,
                           focus_probe,
                           audio_channel.sender,
                           shell,
                           magic,
                           [this](std::string_view line) { errors.emplace_back(line); }};
  CompanionLoopState state = start_companion_loop_state(clock.monotonic_ns(), clock.wall_ms());
};

TEST_F(CompanionLoop, the_first_tick_is_a_slow_pass_and_the_second_is_not) {
  tick();
  EXPECT_TRUE(take().sample) << "a slow pass queues a companion sample";
  EXPECT_EQ(shell.busy_checks, std::vector<bool>{true});
  tick();
  EXPECT_FALSE(take().sample);
  EXPECT_EQ(shell.busy_checks, (std::vector<bool>{true, false})) << "armed: the fast pass asks the cached flags";
  ticks_for(224 - 16);
  tick();
  EXPECT_TRUE(take().sample) << "224 ms after the first";
}

TEST_F(CompanionLoop, a_resume_resets_armed_sensing_once_with_the_focus_reason) {
  struct Case {
    const char* name;
    std::function<void(core::ManualClock&)> gap;
    bool resumed;
  };
  const std::vector<Case> cases = {
      {"3.5 s asleep", [](core::ManualClock& c) { c.advance_ms(3'500); }, true},
      {"monotonic 3 s exactly", [](core::ManualClock& c) { c.advance_ns(3'000'000'000ULL - 8'000'000ULL); }, false},
      {"wall clock an hour ahead", [](core::ManualClock& c) { c.set_wall_ms(c.wall_ms() + 3'600'000); }, true},
      {"wall clock an hour back", [](core::ManualClock& c) { c.set_wall_ms(c.wall_ms() - 3'600'000); }, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    run_to_slow_pass();
    ASSERT_TRUE(controller.lock()->sensing);
    (void)take();
    const auto before = generation();
    k.gap(clock);
    tick();
    const PetFrame f = take();
    if (k.resumed) {
      EXPECT_EQ(f.interrupt_reason, InterruptReason::focus);
      EXPECT_EQ(generation(), before + 1);
      EXPECT_TRUE(f.sample) << "a resume is a slow pass";
      EXPECT_FALSE(controller.lock()->sensing);
    } else {
      EXPECT_FALSE(f.interrupt_reason);
      EXPECT_EQ(generation(), before);
    }
  }
}

TEST_F(CompanionLoop, a_busy_overlay_keeps_sensing_off_no_strikes_no_probes) {
  shell.busy = OverlayBusy::busy;
  tick();
  type(3);
  ticks_for(500);
  EXPECT_FALSE(controller.lock()->sensing);
  EXPECT_EQ(controller.lock()->strike_seq, 0U);
  EXPECT_TRUE(shell.capture_budgets.empty());
  EXPECT_TRUE(focus_probe.requests().empty());
  const PetFrame f = take();
  ASSERT_TRUE(f.sample);
  EXPECT_FALSE(f.sample->sample.enabled);
}

TEST_F(CompanionLoop, a_main_thread_that_cannot_answer_disarms_with_the_disabled_reason) {
  run_to_slow_pass();
  (void)take();
  shell.busy = OverlayBusy::unavailable;
  tick();
  EXPECT_FALSE(controller.lock()->sensing);
  EXPECT_EQ(take().interrupt_reason, InterruptReason::disabled);
}

TEST_F(CompanionLoop, a_late_or_stale_foreground_probe_is_discarded) {
  struct Case {
    const char* name;
    std::function<void(CompanionLoop&)> during;
  };
  const std::vector<Case> cases = {
      {"after its 220 ms deadline", [](CompanionLoop& t) { t.clock.advance_ms(221); }},
      {"after a drag moved the generation on",
       [](CompanionLoop& t) { t.controller.lock()->probe_epoch->fetch_add(1); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    run_to_slow_pass();
    shell.during_capture = [&] { k.during(*this); };
    focus_probe.queue(pemo::doubles::found_box(200, 300, 900, 340, 90));
    const auto asked = focus_probe.requests().size();
    run_to_slow_pass();
    shell.during_capture = nullptr;
    EXPECT_EQ(focus_probe.requests().size(), asked) << "no perch probe on a discarded foreground";
    EXPECT_FALSE(controller.lock()->perch.perched());
  }
}

TEST_F(CompanionLoop, probes_slower_than_44_ms_ask_about_the_overlay_again) {
  run_to_slow_pass();
  shell.busy_checks.clear();
  shell.during_capture = [&] { clock.advance_ms(60); };
  run_to_slow_pass();
  ASSERT_GE(shell.busy_checks.size(), 2U);
  EXPECT_EQ(shell.busy_checks.back(), true) << "the second check of a slow pass refreshes";
  EXPECT_EQ(shell.busy_checks[shell.busy_checks.size() - 2], true);
}

TEST(CompanionLoopHitTest, solid_and_transparent_points_of_the_pet_window) {
  struct Case {
    double dx, dy;
    bool perched, bubble, solid;
  };
  const Case cases[] = {
      {179, 110, false, false, false},  // right of the body and the tail
      {100, 110, false, false, true},   // the body
      {90, 20, false, true, true},      // the bubble band while shown
      {90, 20, false, false, false},    // the same point without the bubble
      {-1, 110, false, false, true},    // 1 px left of the window
      {181, 110, false, false, true},   // 1 px right of it
      {100, 221, false, false, true},   // below it
      {100, 190, true, false, false},   // perched: below the body
      {100, 170, true, false, true},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(pet_point_solid(k.dx, k.dy, k.perched, k.bubble), k.solid)
        << k.dx << "," << k.dy << (k.perched ? " perched" : "") << (k.bubble ? " bubble" : "");
  }
}

TEST_F(CompanionLoop, the_window_turns_click_through_only_over_transparent_parts_and_only_on_change) {
  point_at(179, 110);
  tick();
  EXPECT_EQ(take().click_through, true);
  tick();
  EXPECT_FALSE(take().click_through) << "unchanged: nothing queued";
  point_at(100, 110);
  tick();
  EXPECT_EQ(take().click_through, false);
  point_at(90, 20);
  tick();
  EXPECT_EQ(take().click_through, true);
  magic.current = magic::MagicPhase::suggest_ready;
  tick();
  EXPECT_EQ(take().click_through, false) << "the bubble is part of the character";
  magic.current = magic::MagicPhase::idle;
  tick();
  EXPECT_EQ(take().click_through, true);
  point_at(-1, 110);
  tick();
  EXPECT_EQ(take().click_through, false) << "1 px left of the window";
}

TEST_F(CompanionLoop, a_click_through_the_window_schedules_five_reprobes) {
  struct Case {
    const char* name;
    double moved;
    std::uint64_t held_ms;
    bool physical;
    bool reprobes;
  };
  const Case cases[] = {
      {"30 px for 1.1 s", 30, 1'096, true, true},
      {"40 px", 40, 200, true, false},
      {"1.3 s", 10, 1'304, true, false},
      {"injected", 10, 200, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    state.reprobe.reset();
    point_at(179, 110, true, k.physical);
    tick();
    point_at(179, 110 - k.moved, true, k.physical);
    ticks_for(k.held_ms);
    point_at(179, 110 - k.moved);
    tick();
    EXPECT_EQ(state.reprobe.has_value(), k.reprobes);
    if (!k.reprobes) continue;
    const Instant clicked = state.reprobe->started_at;
    std::vector<Nanos> fired;
    for (std::uint8_t seen = 0; state.reprobe;) {
      tick();
      const std::uint8_t step = state.reprobe ? state.reprobe->step : 5;
      if (step != seen) fired.push_back(clock.monotonic_ns() - clicked);
      seen = step;
    }
    ASSERT_EQ(fired.size(), 5U);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_GE(fired[i], kReprobeDelays[i]);
      EXPECT_LT(fired[i], kReprobeDelays[i] + millis(8));
    }
  }
}

TEST_F(CompanionLoop, five_keys_in_a_fast_pass_make_one_strike_and_a_cue_for_four) {
  run_to_slow_pass();
  tick();
  (void)take();
  (void)cues();
  type(5);
  tick();
  const PetFrame f = take();
  ASSERT_TRUE(f.key_strike);
  EXPECT_EQ(f.key_strike->seq, 1U);
  const auto played = cues();
  ASSERT_EQ(played.size(), 1U);
  EXPECT_EQ(played[0].id, audio::CueId::typing_key);
  EXPECT_EQ(played[0].arg, 4);
  EXPECT_EQ(played[0].sequence, 1U);
}

TEST_F(CompanionLoop, keys_read_in_a_slow_pass_ride_with_the_sample) {
  run_to_slow_pass();
  tick();
  (void)take();
  while (elapsed_since(clock.monotonic_ns() + millis(8), *state.last_slow_pass_at) < kSlowPassInterval) tick();
  (void)take();
  type(2);
  tick();
  const PetFrame f = take();
  ASSERT_TRUE(f.sample);
  ASSERT_TRUE(f.key_strike);
  EXPECT_EQ(f.key_strike->seq, controller.lock()->strike_seq) << "the strike built for the sample, not a separate one";
  const auto played = cues();
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.back().id, audio::CueId::typing_key);
}

TEST_F(CompanionLoop, typing_after_quiet_probes_with_220_ms_and_acquires) {
  run_to_slow_pass();
  ticks_for(1'500);
  run_to_slow_pass();  // so that the next pass is a fast one
  shell.capture_budgets.clear();
  const auto asked = focus_probe.requests().size();
  type(1);
  tick();
  ASSERT_EQ(shell.capture_budgets.size(), 1U);
  EXPECT_EQ(shell.capture_budgets[0], millis(220));
  EXPECT_GT(focus_probe.requests().size(), asked) << "the acquire pass asks the focus probe";
}

TEST_F(CompanionLoop, while_perched_typing_follows_at_most_every_32_ms_and_stops_after_quiet) {
  run_to_slow_pass();
  {
    auto c = controller.lock();
    c->perch.current_target =
        sensing::PerchTarget{sensing::InputBox{200, 900, 300, 340, 77}, "gedit", "input_box", 300, 120};
    c->perch.position = sensing::Point{300, 120};
    c->perch.keep_until = clock.monotonic_ns() + millis(60'000);
  }
  for (int i = 0; i < 200; ++i) focus_probe.queue(pemo::doubles::found_box(200, 300, 900, 340, 90));
  tick();
  std::vector<Instant> follows;
  std::vector<Nanos> budgets;
  for (int i = 0; i < 40; ++i) {
    if (i % 2 == 0) type(1);
    const auto before = shell.capture_budgets.size();
    const Instant at = clock.monotonic_ns() + millis(8);
    const bool slow = elapsed_since(at, *state.last_slow_pass_at) >= kSlowPassInterval;
    tick();
    if (shell.capture_budgets.size() > before && !slow) {
      follows.push_back(at);
      budgets.push_back(shell.capture_budgets.back());
    }
  }
  ASSERT_GE(follows.size(), 3U);
  for (std::size_t i = 1; i < follows.size(); ++i) EXPECT_GE(follows[i] - follows[i - 1], millis(32));
  for (Nanos b : budgets) EXPECT_EQ(b, millis(45));
  ticks_for(400);
  const auto before = shell.capture_budgets.size();
  const Instant quiet_from = clock.monotonic_ns();
  int fast_captures = 0;
  for (int i = 0; i < 20; ++i) {
    const auto n = shell.capture_budgets.size();
    const bool slow = elapsed_since(clock.monotonic_ns() + millis(8), *state.last_slow_pass_at) >= kSlowPassInterval;
    tick();
    if (shell.capture_budgets.size() > n && !slow) ++fast_captures;
  }
  EXPECT_EQ(fast_captures, 0) << "no follow pass 400 ms after the last strike (" << before << " before, from "
                              << quiet_from << ")";
  counters.window_events.fetch_add(1);
  const auto n = shell.capture_budgets.size();
  tick();
  EXPECT_EQ(shell.capture_budgets.size(), n + 1) << "a window event still brings one";
}

TEST_F(CompanionLoop, a_sample_counts_at_most_12_strikes) {
  run_to_slow_pass();
  for (int i = 0; i < 4; ++i) {
    type(5);
    tick();
  }
  run_to_slow_pass();
  const PetFrame f = take();
  ASSERT_TRUE(f.sample);
  EXPECT_EQ(f.sample->sample.count, 12U);
  EXPECT_TRUE(f.sample->sample.enabled);
}

TEST_F(CompanionLoop, with_the_companion_off_samples_say_so_and_carry_nothing) {
  controller.lock()->companion_enabled = false;
  type(4);
  ticks_for(800);
  EXPECT_TRUE(shell.busy_checks.empty()) << "no busy check while off";
  const PetFrame f = take();
  ASSERT_TRUE(f.sample);
  const auto& s = f.sample->sample;
  EXPECT_FALSE(s.enabled);
  EXPECT_EQ(s.count, 0U);
  EXPECT_EQ(s.idle_ms, 0U);
  EXPECT_FALSE(s.perched);
  EXPECT_FALSE(f.key_strike);
}

TEST_F(CompanionLoop, the_stroll_planner_wakes_at_30_s_idle_but_not_at_90_s) {
  struct Case {
    std::uint64_t idle_ms;
    bool armed;
  };
  for (const Case k : {Case{30'000, true}, Case{90'000, false}}) {
    SCOPED_TRACE(k.idle_ms);
    state.stroll_state = PetStrollState{};
    {
      auto c = controller.lock();
      c->sensing = true;
      c->sensor = std::make_shared<sensing::SensorCell>(
          sensing::InputSensorState::fresh(clock.monotonic_ns() - millis(k.idle_ms), clock));
    }
    point_at(179, 110);  // over a transparent part
    tick();
    tick();
    EXPECT_EQ(state.stroll_state.next_stroll_at.has_value(), k.armed);
  }
}

// Idle for 30 s with the pointer over a transparent part of her window, she may stroll; each of
// these alone holds her, so the planner is never even armed.
TEST_F(CompanionLoop, the_stroll_waits_while_anything_holds_her) {
  struct Case {
    const char* holds;
    std::function<void(CompanionLoop&)> apply;
  };
  const std::vector<Case> cases{
      {"nothing", [](CompanionLoop&) {}},
      {"the pointer 1 px left of her window", [](CompanionLoop& t) { t.point_at(-1, 110); }},
      {"the pointer parked far away", [](CompanionLoop& t) { t.point_at(-560, -480); }},
      {"the pointer over her body", [](CompanionLoop& t) { t.point_at(100, 110); }},
      {"a press on her", [](CompanionLoop& t) { t.point_at(100, 110, true); }},
      {"a drag of her", [](CompanionLoop& t) { t.controller.lock()->perch.dragging = true; }},
      {"a perch move under way",
       [](CompanionLoop& t) {
         t.controller.lock()->perch.motion_to = sensing::Point{700.0, 500.0};
       }},
      {"the user typing", [](CompanionLoop& t) { t.type(3); }},
      {"the panel open", [](CompanionLoop& t) { t.shell.panel_visible = true; }},
      {"an in-place offer showing", [](CompanionLoop& t) { t.magic.current = magic::MagicPhase::suggest_ready; }},
      {"her window hidden", [](CompanionLoop& t) { t.shell.shown = false; }},
      {"the companion switched off", [](CompanionLoop& t) { t.controller.lock()->companion_enabled = false; }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.holds);
    state.stroll_state = PetStrollState{};
    shell.panel_visible = false;
    shell.shown = true;
    magic.current = magic::MagicPhase::idle;
    {
      auto c = controller.lock();
      c->companion_enabled = true;
      c->sensing = true;
      c->perch.dragging = false;
      c->perch.motion_to.reset();
      c->sensor = std::make_shared<sensing::SensorCell>(
          sensing::InputSensorState::fresh(clock.monotonic_ns() - millis(30'000), clock));
    }
    point_at(-1, 110);
    tick();  // held by the pointer outside her window while the keys are first read
    point_at(179, 110);
    k.apply(*this);
    tick();
    tick();
    EXPECT_EQ(state.stroll_state.next_stroll_at.has_value(), std::string_view(k.holds) == "nothing");
    point_at(-1, 110);
    tick();  // a press ends before the next case
    (void)take();
  }
}

TEST_F(CompanionLoop, a_walk_moves_her_window_and_stops_when_the_pointer_comes_over_her) {
  {
    auto c = controller.lock();
    c->sensing = true;
    c->sensor = std::make_shared<sensing::SensorCell>(
        sensing::InputSensorState::fresh(clock.monotonic_ns() - millis(30'000), clock));
  }
  point_at(90, 8);  // above her head: transparent, wherever the walk takes her within 90 px
  tick();
  ASSERT_TRUE(state.stroll_state.next_stroll_at.has_value());
  while (clock.monotonic_ns() < *state.stroll_state.next_stroll_at) tick(1'000);
  tick();
  ASSERT_TRUE(state.stroll_state.walking);
  const PetFrame started = take();
  ASSERT_TRUE(started.stroll);
  EXPECT_EQ(started.stroll->phase, "walking");
  const double from = shell.position->x;
  ticks_for(400);
  const double walked = shell.position->x - from;
  EXPECT_NEAR(std::abs(walked), 42.0 * 0.4, 1.0) << "her window walks 42 px a second";
  EXPECT_EQ(walked > 0 ? 1 : -1, started.stroll->dir);
  (void)take();

  point_at(100, 110);  // over her body
  tick();
  const PetFrame stopped = take();
  ASSERT_TRUE(stopped.stroll);
  EXPECT_EQ(stopped.stroll->phase, "stopped");
  EXPECT_FALSE(state.stroll_state.walking);
  const double held = shell.position->x;
  ticks_for(2'000);
  EXPECT_EQ(shell.position->x, held) << "she stands still under the pointer";
}

TEST_F(CompanionLoop, a_failing_pass_is_reported_once_a_minute_and_the_loop_goes_on) {
  shell.on_pointer_read = [] { throw std::runtime_error("pointer gone"); };
  ticks_for(800);
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0], "[Companion] pass failed: pointer gone\n");
  ticks_for(60'000);
  EXPECT_EQ(errors.size(), 2U);
  shell.on_pointer_read = nullptr;
  run_to_slow_pass();
  EXPECT_TRUE(take().sample) << "passes run whole again";
}

TEST_F(CompanionLoop, each_new_application_in_front_is_asked_once_to_wake_its_accessibility) {
  run_to_slow_pass();
  run_to_slow_pass();
  EXPECT_EQ(focus_probe.woken(), std::vector<std::uint32_t>{4242}) << "the first application, once";
  shell.foreground.snapshot = editor_window(5151, 88);
  run_to_slow_pass();
  run_to_slow_pass();
  EXPECT_EQ(focus_probe.woken(), (std::vector<std::uint32_t>{4242, 5151}));
  shell.foreground.snapshot = editor_window(0, 99);
  run_to_slow_pass();
  EXPECT_EQ(focus_probe.woken(), (std::vector<std::uint32_t>{4242, 5151})) << "no process to wake";
}

TEST_F(CompanionLoop, a_poisoned_controller_is_restored_with_a_focus_reset) {
  run_to_slow_pass();
  (void)take();
  const auto before = generation();
  controller.poison_for_test();
  tick();
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0], std::string("[Companion] pass failed: ") + std::string(core::kPoisonedLock) + "\n");
  EXPECT_FALSE(controller.poisoned());
  EXPECT_EQ(take().interrupt_reason, InterruptReason::focus);
  EXPECT_EQ(generation(), before + 1);
  run_to_slow_pass();
  EXPECT_TRUE(controller.lock()->sensing) << "armed again by the next free check";
}

// At rest: the pet stands free, the pointer rests over a transparent part, sensing is armed, raw
// input runs and the pointer's last reading stands; the simulated desktop stands behind the loop.
class CompanionLoopAtRest : public CompanionLoop {
 public:
  CompanionLoopAtRest() {
    counters.raw_input_registered = true;
    shell.resting.pointer_fresh_until = ~Instant{0};
    shell.on_pointer_read = [this] { ++pointer_reads; };
    point_at(179, 110);
    settle();
  }

  void sim_tick() {
    clock.advance_ms(8);
    run_pass(state, sim_ctx);
  }
  // Right after a slow pass, one fast pass that leaves the loop at rest.
  void settle() {
    const auto before = controller.lock()->sample_seq;
    while (controller.lock()->sample_seq == before) sim_tick();
    sim_tick();
  }

  struct Costs {
    std::uint64_t desktop_requests;
    std::uint64_t controller_locks;
    std::uint64_t poll_locks;
    int pointer_reads;
    int magic_reads;
    std::size_t busy_checks;
    bool operator==(const Costs&) const = default;
  };
  Costs costs() const {
    return {sim_desktop.requests(), controller.acquisitions(), pointer_poll.acquisitions(),
            pointer_reads,          magic.phase_reads,         shell.busy_checks.size()};
  }

  int pointer_reads = 0;
  pemo::doubles::SimDesktop sim_desktop;
  CompanionLoopContext sim_ctx{clock,
                               controller,
                               *frame,
                               raw_input,
                               pointer_poll,
                               sim_desktop,
                               focus_probe,
                               audio_channel.sender,
                               shell,
                               magic,
                               [this](std::string_view line) { errors.emplace_back(line); }};
};

TEST_F(CompanionLoopAtRest, idle_ticks_take_no_lock_and_ask_the_desktop_nothing_and_slow_passes_keep_their_time) {
  ASSERT_TRUE(state.rest.has_value());
  const auto slow_at = *state.last_slow_pass_at;
  (void)take();
  const Costs before = costs();
  std::uint64_t ticks = 0;
  while (clock.monotonic_ns() + millis(8) - slow_at < kSlowPassInterval) {
    sim_tick();
    ++ticks;
  }
  EXPECT_GE(ticks, 20U);
  EXPECT_EQ(costs(), before) << "no desktop request, no lock, no pointer or optimizer read";
  EXPECT_EQ(state.last_slow_pass_at, slow_at);
  EXPECT_EQ(state.last_key_poll_at, clock.monotonic_ns()) << "the key poll's time moves on";

  sim_tick();
  EXPECT_EQ(*state.last_slow_pass_at, clock.monotonic_ns()) << "the slow pass comes 224 ms after the last, as ever";
  EXPECT_TRUE(take().sample);
  EXPECT_GT(sim_desktop.requests(), before.desktop_requests) << "a whole pass asks the desktop";
  EXPECT_GT(controller.acquisitions(), before.controller_locks);
}

TEST_F(CompanionLoopAtRest, any_input_report_change_or_due_time_ends_the_rest_on_the_next_tick) {
  struct Case {
    const char* what;
    std::function<void(CompanionLoopAtRest&)> poke;
  };
  const std::vector<Case> cases = {
      {"pointer report", [](CompanionLoopAtRest& t) { t.counters.pointer_reports.fetch_add(1); }},
      {"key report", [](CompanionLoopAtRest& t) { t.counters.key_reports.fetch_add(1); }},
      {"keystroke", [](CompanionLoopAtRest& t) { t.counters.physical_keystrokes.fetch_add(1); }},
      {"physical press", [](CompanionLoopAtRest& t) { t.counters.physical_actions.fetch_add(1); }},
      {"injected key", [](CompanionLoopAtRest& t) { t.counters.injected_inputs.fetch_add(1); }},
      {"window event", [](CompanionLoopAtRest& t) { t.counters.window_events.fetch_add(1); }},
      {"controller taken elsewhere", [](CompanionLoopAtRest& t) { t.controller.lock()->pending_pulses = 0; }},
      {"sensor changed elsewhere",
       [](CompanionLoopAtRest& t) {
         const auto sensor = t.controller.read_or(std::shared_ptr<sensing::SensorCell>{},
                                                  [](const CompanionController& c) { return c.sensor; });
         sensor->write_or_skip([](sensing::InputSensorState&) {});
       }},
      {"shell change", [](CompanionLoopAtRest& t) { ++t.shell.resting.changes; }},
      {"raw input gone", [](CompanionLoopAtRest& t) { t.counters.raw_input_registered = false; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    counters.raw_input_registered = true;
    shell.resting.pointer_fresh_until = ~Instant{0};
    settle();
    ASSERT_TRUE(state.rest.has_value());
    const int reads = pointer_reads;
    sim_tick();
    ASSERT_EQ(pointer_reads, reads) << "still at rest";
    k.poke(*this);
    sim_tick();
    EXPECT_EQ(pointer_reads, reads + 1) << "a whole pass ran";
  }
  counters.raw_input_registered = true;
  settle();
  const int reads = pointer_reads;
  EXPECT_TRUE(controller.read_or(false, [](const CompanionController& c) { return c.companion_enabled; }));
  sim_tick();
  EXPECT_EQ(pointer_reads, reads) << "a reader elsewhere changes nothing";
}

TEST_F(CompanionLoopAtRest, the_rest_ends_when_the_pointer_reading_lapses_or_the_idle_stroll_may_act) {
  shell.resting.pointer_fresh_until = clock.monotonic_ns() + millis(12);
  counters.pointer_reports.fetch_add(1);
  sim_tick();
  ASSERT_TRUE(state.rest.has_value());
  EXPECT_EQ(state.rest->until, clock.monotonic_ns() + millis(4));
  const int reads = pointer_reads;
  sim_tick();
  EXPECT_EQ(pointer_reads, reads + 1) << "the pointer is read again once its reading lapsed";

  shell.resting.pointer_fresh_until = ~Instant{0};
  {
    auto c = controller.lock();
    c->sensor = std::make_shared<sensing::SensorCell>(
        sensing::InputSensorState::fresh(clock.monotonic_ns() - millis(kStrollIdleFromMs - 20), clock));
  }
  sim_tick();
  ASSERT_TRUE(state.rest.has_value());
  EXPECT_EQ(state.rest->until, clock.monotonic_ns() + millis(12)) << "the stroll's window opens then";
  ticks_for(16);
  ASSERT_TRUE(state.stroll_state.next_stroll_at.has_value()) << "the planner armed its first walk";
  ASSERT_TRUE(state.rest.has_value());
  EXPECT_EQ(state.rest->until, *state.stroll_state.next_stroll_at) << "and the rest ends there";
}

TEST_F(CompanionLoopAtRest, a_press_on_the_pet_ends_the_rest) {
  point_at(100, 100, true);
  counters.pointer_reports.fetch_add(1);
  sim_tick();
  EXPECT_FALSE(state.rest.has_value());
}
}  // namespace pemo::companion::loop_test
