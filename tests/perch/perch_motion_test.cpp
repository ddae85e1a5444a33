#include "perch/perch_motion.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace pemo::sensing;
using namespace pemo::perch;

namespace {

PerchTarget target_at(double x, double y, const char* app = "editor") {
  return {InputBox{0.0, 400.0, y + 180.0, y + 220.0, 3}, app, "input_box", x, y};
}

PerchState resting_at(Point p) {
  PerchState s;
  s.resting_position = p;
  s.position = p;
  return s;
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(PerchMove, small_moves_are_ignored) {
  struct Case {
    const char* what;
    double dx;
    bool follow;
    bool starts;
  };
  const Case cases[] = {
      {"follow 2.1 px", 2.1, true, false},
      {"follow 2.2 px", 2.2, true, true},
      {"hop 3.4 px", 3.4, false, false},
      {"hop 3.5 px", 3.5, false, true},
  };
  for (const auto& c : cases) {
    PerchState s = resting_at({100.0, 100.0});
    start_perch_move(s, {100.0 + c.dx, 100.0}, c.follow);
    EXPECT_EQ(s.moving(), c.starts) << c.what;
  }
  // While a move runs, the threshold is measured from where it goes.
  PerchState s = resting_at({0.0, 0.0});
  start_perch_move(s, {100.0, 0.0}, false);
  start_perch_move(s, {102.0, 0.0}, true);
  EXPECT_EQ(s.motion_to, (Point{100.0, 0.0}));
}

TEST(PerchMove, hops_lift_the_pet_by_their_height_at_half_way) {
  struct Case {
    const char* what;
    bool perched;
    double duration;
    double lift;
  };
  const Case cases[] = {
      {"first perch or leaving", false, 0.22, 12.0},
      {"from one application's box to another's", true, 0.18, 4.0},
  };
  for (const auto& c : cases) {
    PerchState s = resting_at({100.0, 300.0});
    if (c.perched) s.current_target = target_at(100.0, 300.0, "mail");
    start_perch_move(s, {300.0, 300.0}, false);
    EXPECT_DOUBLE_EQ(s.motion_duration, c.duration) << c.what;
    const auto mid = step_perch_motion(s, c.duration / 2.0);
    ASSERT_TRUE(mid.has_value());
    EXPECT_NEAR(mid->y, 300.0 - c.lift, 1e-9) << c.what;
    const auto end = step_perch_motion(s, c.duration / 2.0);
    EXPECT_EQ(end, (Point{300.0, 300.0})) << c.what;
    EXPECT_FALSE(s.moving()) << c.what;
    EXPECT_EQ(step_perch_motion(s, 0.008), std::nullopt) << c.what;
  }
}

TEST(PerchMove, a_box_under_the_pet_is_followed_by_a_spring_stiffer_upwards) {
  struct Case {
    const char* what;
    double to_y;
    double omega_y;
  };
  const Case cases[] = {{"grew upwards by 30 px", 270.0, 68.0}, {"moved down", 330.0, 38.0}};
  for (const auto& c : cases) {
    PerchState s = resting_at({100.0, 300.0});
    s.current_target = target_at(100.0, 300.0);
    start_perch_move(s, {110.0, c.to_y}, true);
    ASSERT_TRUE(s.spring_mode) << c.what;
    EXPECT_DOUBLE_EQ(s.spring_omega_y, c.omega_y) << c.what;
    // The exact critically damped step for 8 ms from rest.
    const double t = 0.008;
    const double d = 300.0 - c.to_y;
    const double want_y = c.to_y + (d + c.omega_y * d * t) * std::exp(-c.omega_y * t);
    const auto p = step_perch_motion(s, t);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->y, want_y, 1e-9) << c.what;
    int ticks = 1;
    while (s.moving() && ticks < 1000) {
      (void)step_perch_motion(s, t);
      ++ticks;
    }
    EXPECT_EQ(s.position, (Point{110.0, c.to_y})) << c.what;
    EXPECT_LT(ticks, 125) << c.what;  // settles within a second
  }
}

TEST(PerchMove, a_target_far_above_is_taken_at_once_and_slid_to_sideways) {
  PerchState s = resting_at({100.0, 500.0});
  s.current_target = target_at(100.0, 500.0);
  start_perch_move(s, {140.0, 319.0}, true);  // 181 px above
  EXPECT_FALSE(s.spring_mode);
  EXPECT_EQ(s.position, (Point{100.0, 319.0}));
  EXPECT_DOUBLE_EQ(s.motion_duration, 0.08);
  EXPECT_DOUBLE_EQ(s.hop_height, 0.0);
  // Exactly 180 px above still springs.
  PerchState t = resting_at({100.0, 500.0});
  t.current_target = target_at(100.0, 500.0);
  start_perch_move(t, {140.0, 320.0}, true);
  EXPECT_TRUE(t.spring_mode);
}

TEST(PerchMove, other_follow_moves_glide_by_their_length) {
  for (const auto& [dx, duration] : {std::pair{239.0, 0.12}, std::pair{240.0, 0.16}}) {
    PerchState s = resting_at({0.0, 0.0});
    s.current_target = target_at(0.0, 0.0);
    start_perch_move(s, {dx, 0.0}, true);  // more than 64 px sideways: no spring
    EXPECT_FALSE(s.spring_mode);
    EXPECT_DOUBLE_EQ(s.motion_duration, duration) << dx;
  }
}

TEST(PerchMove, a_spring_at_rest_ends_at_once_and_one_still_moving_steps) {
  for (const auto& [velocity, ends] : {std::pair{11.0, true}, std::pair{12.0, false}}) {
    PerchState s;
    s.position = Point{100.3, 100.3};
    s.motion_from = s.position;
    s.motion_to = Point{100.0, 100.0};
    s.spring_mode = true;
    s.spring_omega_y = 38.0;
    s.spring_velocity_x = velocity;
    s.spring_velocity_y = velocity;
    const auto p = step_perch_motion(s, 0.008);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(!s.moving(), ends) << velocity;
    EXPECT_EQ(*p == (Point{100.0, 100.0}), ends) << velocity;
  }
}

TEST(PerchMove, long_and_tiny_ticks_are_clamped_and_stay_stable) {
  PerchState s = resting_at({0.0, 0.0});
  s.current_target = target_at(0.0, 0.0);
  start_perch_move(s, {50.0, -100.0}, true);
  const auto p = step_perch_motion(s, 10.0);  // taken as 0.25 s
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y));
  EXPECT_LT(distance(*p, {50.0, -100.0}), 1.0);
  PerchState t = resting_at({0.0, 0.0});
  t.current_target = target_at(0.0, 0.0);
  start_perch_move(t, {50.0, -100.0}, true);
  const auto q = step_perch_motion(t, 0.0);  // taken as 0.5 ms
  ASSERT_TRUE(q.has_value());
  EXPECT_GT(distance(*q, {0.0, 0.0}), 0.0);
}

TEST(PerchMove, a_short_tween_runs_as_long_as_the_shortest_one) {
  PerchState s;
  s.position = Point{0.0, 0.0};
  s.motion_from = Point{0.0, 0.0};
  s.motion_to = Point{100.0, 0.0};
  s.motion_progress = 0.0;
  s.motion_duration = 0.05;
  (void)step_perch_motion(s, 0.04);
  EXPECT_DOUBLE_EQ(s.motion_progress, 0.5);
  EXPECT_TRUE(s.moving());
  EXPECT_EQ(step_perch_motion(s, 0.04), (Point{100.0, 0.0}));
}

TEST(PerchMove, a_move_from_nowhere_starts_where_it_ends) {
  PerchState s;
  start_perch_move(s, {10.0, 20.0}, false);
  EXPECT_DOUBLE_EQ(s.motion_progress, 1.0);
  EXPECT_EQ(step_perch_motion(s, 0.008), (Point{10.0, 20.0}));
  EXPECT_FALSE(s.moving());
}

}  // namespace
