#include "perch/pet_drag.hpp"

#include <gtest/gtest.h>

#include "perch/perch_operations.hpp"

using namespace pemo::sensing;
using namespace pemo::perch;

namespace {

constexpr Instant kT0 = 50 * kSecond;

// Perched on the rim of a 400 px box (rim 148 … 444) at y 300.
PerchState perched_on_box(const char* source = "input_box") {
  PerchState s;
  s.resting_position = Point{900.0, 600.0};
  s.position = Point{200.0, 300.0};
  s.current_target = PerchTarget{InputBox{100.0, 500.0, 480.0, 520.0, 5}, "editor", source, 200.0, 300.0};
  return s;
}

TEST(RailSlide, the_pet_slides_while_its_centre_stays_within_220_px_and_56_px) {
  struct Case {
    const char* what;
    Point at;  // pet window position from the pointer
    bool lifted;
  };
  const Case cases[] = {
      {"centre 220 px left of the box", {100.0 - 220.0 - 94.0, 300.0}, false},
      {"centre 221 px left of the box", {100.0 - 221.0 - 94.0, 300.0}, true},
      {"centre 220 px right of the box", {500.0 + 220.0 - 94.0, 300.0}, false},
      {"centre 221 px right of the box", {500.0 + 221.0 - 94.0, 300.0}, true},
      {"pulled up 56 px", {200.0, 244.0}, false},
      {"pulled up 57 px", {200.0, 243.0}, true},
      {"pulled down 57 px", {200.0, 357.0}, true},
  };
  for (const auto& c : cases) {
    PerchState s = perched_on_box();
    const RailDragStep step = slide_pet_along_rail(s, c.at, kT0);
    EXPECT_EQ(step.lifted, c.lifted) << c.what;
    EXPECT_EQ(step.rail_sliding, !c.lifted) << c.what;
    EXPECT_TRUE(s.dragging) << c.what;
    EXPECT_EQ(s.perched(), !c.lifted) << c.what;
    if (c.lifted) {
      EXPECT_EQ(step, (RailDragStep{c.at.x, c.at.y, false, false, true})) << c.what;
      ASSERT_TRUE(s.drag_held_target.has_value()) << c.what;
      EXPECT_EQ(s.drag_held_target->app, "editor") << c.what;
    }
  }
}

TEST(RailSlide, on_the_rim_the_pet_follows_18_percent_of_the_vertical_pull_at_most_10_px) {
  struct Case {
    double pointer_y;
    double pet_y;
  };
  const Case cases[] = {{300.0, 300.0}, {350.0, 309.0}, {250.0, 291.0}, {356.0, 310.0}, {244.0, 290.0}};
  for (const auto& c : cases) {
    PerchState s = perched_on_box();
    const RailDragStep step = slide_pet_along_rail(s, {250.0, c.pointer_y}, kT0);
    EXPECT_NEAR(step.y, c.pet_y, 1e-9) << c.pointer_y;
  }
}

TEST(RailSlide, the_first_step_starts_the_slide_and_remembers_the_place_along_the_rim) {
  PerchState s = perched_on_box();
  s.motion_to = Point{1.0, 1.0};
  const RailDragStep first = slide_pet_along_rail(s, {2000.0 - 1790.0, 300.0}, kT0);  // centre 304
  EXPECT_EQ(first, (RailDragStep{210.0, 300.0, true, true, false}));
  EXPECT_FALSE(s.moving());
  EXPECT_EQ(s.anchor_at, kT0);
  EXPECT_DOUBLE_EQ(s.preferred_rim_ratios.at("editor"), (304.0 - 148.0) / 296.0);
  // Past the rim's end the pet stops at the end.
  const RailDragStep next = slide_pet_along_rail(s, {600.0, 300.0}, kT0 + kMs);
  EXPECT_EQ(next, (RailDragStep{350.0, 300.0, true, false, false}));
  EXPECT_DOUBLE_EQ(s.preferred_rim_ratios.at("editor"), 1.0);
  EXPECT_DOUBLE_EQ(s.current_target->x, 350.0);
}

TEST(RailSlide, a_perch_beside_the_box_is_lifted_and_a_free_drag_follows_the_pointer) {
  PerchState s = perched_on_box("side_rim");
  EXPECT_TRUE(slide_pet_along_rail(s, {10.0, 20.0}, kT0).lifted);
  EXPECT_EQ(s.drag_held_target->source, "side_rim");
  EXPECT_EQ(slide_pet_along_rail(s, {30.0, 40.0}, kT0), (RailDragStep{30.0, 40.0, false, false, false}));
  EXPECT_EQ(s.position, (Point{30.0, 40.0}));
}

// A pet lifted off its perch and dragged to `at`, then dropped.
DragLanding drop_after_lift(Point at, PerchState& s) {
  (void)slide_pet_along_rail(s, {900.0, 900.0}, kT0);  // far away: lifted
  return finish_pet_drag(s, at, kT0 + kSecond);
}

TEST(PetDrop, a_drop_near_the_old_perch_lands_back_on_the_rim) {
  struct Case {
    const char* what;
    Point at;
    bool lands;
  };
  const Case cases[] = {
      {"36 px above", {150.0, 264.0}, true},
      {"37 px above", {150.0, 263.0}, false},
      {"36 px below", {150.0, 336.0}, true},
      {"37 px below", {150.0, 337.0}, false},
      {"centre 24 px left of the box", {100.0 - 24.0 - 94.0, 300.0}, true},
      {"centre 25 px left of the box", {100.0 - 25.0 - 94.0, 300.0}, false},
      {"centre 24 px right of the box", {500.0 + 24.0 - 94.0, 300.0}, true},
      {"centre 25 px right of the box", {500.0 + 25.0 - 94.0, 300.0}, false},
  };
  for (const auto& c : cases) {
    PerchState s = perched_on_box();
    const DragLanding landing = drop_after_lift(c.at, s);
    EXPECT_EQ(landing.landed_on_rim, c.lands) << c.what;
    EXPECT_FALSE(s.dragging) << c.what;
    EXPECT_EQ(s.perched(), c.lands) << c.what;
    if (c.lands) {
      EXPECT_DOUBLE_EQ(s.motion_to->y, 300.0) << c.what;  // glides onto the rim by the spring
      EXPECT_DOUBLE_EQ(s.spring_omega_y, 54.0) << c.what;
      EXPECT_EQ(s.keep_until, kT0 + kSecond + 4 * kSecond) << c.what;
      EXPECT_FALSE(s.manual_hold_until.has_value()) << c.what;
    } else {
      EXPECT_EQ(landing, (DragLanding{c.at.x, c.at.y, false})) << c.what;
      EXPECT_EQ(s.resting_position, c.at) << c.what;
      EXPECT_EQ(s.manual_hold_until, kT0 + kSecond + kManualHold) << c.what;
    }
  }
}

TEST(PetDrop, a_perch_left_at_most_3_s_ago_can_still_be_landed_on) {
  for (const auto& [after, lands] : {std::pair{3 * kSecond, true}, std::pair{3 * kSecond + 1, false}}) {
    PerchState s = perched_on_box();
    leave_perch(s, kT0);
    const DragLanding landing = finish_pet_drag(s, {150.0, 300.0}, kT0 + after);
    EXPECT_EQ(landing.landed_on_rim, lands) << after;
    EXPECT_FALSE(s.last_perch.has_value()) << after;  // taken either way
  }
}

TEST(PetDrop, a_narrow_box_takes_every_drop_at_its_centre) {
  for (const double x : {-118.0, -44.0, 30.0}) {  // centres -24 … 124
    PerchState s;
    s.current_target = PerchTarget{InputBox{0.0, 100.0, 480.0, 520.0, 5}, "chat", "input_box", 0.0, 300.0};
    s.preferred_rim_ratios["chat"] = 0.7;
    (void)slide_pet_along_rail(s, {900.0, 900.0}, kT0);
    const DragLanding landing = finish_pet_drag(s, {x, 300.0}, kT0);
    EXPECT_TRUE(landing.landed_on_rim) << x;
    EXPECT_DOUBLE_EQ(s.current_target->x, 50.0 - 94.0) << x;
    EXPECT_DOUBLE_EQ(s.preferred_rim_ratios.at("chat"), 0.0) << x;
  }
}

TEST(PetDrop, a_rim_slide_ends_where_the_pet_slid_to) {
  PerchState s = perched_on_box();
  (void)slide_pet_along_rail(s, {150.0, 305.0}, kT0);  // on the rim at (150, 300.9)
  const DragLanding landing = finish_pet_drag(s, {150.0, 305.0}, kT0 + kMs);
  EXPECT_TRUE(landing.landed_on_rim);
  EXPECT_DOUBLE_EQ(landing.x, 150.0);
  EXPECT_NEAR(landing.y, 300.9, 1e-9);  // the glide starts from the slid position
  EXPECT_EQ(s.motion_to, (Point{150.0, 300.0}));
  // Within 0.35 px there is no glide.
  PerchState t = perched_on_box();
  (void)slide_pet_along_rail(t, {150.0, 301.0}, kT0);
  (void)finish_pet_drag(t, {150.0, 301.0}, kT0);
  EXPECT_FALSE(t.moving());
  EXPECT_EQ(t.position, (Point{150.0, 300.0}));
}

TEST(PetDrop, without_a_target_a_drop_is_a_free_drop) {
  PerchState s;
  s.dragging = true;
  EXPECT_EQ(finish_pet_drag(s, {10.0, 20.0}, kT0), (DragLanding{10.0, 20.0, false}));
  EXPECT_EQ(s.resting_position, (Point{10.0, 20.0}));
  EXPECT_EQ(s.user_drop_at, kT0);
}

}  // namespace
