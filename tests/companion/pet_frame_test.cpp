#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "companion/companion_activity_shared.hpp"
#include "core/clock.hpp"

namespace pemo::companion {
namespace {

constexpr std::uint64_t kFrameWallMs = 1'700'000'000'000;

sensing::KeyStrikeEvent strike_no(std::uint64_t seq) {
  return sensing::KeyStrikeEvent{sensing::Hand::right, seq, 42.5F, sensing::ActivityState::typing, 0};
}

companion::CompanionSample sample_of(std::uint64_t seq, bool target_changed, bool enabled) {
  return companion::CompanionSample{seq, 3, 224, 0, true, target_changed, enabled};
}

sensing::ActivitySample typing_sample(float kpm) {
  return sensing::ActivitySample{kpm, sensing::ActivityState::typing, 2.5F, 0.0F, false};
}

struct PetFrameMerge : ::testing::Test {
  CompanionActivityShared shared;
  core::ManualClock clock{1'000'000'000, kFrameWallMs};
};

TEST_F(PetFrameMerge, the_second_move_wins_and_keeps_the_first_motion_unless_it_brings_one) {
  queue_pet_move(shared, 10, 20, companion::PetDragMotion{"started", 1, 2, false});
  queue_pet_move(shared, 30, 40, std::nullopt);
  PetFrame f = take_pet_frame(shared);
  EXPECT_EQ(f.position, (sensing::Point{30, 40}));
  ASSERT_TRUE(f.drag_motion);
  EXPECT_EQ(f.drag_motion->phase, "started");

  queue_pet_move(shared, 10, 20, companion::PetDragMotion{"started", 1, 2, false});
  queue_pet_move(shared, 50, 60, companion::PetDragMotion{"moving", 3, 4, true});
  f = take_pet_frame(shared);
  EXPECT_EQ(f.position, (sensing::Point{50, 60}));
  ASSERT_TRUE(f.drag_motion);
  EXPECT_EQ(f.drag_motion->phase, "moving");
  EXPECT_TRUE(f.drag_motion->rail_sliding);
}

TEST_F(PetFrameMerge, taking_the_frame_leaves_it_empty) {
  queue_pet_move(shared, 1, 2, std::nullopt);
  queue_pet_click_through(shared, true);
  queue_pet_pat(shared, 2);
  queue_pet_drag_ended(shared);
  queue_pet_quick_menu(shared);
  (void)take_pet_frame(shared);
  const PetFrame f = take_pet_frame(shared);
  EXPECT_FALSE(f.position);
  EXPECT_FALSE(f.click_through);
  EXPECT_EQ(f.pat_zone, kNoPatZone);
  EXPECT_FALSE(f.drag_ended);
  EXPECT_FALSE(f.quick_menu);
}

TEST_F(PetFrameMerge, an_interrupt_voids_the_typing_news_and_keeps_everything_else) {
  const sensing::Generation generation = std::make_shared<std::atomic<std::uint64_t>>(7);
  queue_pet_move(shared, 5, 6, companion::PetDragMotion{"moving", 1, 1, false});
  queue_pet_gaze(shared, companion::PetGaze{0.5, -0.5}, true);
  magic::MagicStateView view;
  view.shortcut_label = "Alt+E";
  queue_magic_state_view(shared, view);
  queue_pet_stroll(shared, companion::PetStroll{"walking", -1});
  queue_pet_drag_follow(shared, DragFollow{generation, 7, 8, 9});
  queue_pet_click_through_off(shared);
  queue_pet_pat(shared, 1);
  queue_magic_bubble_tap(shared);
  queue_optimizer_toggle_from_pet(shared);
  queue_pet_quick_menu(shared);
  queue_pet_drag_ended(shared);
  queue_key_strike(shared, strike_no(4), 111);
  queue_companion_sample(shared, sample_of(1, true, true), strike_no(5), typing_sample(90), 222);

  clock.advance_ms(500);
  queue_companion_interrupt(shared, InterruptReason::focus, clock);
  const PetFrame f = take_pet_frame(shared);

  EXPECT_EQ(f.interrupt_reason, InterruptReason::focus);
  EXPECT_FALSE(f.sample);
  EXPECT_FALSE(f.key_strike);
  EXPECT_FALSE(f.drag_follow);
  EXPECT_EQ(generation.use_count(), 1) << "the dropped follow still holds the generation";
  ASSERT_TRUE(f.activity_tick);
  EXPECT_EQ(f.activity_tick->sample, sensing::ActivitySample{});
  EXPECT_EQ(f.activity_tick->sample.state, sensing::ActivityState::idle);
  EXPECT_EQ(f.activity_tick->observed_at_ms, kFrameWallMs + 500);

  EXPECT_EQ(f.position, (sensing::Point{5, 6}));
  ASSERT_TRUE(f.drag_motion);
  ASSERT_TRUE(f.gaze);
  EXPECT_EQ(f.gaze->gx, 0.5);
  EXPECT_TRUE(f.dizzy);
  ASSERT_TRUE(f.magic_state);
  EXPECT_EQ(f.magic_state->shortcut_label, "Alt+E");
  ASSERT_TRUE(f.stroll);
  EXPECT_EQ(f.stroll->dir, -1);
  EXPECT_EQ(f.click_through, false);
  EXPECT_EQ(f.pat_zone, 1);
  EXPECT_TRUE(f.magic_bubble_tap);
  EXPECT_TRUE(f.toggle_optimizer);
  EXPECT_TRUE(f.quick_menu);
  EXPECT_TRUE(f.drag_ended);
}

TEST_F(PetFrameMerge, an_interrupt_with_nothing_pending_still_sends_an_idle_tick) {
  queue_companion_interrupt(shared, InterruptReason::disabled, clock);
  const PetFrame f = take_pet_frame(shared);
  EXPECT_EQ(f.interrupt_reason, InterruptReason::disabled);
  ASSERT_TRUE(f.activity_tick);
  EXPECT_EQ(f.activity_tick->observed_at_ms, kFrameWallMs);
  EXPECT_EQ(interrupt_reason_name(InterruptReason::disabled), "disabled");
}

TEST_F(PetFrameMerge, a_target_change_survives_a_newer_enabled_sample) {
  struct Case {
    const char* name;
    bool first_changed;
    bool second_changed;
    bool second_enabled;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"kept over an enabled sample without a change", true, false, true, true},
      {"the newer change stands alone", false, true, true, true},
      {"no change in either", false, false, true, false},
      {"a disabled sample is taken as given", true, false, false, false},
      {"a disabled sample's own change", false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    queue_companion_sample(shared, sample_of(1, c.first_changed, true), std::nullopt, std::nullopt, 100);
    queue_companion_sample(shared, sample_of(2, c.second_changed, c.second_enabled), std::nullopt, std::nullopt, 200);
    const PetFrame f = take_pet_frame(shared);
    ASSERT_TRUE(f.sample);
    EXPECT_EQ(f.sample->sample.seq, 2U);
    EXPECT_EQ(f.sample->sample.target_changed, c.expected);
    EXPECT_EQ(f.sample->sample.enabled, c.second_enabled);
    EXPECT_EQ(f.sample->observed_at_ms, 200U);
  }
}

TEST_F(PetFrameMerge, a_sample_decides_the_pending_strike_by_its_own_strike_and_switch) {
  struct Case {
    const char* name;
    std::optional<sensing::KeyStrikeEvent> strike;
    bool enabled;
    std::optional<std::uint64_t> expected_seq;
  };
  const std::vector<Case> cases = {
      {"an enabled sample without a strike keeps the pending one", std::nullopt, true, 4},
      {"a disabled sample without a strike clears it", std::nullopt, false, std::nullopt},
      {"a sample's own strike replaces it", strike_no(9), true, 9},
      {"a disabled sample's own strike replaces it", strike_no(9), false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    queue_key_strike(shared, strike_no(4), 100);
    queue_companion_sample(shared, sample_of(1, false, c.enabled), c.strike, std::nullopt, 300);
    const PetFrame f = take_pet_frame(shared);
    ASSERT_EQ(f.key_strike.has_value(), c.expected_seq.has_value());
    if (!c.expected_seq) continue;
    EXPECT_EQ(f.key_strike->seq, *c.expected_seq);
    EXPECT_EQ(f.key_strike->observed_at_ms, *c.expected_seq == 4 ? 100U : 300U);
  }
}

TEST_F(PetFrameMerge, a_sample_replaces_the_tick_only_with_one_of_its_own) {
  update_pet_frame(shared, [](PetFrame& pending) {
    pending.activity_tick = companion::ActivityTick{typing_sample(60), 50};
  });
  queue_companion_sample(shared, sample_of(1, false, true), std::nullopt, std::nullopt, 100);
  PetFrame f = take_pet_frame(shared);
  ASSERT_TRUE(f.activity_tick);
  EXPECT_EQ(f.activity_tick->sample.ewma_kpm, 60.0F);
  EXPECT_EQ(f.activity_tick->observed_at_ms, 50U);

  update_pet_frame(shared, [](PetFrame& pending) {
    pending.activity_tick = companion::ActivityTick{typing_sample(60), 50};
  });
  queue_companion_sample(shared, sample_of(1, false, true), std::nullopt, typing_sample(120), 100);
  f = take_pet_frame(shared);
  ASSERT_TRUE(f.activity_tick);
  EXPECT_EQ(f.activity_tick->sample.ewma_kpm, 120.0F);
  EXPECT_EQ(f.activity_tick->observed_at_ms, 100U);
}

TEST_F(PetFrameMerge, a_strike_is_stamped_when_queued) {
  sensing::KeyStrikeEvent strike = strike_no(3);
  strike.observed_at_ms = 12;
  queue_key_strike(shared, strike, 345);
  const PetFrame f = take_pet_frame(shared);
  ASSERT_TRUE(f.key_strike);
  EXPECT_EQ(f.key_strike->observed_at_ms, 345U);
  EXPECT_EQ(f.key_strike->hand, sensing::Hand::right);
}

TEST_F(PetFrameMerge, a_gaze_without_a_direction_keeps_the_pending_one_and_dizziness_sticks) {
  queue_pet_gaze(shared, companion::PetGaze{0.25, 0.75}, true);
  queue_pet_gaze(shared, std::nullopt, false);
  PetFrame f = take_pet_frame(shared);
  ASSERT_TRUE(f.gaze);
  EXPECT_EQ(f.gaze->gy, 0.75);
  EXPECT_TRUE(f.dizzy);

  queue_pet_gaze(shared, companion::PetGaze{0.25, 0.75}, false);
  queue_pet_gaze(shared, companion::PetGaze{-1, 1}, false);
  f = take_pet_frame(shared);
  ASSERT_TRUE(f.gaze);
  EXPECT_EQ(f.gaze->gx, -1);
  EXPECT_FALSE(f.dizzy);
}

TEST_F(PetFrameMerge, a_newer_follow_releases_the_older_one) {
  const sensing::Generation first = std::make_shared<std::atomic<std::uint64_t>>(1);
  const sensing::Generation second = std::make_shared<std::atomic<std::uint64_t>>(2);
  queue_pet_drag_follow(shared, DragFollow{first, 1, 10, 10});
  queue_pet_drag_follow(shared, DragFollow{second, 2, 20, 20});
  EXPECT_EQ(first.use_count(), 1);
  const PetFrame f = take_pet_frame(shared);
  ASSERT_TRUE(f.drag_follow);
  EXPECT_EQ(f.drag_follow->x, 20);
}

TEST(DragFollowTest, a_follow_holds_only_while_the_generation_stands_still) {
  const sensing::Generation generation = std::make_shared<std::atomic<std::uint64_t>>(41);
  const DragFollow follow{generation, 41, 1, 2};
  EXPECT_TRUE(follow.still_current());
  generation->fetch_add(1);
  EXPECT_FALSE(follow.still_current());
  EXPECT_FALSE((DragFollow{nullptr, 0, 1, 2}.still_current()));
}

// The pump stand-in: counts its runs and finishes each only when told.
struct NotifyProbe {
  PetFrameNotify notify;
  int runs = 0;
  void attach() {
    notify.attach([this] { ++runs; });
  }
};

TEST(PetFrameNotifyTest, wakes_before_the_pump_starts_collapse_into_one_run) {
  NotifyProbe p;
  p.notify.wake();
  p.notify.wake();
  p.notify.wake();
  EXPECT_EQ(p.runs, 0);
  p.attach();
  EXPECT_EQ(p.runs, 1);
  p.notify.finished();
  EXPECT_EQ(p.runs, 1);
}

TEST(PetFrameNotifyTest, wakes_during_a_run_leave_one_permit_for_right_after_it) {
  NotifyProbe p;
  p.attach();
  EXPECT_EQ(p.runs, 0) << "no permit, no run";
  p.notify.wake();
  EXPECT_EQ(p.runs, 1);
  p.notify.wake();
  p.notify.wake();
  EXPECT_EQ(p.runs, 1) << "only one run at a time";
  p.notify.finished();
  EXPECT_EQ(p.runs, 2) << "the permit starts the next run at once";
  p.notify.finished();
  EXPECT_EQ(p.runs, 2);
  p.notify.wake();
  EXPECT_EQ(p.runs, 3);
}

TEST(PetFrameNotifyTest, a_run_that_never_finishes_ends_the_pump) {
  NotifyProbe p;
  p.attach();
  p.notify.wake();
  for (int i = 0; i < 5; ++i) p.notify.wake();
  EXPECT_EQ(p.runs, 1);
}

TEST(PetFrameNotifyTest, a_consumer_may_finish_inside_its_own_run) {
  PetFrameNotify notify;
  int runs = 0;
  notify.attach([&] {
    ++runs;
    if (runs == 1) notify.wake();  // a write made while the frame is applied
    notify.finished();
  });
  notify.wake();
  EXPECT_EQ(runs, 2);
}

TEST(PetFrameNotifyTest, writers_on_many_threads_never_start_two_runs_at_once) {
  PetFrameNotify notify;
  std::atomic<int> running{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> runs{0};
  notify.attach([&] {
    if (running.fetch_add(1) != 0) overlaps.fetch_add(1);
    runs.fetch_add(1);
    running.fetch_sub(1);
    notify.finished();
  });
  std::vector<std::jthread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) notify.wake();
    });
  }
  writers.clear();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_GE(runs.load(), 1);
}

TEST_F(PetFrameMerge, every_queue_operation_wakes_the_pump) {
  int runs = 0;
  shared.notify.attach([&] {
    ++runs;
    shared.notify.finished();
  });
  queue_pet_click_through(shared, true);
  queue_pet_click_through_off(shared);
  queue_pet_move(shared, 1, 1, std::nullopt);
  queue_magic_bubble_tap(shared);
  queue_optimizer_toggle_from_pet(shared);
  queue_pet_stroll(shared, companion::PetStroll{"stopped", 1});
  queue_pet_drag_follow(shared, DragFollow{});
  queue_pet_pat(shared, 0);
  queue_pet_quick_menu(shared);
  queue_pet_gaze(shared, std::nullopt, false);
  queue_magic_state_view(shared, {});
  queue_key_strike(shared, strike_no(1), 1);
  queue_companion_sample(shared, sample_of(1, false, true), std::nullopt, std::nullopt, 1);
  queue_companion_interrupt(shared, InterruptReason::drag, clock);
  queue_pet_drag_ended(shared);
  EXPECT_EQ(runs, 15);
  (void)take_pet_frame(shared);
  EXPECT_EQ(runs, 15) << "taking the frame wakes nobody";
}

}  // namespace
}  // namespace pemo::companion
