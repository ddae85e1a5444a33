#include "perch/perch_operations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "perch/perch_status.hpp"
#include "perch/typing_burst.hpp"
#include "perch_fixture.hpp"

using namespace pemo::sensing;
using namespace pemo::perch;
using namespace pemo::perch::test;

namespace {

TEST(PerchSettle, a_target_left_at_most_1_2_s_ago_is_taken_back) {
  for (const auto& [after, readopts] : {std::pair{1'200 * kMs, true}, std::pair{1'200 * kMs + 1, false}}) {
    PerchState s = perched_at(kT0);
    const PerchTarget was = *s.current_target;
    leave_perch(s, kT0);
    settle_perch(s, kT0 + after);
    EXPECT_EQ(s.perched(), readopts) << after;
    EXPECT_FALSE(s.last_perch.has_value()) << after;  // forgotten either way
    if (readopts) {
      EXPECT_EQ(*s.current_target, was);
      EXPECT_EQ(s.keep_until, kT0 + after + 5 * kSecond);
      EXPECT_EQ(s.motion_to, (Point{was.x, was.y}));
    }
  }
  // Not while the pet is being dragged.
  PerchState s = perched_at(kT0);
  leave_perch(s, kT0);
  s.dragging = true;
  settle_perch(s, kT0);
  EXPECT_FALSE(s.perched());
  EXPECT_TRUE(s.last_perch.has_value());
}

TEST(PerchSettle, a_perched_pet_is_anchored_and_kept_at_least_5_s) {
  PerchState s = perched_at(kT0 - 5 * kSecond);
  s.keep_until = kT0 + 9 * kSecond;
  s.target_missing_since = kT0 - kMs;
  s.last_acquire_at = kT0 - kMs;
  settle_perch(s, kT0);
  EXPECT_EQ(s.anchor_at, kT0);
  EXPECT_EQ(s.keep_until, kT0 + 9 * kSecond);  // a later deadline stays
  EXPECT_FALSE(s.target_missing_since.has_value());
  EXPECT_FALSE(s.last_acquire_at.has_value());
}

TEST(PerchPanelRelease, a_perch_the_panel_held_is_anchored_anew_and_kept_at_least_3_s) {
  struct Case {
    const char* what;
    bool panel;
    bool perched;
    std::optional<Instant> keep;
    std::optional<Instant> keep_after;
    bool stamped;
  };
  const Case cases[] = {
      {"held by the panel, no keep left", true, true, kT0 - kSecond, kT0 + 3 * kSecond, true},
      {"held by the panel, a later keep stays", true, true, kT0 + 7 * kSecond, kT0 + 7 * kSecond, true},
      {"not held by the panel", false, true, std::nullopt, std::nullopt, false},
      {"the panel held nothing perched", true, false, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    PerchState s = c.perched ? perched_at(kT0 - 13 * kSecond) : resting();
    s.panel_shown = c.panel;
    s.keep_until = c.keep;
    s.target_missing_since = kT0 - kMs;
    const auto anchor_before = s.anchor_at;
    release_panel_hold(s, kT0);
    EXPECT_FALSE(s.panel_shown) << c.what;
    EXPECT_EQ(s.perched(), c.perched) << c.what;
    EXPECT_EQ(s.keep_until, c.keep_after) << c.what;
    EXPECT_EQ(s.anchor_at, c.stamped ? std::optional(kT0) : anchor_before) << c.what;
    EXPECT_EQ(s.target_missing_since.has_value(), !c.stamped) << c.what;
  }
}

TEST(PerchLost, the_missing_timer_waits_unless_held_or_in_grace) {
  struct Case {
    const char* what;
    bool panel;
    bool magic;
    bool grace;
    bool waits;
  };
  const Case cases[] = {{"free", false, false, false, true},
                        {"panel shown", true, false, false, false},
                        {"optimizer working", false, true, false, false},
                        {"popup grace", false, false, true, false}};
  for (const auto& c : cases) {
    PerchState s = perched_at(kT0);
    s.panel_shown = c.panel;
    s.magic_active = c.magic;
    if (c.grace) s.grace_until = kT0 + 1;
    check_perch_target_lost(s, kT0);
    EXPECT_EQ(s.target_missing_since.has_value(), c.waits) << c.what;
    EXPECT_TRUE(s.perched()) << c.what;
  }
  PerchState unanchored = perched_at(kT0);
  unanchored.anchor_at.reset();
  check_perch_target_lost(unanchored, kT0);
  EXPECT_FALSE(unanchored.perched());
}

TEST(PerchClickThrough, a_click_more_than_260_ms_after_a_free_drop_ends_the_manual_hold) {
  for (const auto& [after, hold_stays] : {std::pair{200 * kMs, true}, std::pair{260 * kMs - 1, true},
                                          std::pair{260 * kMs, false}, std::pair{300 * kMs, false}}) {
    PerchState s = resting();
    place_pet_by_user(s, {50.0, 60.0}, kT0);
    track_pointer_over_perch(s, {700.0, 500.0}, kT0 + after);
    EXPECT_EQ(s.manual_hold_until.has_value(), hold_stays) << after;
    EXPECT_EQ(s.pointer_hold.state, PointerHoldState::fresh) << after;
    EXPECT_EQ(s.pointer_hold.point, (Point{700.0, 500.0})) << after;
  }
}

TEST(PerchClickThrough, a_click_on_the_perched_body_settles_and_none_counts_while_off) {
  PerchState s = perched_at(kT0 - kSecond);
  track_pointer_over_perch(s, {s.current_target->x + 100.0, s.current_target->y + 100.0}, kT0);
  EXPECT_EQ(s.anchor_at, kT0);
  EXPECT_EQ(s.pointer_hold.state, PointerHoldState::none);
  PerchState off = resting();
  off.auto_perch_enabled = false;
  track_pointer_over_perch(off, {1.0, 1.0}, kT0);
  EXPECT_EQ(off.pointer_hold.state, PointerHoldState::none);
}

TEST(PerchUserPlacement, a_free_drop_holds_the_passes_off_for_the_single_precision_1_2_s) {
  PerchState s = perched_at(kT0);
  s.dragging = s.rail_sliding = true;
  s.drag_held_target = s.current_target;
  s.motion_to = Point{1.0, 2.0};
  place_pet_by_user(s, {10.0, 20.0}, kT0);
  EXPECT_EQ(s.manual_hold_until, kT0 + 1'200'000'048);
  EXPECT_FALSE(s.dragging || s.rail_sliding || s.perched() || s.moving());
  EXPECT_FALSE(s.drag_held_target.has_value());
  EXPECT_EQ(s.resting_position, (Point{10.0, 20.0}));
  EXPECT_EQ(s.position, (Point{10.0, 20.0}));

  // Docking does the same without touching the drag flag or the manual hold.
  PerchState d = perched_at(kT0);
  d.dragging = true;
  reset_pet_position(d, {30.0, 40.0});
  EXPECT_TRUE(d.dragging);
  EXPECT_FALSE(d.manual_hold_until.has_value() || d.user_drop_at.has_value() || d.perched());
  EXPECT_EQ(d.resting_position, (Point{30.0, 40.0}));
}

TEST(PerchUserPlacement, a_drag_start_forgets_the_perch_and_a_rim_slide_can_be_turned_free) {
  PerchState s = perched_at(kT0);
  s.drag_held_target = s.current_target;
  s.pending_candidate = s.current_target;
  EXPECT_FALSE(drop_perch_when_user_placed(s));  // no rim slide under way: nothing changes
  EXPECT_TRUE(s.perched());
  s.dragging = s.rail_sliding = true;
  EXPECT_TRUE(drop_perch_when_user_placed(s));
  EXPECT_TRUE(s.dragging);
  EXPECT_FALSE(s.rail_sliding || s.perched() || s.drag_held_target || s.pending_candidate || s.last_input_box);
  EXPECT_EQ(s.resting_position, (Point{900.0, 600.0}));
}

TEST(PerchInvalidate, a_perch_is_left_unless_the_panel_or_the_optimizer_holds_it) {
  for (const auto& [panel, magic, stays] :
       {std::tuple{false, false, false}, std::tuple{true, false, true}, std::tuple{false, true, true}}) {
    PerchState s = perched_at(kT0);
    s.panel_shown = panel;
    s.magic_active = magic;
    s.keep_until = kT0 + kSecond;
    s.last_typed_at = kT0;
    invalidate_perch_target(s, kT0);
    EXPECT_EQ(s.perched(), stays);
    EXPECT_FALSE(s.keep_until || s.last_typed_at || s.anchor_at || s.last_input_box);
  }
  for (const auto& [age, kept] : {std::pair{1'480 * kMs, true}, std::pair{1'480 * kMs + 1, false}}) {
    PerchState s = resting();
    s.pointer_hold = PointerHold{PointerHoldState::bound, 3, kT0, {1.0, 1.0}};
    invalidate_perch_target(s, kT0 + age);
    EXPECT_EQ(s.pointer_hold.state != PointerHoldState::none, kept) << age;
  }
}

TEST(PerchMagicHold, the_optimizer_keeps_the_perch_and_letting_go_twice_changes_nothing) {
  PerchState s = perched_at(kT0 - 11 * kSecond);
  hold_perch_for_magic(s, true, kT0);
  EXPECT_TRUE(s.magic_active);
  EXPECT_EQ(s.magic_keep_until, kT0 + 6 * kSecond);
  EXPECT_EQ(s.keep_until, kT0 + 6 * kSecond);
  EXPECT_EQ(s.anchor_at, kT0);
  hold_perch_for_magic(s, false, kT0 + kSecond);
  EXPECT_FALSE(s.magic_active);
  EXPECT_EQ(s.magic_keep_until, kT0 + kSecond + 3'500 * kMs);
  EXPECT_EQ(s.keep_until, kT0 + 6 * kSecond);  // the later deadline stays
  const PerchState before = s;
  hold_perch_for_magic(s, false, kT0 + 2 * kSecond);
  EXPECT_EQ(s.magic_keep_until, before.magic_keep_until);
  EXPECT_EQ(s.anchor_at, before.anchor_at);
  EXPECT_EQ(s.keep_until, before.keep_until);
}

TEST(PerchRimRatios, saved_ratios_are_filtered_and_clamped_entry_by_entry) {
  PerchState s;
  s.preferred_rim_ratios["kept"] = 0.3;
  s.preferred_rim_ratios["editor"] = 0.9;
  load_preferred_rim_ratios(s, {{"editor", 0.4},
                                {" mail ", 1.7},
                                {"chat", -0.5},
                                {"", 0.5},
                                {" \t", 0.5},
                                {"\u3000", 0.5},
                                {"nan", std::numeric_limits<double>::quiet_NaN()},
                                {"inf", std::numeric_limits<double>::infinity()}});
  const std::map<std::string, double, std::less<>> want{{"kept", 0.3}, {"editor", 0.4}, {" mail ", 1.0}, {"chat", 0.0}};
  EXPECT_EQ(s.preferred_rim_ratios, want);
}

TEST(TypingBurst, four_injected_presses_within_the_first_ones_window_open_a_burst) {
  PerchState s;
  EXPECT_FALSE(detect_typing_burst(s, 1, kT0));
  EXPECT_FALSE(detect_typing_burst(s, 2, kT0 + 500 * kMs));
  EXPECT_TRUE(detect_typing_burst(s, 1, kT0 + 1'100 * kMs));
  EXPECT_EQ(s.burst_until, kT0 + 3'300 * kMs);
  // The window is fixed at its first press: 1.3 s after it a new one starts with a count of 1.
  EXPECT_TRUE(detect_typing_burst(s, 1, kT0 + 1'300 * kMs));
  EXPECT_EQ(s.burst_count, 1U);
  EXPECT_EQ(s.burst_window_start, kT0 + 1'300 * kMs);
  // No presses: only asks, changes nothing.
  EXPECT_TRUE(detect_typing_burst(s, 0, kT0 + 3'300 * kMs - 1));
  EXPECT_FALSE(detect_typing_burst(s, 0, kT0 + 3'300 * kMs));
  EXPECT_EQ(s.burst_count, 1U);
  // A press exactly 1.2 s after the window's first still counts in it.
  PerchState t;
  (void)detect_typing_burst(t, 3, kT0);
  EXPECT_TRUE(detect_typing_burst(t, 1, kT0 + 1'200 * kMs));
  (void)detect_typing_burst(t, 4'000'000'000U, kT0 + 10 * kSecond);  // a new window
  EXPECT_TRUE(detect_typing_burst(t, 4'000'000'000U, kT0 + 10 * kSecond));
  EXPECT_EQ(t.burst_count, 4'294'967'295U);  // saturates
  PerchState quiet;
  EXPECT_FALSE(detect_typing_burst(quiet, 1, kT0));
}

TEST(PerchStatusView, perched_and_unperched_answers_serialize_in_one_fixed_form) {
  PerchState s = perched_at(kT0);
  EXPECT_EQ(serialize_perch_status(build_perch_status(s, true)),
            R"({"autoPerchEnabled":true,"accessibilityTrusted":true,"currentlyPerched":true,)"
            R"("targetApp":"editor","targetSource":"input_box"})");
  PerchState off = resting();
  off.auto_perch_enabled = false;
  EXPECT_EQ(serialize_perch_status(build_perch_status(off, false)),
            R"({"autoPerchEnabled":false,"accessibilityTrusted":false,"currentlyPerched":false,)"
            R"("targetApp":null,"targetSource":null})");
  // Application names are written as JSON texts, whatever they hold.
  s.current_target->app = "say \"hi\"\\\n";
  const auto text = serialize_perch_status(build_perch_status(s, true));
  EXPECT_NE(text.find(R"("targetApp":"say \"hi\"\\\n")"), std::string::npos) << text;
}

}  // namespace
