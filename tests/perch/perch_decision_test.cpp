#include "perch/perch_decision.hpp"

#include <gtest/gtest.h>

#include "perch_fixture.hpp"

using namespace pemo::sensing;
using namespace pemo::perch;
using namespace pemo::perch::test;

namespace {

TEST(PerchDecision, confidence_decides_whether_a_box_is_taken_and_remembered) {
  struct Case {
    std::uint8_t confidence;
    bool typed;
    bool grew;
    bool perches;
    bool remembered;
  };
  const Case cases[] = {
      {44, true, true, false, false},    // dropped whatever else holds
      {45, false, false, false, false},  // unsure, nothing backs it
      {45, false, true, true, false},    // unsure, but the box grew by a line
      {45, true, false, true, false},    // unsure, but the user types
      {64, true, false, true, false},    // kept, too unsure to remember
      {65, true, false, true, true},    {69, false, false, false, false},
      {70, false, false, false, true},  // kept and remembered; nobody engaged, so no perch
      {100, true, false, true, true},
  };
  for (const auto& c : cases) {
    PerchState s = resting();
    const InputBox box = box_in();
    if (c.grew) s.last_input_box = InputBox{box.left, box.right, box.top + 12.0, box.bottom, kWindow};
    update_perch_target(s, saw(box, c.confidence), kT0, c.typed, std::nullopt);
    const int conf = c.confidence;
    EXPECT_EQ(s.perched(), c.perches) << conf << " typed " << c.typed << " grew " << c.grew;
    EXPECT_EQ(s.pending_candidate.has_value(), c.remembered) << conf << " typed " << c.typed;
  }
}

TEST(PerchDecision, a_box_grew_when_its_top_rose_a_line_and_its_other_sides_stayed) {
  struct Case {
    const char* what;
    InputBox before;
    bool grew;
  };
  const InputBox now = box_in();  // 100, 500, 500, 540
  const Case cases[] = {
      {"top 12 px lower before", {100.0, 500.0, 512.0, 540.0, kWindow}, true},
      {"top 11 px lower before", {100.0, 500.0, 511.0, 540.0, kWindow}, false},
      {"left 8 px off", {108.0, 500.0, 512.0, 540.0, kWindow}, true},
      {"left 9 px off", {109.0, 500.0, 512.0, 540.0, kWindow}, false},
      {"right 9 px off", {100.0, 491.0, 512.0, 540.0, kWindow}, false},
      {"bottom 9 px off", {100.0, 500.0, 512.0, 549.0, kWindow}, false},
      {"another window", {100.0, 500.0, 512.0, 540.0, kWindow + 1}, false},
  };
  for (const auto& c : cases) {
    PerchState s = resting();
    s.last_input_box = c.before;
    update_perch_target(s, saw(now, 50), kT0, false, std::nullopt);
    EXPECT_EQ(s.perched(), c.grew) << c.what;
    // A box kept is the one the next pass measures growth against; a dropped one leaves nothing.
    EXPECT_EQ(s.last_input_box == now, c.grew) << c.what;
  }
}

TEST(PerchDecision, a_missed_box_is_taken_from_the_pending_one_while_the_user_types) {
  struct Case {
    const char* what;
    Nanos pending_age;
    Nanos typed_ago;
    std::uint32_t pending_window;
    std::uint32_t window;
    bool reused;
  };
  const Case cases[] = {
      {"4.5 s old, typed 0.9 s ago", 4'500 * kMs, 900 * kMs, kWindow, kWindow, true},
      {"4.5 s and 1 ns old", 4'500 * kMs + 1, 900 * kMs, kWindow, kWindow, false},
      {"typed 0.9 s and 1 ns ago", 1 * kSecond, 900 * kMs + 1, kWindow, kWindow, false},
      {"from another window", 1 * kSecond, 0, kWindow, kWindow + 1, false},
      {"its window unknown", 1 * kSecond, 0, 0, kWindow + 1, true},
  };
  for (const auto& c : cases) {
    const Instant now = kT0 + 10 * kSecond;
    PerchState s = perched_at(now - kSecond, box_in(kWindow, 700.0));
    s.pending_candidate = target_on(box_in());
    s.pending_window_id = c.pending_window;
    s.pending_since = now - c.pending_age;
    s.last_typed_at = now - c.typed_ago;
    update_perch_target(s, missed(c.window), now, false, std::nullopt);
    EXPECT_EQ(s.current_target->box == box_in(), c.reused) << c.what;
    EXPECT_EQ(s.target_missing_since.has_value(), !c.reused) << c.what;
  }
}

TEST(PerchDecision, a_perched_pet_waits_320_ms_for_a_missing_box_then_glides_home) {
  PerchState s = perched_at(kT0);
  Instant now = kT0;
  for (; now < kT0 + 320 * kMs; now += 40 * kMs) {
    update_perch_target(s, missed(), now, false, std::nullopt);
    ASSERT_TRUE(s.perched()) << (now - kT0) / kMs;
  }
  update_perch_target(s, missed(), kT0 + 320 * kMs, false, std::nullopt);
  EXPECT_FALSE(s.perched());
  EXPECT_EQ(s.motion_to, s.resting_position);
  ASSERT_TRUE(s.last_perch.has_value());
  EXPECT_EQ(s.last_perch->left_at, kT0 + 320 * kMs);
}

TEST(PerchDecision, an_anchor_12_s_old_leaves_at_the_first_miss_but_never_with_the_panel_open) {
  struct Case {
    const char* what;
    Nanos anchor_age;
    bool panel;
    bool stays;
  };
  const Case cases[] = {
      {"anchor 12 s old", 12 * kSecond, false, false},
      {"anchor 12 s less 1 ns old", 12 * kSecond - 1, false, true},
      {"anchor 12 s old, panel open", 12 * kSecond, true, true},
  };
  for (const auto& c : cases) {
    PerchState s = perched_at(kT0 - c.anchor_age);
    s.panel_shown = c.panel;
    update_perch_target(s, missed(), kT0, false, std::nullopt);
    EXPECT_EQ(s.perched(), c.stays) << c.what;
  }
  // The panel also holds through repeated misses and definite "no input" answers.
  PerchState s = perched_at(kT0 - 60 * kSecond);
  s.panel_shown = true;
  for (Instant now = kT0; now < kT0 + 2 * kSecond; now += 100 * kMs) {
    update_perch_target(s, no_input(), now, false, std::nullopt);
  }
  EXPECT_TRUE(s.perched());
}

TEST(PerchDecision, no_input_in_the_perched_window_leaves_at_once_in_another_starts_the_wait) {
  PerchState same = perched_at(kT0);
  update_perch_target(same, no_input(kWindow), kT0, false, std::nullopt);
  EXPECT_FALSE(same.perched());

  PerchState other = perched_at(kT0);
  update_perch_target(other, no_input(kWindow + 1), kT0, false, std::nullopt);
  EXPECT_TRUE(other.perched());
  EXPECT_EQ(other.target_missing_since, kT0);
}

TEST(PerchDecision, a_popup_of_the_box_holds_the_perch_for_4_5_s) {
  PerchState s = perched_at(kT0);
  update_perch_target(s, in_popup(), kT0, false, std::nullopt);
  EXPECT_EQ(s.grace_until, kT0 + 4'500 * kMs);
  // Misses inside the grace period are ignored, then counted once it has run out.
  update_perch_target(s, missed(), kT0 + 4'499 * kMs, false, std::nullopt);
  EXPECT_TRUE(s.perched());
  EXPECT_FALSE(s.grace_until.has_value());  // a later answer without a popup ends the grace
  // A popup reported for another window gives no grace.
  PerchState t = perched_at(kT0);
  update_perch_target(t, in_popup(kWindow + 1), kT0, false, std::nullopt);
  EXPECT_FALSE(t.grace_until.has_value());
}

TEST(PerchDecision, a_press_on_the_perched_pet_settles_it) {
  PerchState s = perched_at(kT0 - 11 * kSecond);
  const Point on_body{s.current_target->x + 90.0, s.current_target->y + 100.0};
  update_perch_target(s, saw(box_in(kWindow, 300.0), 90), kT0, false, on_body);
  EXPECT_EQ(s.current_target->box, box_in());  // not taken to the other box
  EXPECT_EQ(s.anchor_at, kT0);
  EXPECT_EQ(s.keep_until, kT0 + 5 * kSecond);
}

TEST(PerchDecision, a_pointer_near_the_box_engages_it) {
  struct Case {
    Point at;
    bool engaged;
  };
  // The box is 100..500 x 500..540; near means 22 px to the sides and 20 px up and down.
  const Case cases[] = {{{78.0, 480.0}, true},
                        {{77.9, 500.0}, false},
                        {{522.0, 560.0}, true},
                        {{300.0, 560.1}, false},
                        {{300.0, 479.9}, false}};
  for (const auto& c : cases) {
    PerchState s = resting();
    update_perch_target(s, saw(box_in(), 90), kT0, false, c.at);
    EXPECT_EQ(s.perched(), c.engaged) << c.at.x << "," << c.at.y;
  }
}

TEST(PerchDecision, a_perch_without_engagement_for_12_s_is_left_even_with_its_box_in_view) {
  PerchState s = perched_at(kT0 - 12 * kSecond);
  update_perch_target(s, saw(box_in(), 90), kT0, false, std::nullopt);
  EXPECT_FALSE(s.perched());
  PerchState kept = perched_at(kT0 - 12 * kSecond);
  kept.keep_until = kT0 + 1;
  update_perch_target(kept, saw(box_in(), 90), kT0, false, std::nullopt);
  EXPECT_TRUE(kept.perched());
}

TEST(PerchDecision, a_new_box_is_hopped_to_and_the_same_applications_box_glided_to) {
  PerchState first = resting();
  update_perch_target(first, saw(box_in(), 90), kT0, true, std::nullopt);
  EXPECT_DOUBLE_EQ(first.hop_height, -12.0);

  PerchState same = perched_at(kT0);
  update_perch_target(same, saw(box_in(kWindow, 470.0), 90), kT0, true, std::nullopt);
  EXPECT_TRUE(same.spring_mode);
  EXPECT_DOUBLE_EQ(same.spring_omega_y, 68.0);

  PerchState other = perched_at(kT0);
  update_perch_target(other, saw(box_in(kWindow, 300.0), 90, "mail"), kT0, true, std::nullopt);
  EXPECT_DOUBLE_EQ(other.hop_height, -4.0);
  EXPECT_DOUBLE_EQ(other.motion_duration, 0.18);
  EXPECT_EQ(other.current_target->app, "mail");
}

TEST(PerchDecision, the_preferred_place_along_the_rim_is_used_for_its_application) {
  PerchState s = resting();
  s.preferred_rim_ratios["editor"] = 0.25;
  update_perch_target(s, saw(box_in(), 90), kT0, true, std::nullopt);
  EXPECT_DOUBLE_EQ(s.current_target->x, 148.0 + 0.25 * 296.0 - 94.0);
  EXPECT_EQ(s.motion_to, (Point{s.current_target->x, 320.0}));
}

TEST(PerchDecision, a_burst_of_injected_presses_freezes_the_decision) {
  PerchState s = perched_at(kT0);
  s.target_missing_since = kT0 - kMs;
  s.burst_until = kT0 + 1;
  update_perch_target(s, saw(box_in(kWindow, 300.0), 90), kT0, true, std::nullopt);
  EXPECT_EQ(s.current_target->box, box_in());
  EXPECT_FALSE(s.target_missing_since.has_value());
}

}  // namespace
