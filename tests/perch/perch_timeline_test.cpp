// The perch passes played out over time against a scripted focus probe and a manual clock.
#include <gtest/gtest.h>

#include <memory>

#include "core/clock.hpp"
#include "doubles/scripted_focus_probe.hpp"
#include "perch/perch_motion.hpp"
#include "perch/perch_operations.hpp"
#include "perch/perch_passes.hpp"
#include "perch_fixture.hpp"
#include "sensing/probe_scope.hpp"

using namespace pemo::sensing;
using namespace pemo::perch;
using namespace pemo::perch::test;
using pemo::core::ManualClock;

namespace {

class PerchTimeline : public ::testing::Test {
 protected:
  ManualClock clock{kT0};
  pemo::doubles::ScriptedFocusProbe probe{&clock};
  PerchState s = resting();
  ForegroundAppSnapshot app{"editor", 0x5005, 0.0, 0.0, 1200.0, 800.0, 0.0, 4242, kWindow};

  Instant now() const { return clock.monotonic_ns(); }
  void wait_ms(std::uint64_t ms) { clock.advance_ns(ms * kMs); }
  PerchProbe env() { return {probe, clock}; }

  void acquire(AcquireTrigger t) { acquire_perch_target(env(), s, &app, now(), t); }
  void follow(bool typed = false, bool moved = false) { refresh_perch_target(env(), s, &app, now(), typed, moved); }
  void box_seen(double top, std::uint8_t confidence = 90, Nanos delay = 0) {
    probe.queue(pemo::doubles::found_box(100.0, top, 500.0, top + 40.0, confidence), delay);
  }
  // Runs the move to its end in 8 ms ticks; answers the number of ticks.
  int glide() {
    int ticks = 0;
    while (s.moving() && ticks < 1000) {
      (void)step_perch_motion(s, 0.008);
      ++ticks;
    }
    return ticks;
  }
};

TEST_F(PerchTimeline, typing_into_a_box_hops_the_pet_onto_its_rim) {
  box_seen(500.0);
  acquire({.typed = true});
  ASSERT_TRUE(s.perched());
  EXPECT_EQ(s.current_target->source, "input_box");
  const Point seat{148.0 + 0.78 * 296.0 - 94.0, 320.0};
  EXPECT_EQ(s.motion_to, seat);
  EXPECT_DOUBLE_EQ(s.hop_height, -12.0);
  EXPECT_GE(glide(), 27);  // 0.22 s
  EXPECT_EQ(s.position, seat);
  // The probe was asked for the foreground window with the acquire wait and no hint.
  const auto asked = probe.requests();
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].pid, 4242U);
  EXPECT_EQ(asked[0].window, 0x5005U);
  EXPECT_EQ(asked[0].wait_ms, kAcquireWaitMs);
  EXPECT_FALSE(asked[0].hint || asked[0].want_text);
}

TEST_F(PerchTimeline, the_box_grows_and_moves_and_the_spring_follows) {
  box_seen(500.0);
  acquire({.typed = true});
  (void)glide();
  // Two lines typed: the box grows upwards by 36 px.
  wait_ms(30);
  box_seen(464.0);
  follow(true);
  EXPECT_TRUE(s.spring_mode);
  EXPECT_DOUBLE_EQ(s.spring_omega_y, 68.0);
  (void)glide();
  EXPECT_DOUBLE_EQ(s.position->y, 284.0);
  // The window is dragged down 60 px: the follow pass runs at once and the spring goes down.
  wait_ms(1);
  box_seen(524.0);
  follow(false, true);
  EXPECT_DOUBLE_EQ(s.spring_omega_y, 38.0);
  (void)glide();
  EXPECT_DOUBLE_EQ(s.position->y, 344.0);
  EXPECT_EQ(probe.requests().back().wait_ms, kFollowWaitMs);
}

TEST_F(PerchTimeline, follow_passes_are_28_ms_apart_unless_the_window_moved) {
  box_seen(500.0);
  acquire({.typed = true});
  wait_ms(28);
  follow();
  EXPECT_EQ(probe.requests().size(), 2U);
  clock.advance_ns(28 * kMs - 1);
  follow();
  EXPECT_EQ(probe.requests().size(), 2U);
  follow(false, true);
  EXPECT_EQ(probe.requests().size(), 3U);
}

TEST_F(PerchTimeline, the_box_vanishes_and_the_pet_goes_home_after_320_ms) {
  box_seen(500.0);
  acquire({.typed = true});
  (void)glide();
  wait_ms(1'000);  // the user stopped typing a while ago: no pending box bridges the misses
  const Instant gone = now() + 28 * kMs;
  int passes = 0;
  while (s.perched() && passes < 100) {
    wait_ms(28);
    follow();  // nothing queued: every reply is empty
    ++passes;
  }
  EXPECT_EQ(s.last_perch->left_at - gone, 12 * 28 * kMs);  // the first pass at or after 320 ms
  EXPECT_EQ(s.motion_to, s.resting_position);
  EXPECT_DOUBLE_EQ(s.hop_height, -12.0);
  (void)glide();
  EXPECT_EQ(s.position, s.resting_position);
}

TEST_F(PerchTimeline, a_popup_over_the_box_holds_the_perch_for_4_5_s) {
  box_seen(500.0);
  acquire({.typed = true});
  FocusProbeResult popup;
  popup.focus_in_popup = true;
  probe.queue(popup);
  wait_ms(28);
  follow();
  const Instant grace_from = now();
  // Misses do not count while the grace runs (a no-answer pass also ends it, so only the
  // timer is watched here).
  EXPECT_EQ(s.grace_until, grace_from + 4'500 * kMs);
  clock.advance_ns(4'500 * kMs - 1);
  check_perch_target_lost(s, now());
  EXPECT_FALSE(s.target_missing_since.has_value());
  clock.advance_ns(1);
  check_perch_target_lost(s, now());
  EXPECT_EQ(s.target_missing_since, now());
}

// The panel was open longer than an anchor lasts; when it closes and the box is gone, the pet
// still sits 3 s before the misses count.
TEST_F(PerchTimeline, closing_the_panel_after_12_s_keeps_the_perch_3_s_more) {
  box_seen(500.0);
  acquire({.typed = true});
  (void)glide();
  s.panel_shown = true;  // the panel opens over the perched pet
  settle_perch(s, now());
  for (int pass = 0; pass < 450; ++pass) {  // 12.6 s open; the probe finds nothing all along
    wait_ms(28);
    follow();
  }
  ASSERT_TRUE(s.perched());
  release_panel_hold(s, now());
  const Instant closed = now();
  EXPECT_EQ(s.anchor_at, closed);
  EXPECT_EQ(s.keep_until, closed + 3 * kSecond);
  int passes = 0;
  while (s.perched() && passes < 1000) {
    wait_ms(28);
    follow();
    ++passes;
  }
  ASSERT_FALSE(s.perched());
  // The keep runs out on the first pass after 3 s; the misses then take their 320 ms.
  const Nanos stayed = s.last_perch->left_at - closed;
  EXPECT_GE(stayed, 3 * kSecond + 320 * kMs);
  EXPECT_LE(stayed, 3 * kSecond + 320 * kMs + 2 * 28 * kMs);
}

TEST_F(PerchTimeline, a_late_reply_is_the_empty_reply) {
  box_seen(500.0, 90, 121 * kMs);
  acquire({.typed = true});
  EXPECT_FALSE(s.perched());
  EXPECT_EQ(now(), kT0 + 120 * kMs);  // the pass waited its whole wait
  box_seen(500.0, 90, 120 * kMs);
  wait_ms(1);
  acquire({.typed = true});
  EXPECT_TRUE(s.perched());
}

TEST_F(PerchTimeline, a_reply_after_the_scopes_deadline_gives_no_target) {
  auto generation = std::make_shared<std::atomic<std::uint64_t>>(7);
  const ProbeScope scope{generation, 7, now() + 45 * kMs};
  // The loop's way: the pass works on a copy, which comes back only when the scope still holds.
  const auto pass_on_copy = [&] {
    PerchState copy = s;
    acquire_perch_target(env(), copy, &app, now(), {.typed = true});
    return copy;
  };
  box_seen(500.0, 90, 50 * kMs);  // in time for the probe's own wait, not for the scope
  const auto kept = run_probe(scope, clock, pass_on_copy);
  EXPECT_FALSE(kept.has_value());
  EXPECT_FALSE(s.perched());
  // A scope already past its deadline, or of an older generation, sends no request at all.
  const ProbeScope stale{generation, 6, now() + kSecond};
  const auto asked = probe.requests().size();
  PerchState copy = s;
  {
    const ProbeScopeGuard guard(stale);
    box_seen(500.0);
    acquire_perch_target(env(), copy, &app, now(), {.typed = true});
  }
  EXPECT_EQ(probe.requests().size(), asked);
  EXPECT_FALSE(copy.perched());
  EXPECT_EQ(current_probe_scope(), nullptr);
  // In time, the copy comes back with the perch.
  const ProbeScope fresh{generation, 7, now() + kSecond};
  const auto done = run_probe(fresh, clock, pass_on_copy);
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(done->perched());
}

TEST_F(PerchTimeline, a_terminal_in_front_is_no_input_without_asking_the_probe) {
  box_seen(500.0);
  acquire({.typed = true});
  app.process_name = "gnome-terminal-server";
  wait_ms(28);
  follow();
  EXPECT_FALSE(s.perched());  // the same window: left at once
  EXPECT_EQ(probe.requests().size(), 1U);
}

TEST_F(PerchTimeline, acquire_passes_are_rate_limited_by_whether_the_pet_is_perched) {
  struct Case {
    const char* what;
    bool perched;
    AcquireTrigger trigger;
    Nanos since_last;
    bool probes;
  };
  const Case cases[] = {
      {"slow pass, perched, 200 ms", true, {.slow_pass = true}, 200 * kMs, true},
      {"slow pass, perched, 199 ms", true, {.slow_pass = true}, 200 * kMs - 1, false},
      {"slow pass, not perched, no typing", false, {.slow_pass = true}, kSecond, false},
      {"slow pass, not perched, target changed", false, {.slow_pass = true, .target_changed = true}, 1, true},
      {"odd slow pass, not perched", false, {.odd_slow_pass = true}, 200 * kMs, true},
      {"odd slow pass, 199 ms", false, {.odd_slow_pass = true}, 200 * kMs - 1, false},
      {"fast pass, not perched, typed", false, {.typed = true}, 1, true},
      {"fast pass, perched, typed", true, {.typed = true}, kSecond, false},
  };
  for (const auto& c : cases) {
    s = c.perched ? perched_at(now()) : resting();
    s.last_acquire_at = now() - c.since_last;
    const auto before = probe.requests().size();
    acquire(c.trigger);
    EXPECT_EQ(probe.requests().size() - before, c.probes ? 1U : 0U) << c.what;
  }
}

TEST_F(PerchTimeline, a_press_through_the_pet_becomes_the_hint_of_the_next_passes) {
  track_pointer_over_perch(s, {300.0, 520.0}, now());
  box_seen(500.0, 60);  // unsure, but the press was on it
  wait_ms(10);
  acquire({});
  const auto asked = probe.requests();
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].hint, (Point{300.0, 520.0}));
  EXPECT_TRUE(s.perched());
  EXPECT_EQ(s.pointer_hold.state, PointerHoldState::none);  // used up by the engagement
}

TEST_F(PerchTimeline, nothing_runs_during_the_manual_hold_after_a_free_drop) {
  place_pet_by_user(s, {50.0, 60.0}, now());
  const Instant dropped = now();
  box_seen(500.0);
  clock.advance_ns(1'200'000'047);
  acquire({.typed = true});
  EXPECT_TRUE(probe.requests().empty());
  clock.advance_ns(1);
  EXPECT_EQ(now(), dropped + kManualHold);
  acquire({.typed = true});
  EXPECT_EQ(probe.requests().size(), 1U);
}

TEST_F(PerchTimeline, without_a_foreground_window_the_pass_only_stamps_its_time) {
  acquire_perch_target(env(), s, nullptr, now(), {.typed = true});
  EXPECT_EQ(s.last_acquire_at, now());
  EXPECT_TRUE(probe.requests().empty());
}

TEST_F(PerchTimeline, a_box_that_is_not_finite_never_reaches_the_perch) {
  probe.queue(pemo::doubles::found_box(100.0, std::numeric_limits<double>::quiet_NaN(), 500.0, 540.0, 90));
  acquire({.typed = true});
  EXPECT_FALSE(s.perched());
  probe.queue(pemo::doubles::found_box(-std::numeric_limits<double>::infinity(), 500.0, 500.0, 540.0, 90));
  wait_ms(1);
  acquire({.typed = true});
  EXPECT_FALSE(s.perched());
}

}  // namespace
