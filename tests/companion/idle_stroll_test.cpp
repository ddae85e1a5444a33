#include "companion/idle_stroll.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/split_mix64.hpp"

namespace pemo::companion {
namespace {

constexpr Instant kStart = 7'000'000'000;
constexpr double kMin = 16.0;  // the default range of x
constexpr double kMax = 1244.0;
constexpr double kPass = 0.008;  // s, the loop's interval

void expect_stroll(const StrollStep& step, const char* phase, int dir) {
  ASSERT_TRUE(step.stroll);
  EXPECT_EQ(step.stroll->phase, phase);
  EXPECT_EQ(step.stroll->dir, dir);
}

// A state armed at kStart and due now: the next enabled call starts a walk.
PetStrollState due(std::uint64_t rng = kStrollSeed) {
  PetStrollState s;
  s.rng = rng;
  s.next_stroll_at = kStart;
  return s;
}

TEST(SplitMix64, draws_the_published_sequence) {
  std::uint64_t state = 1'234'567;
  const std::uint64_t expected[] = {6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL,
                                    4593380528125082431ULL, 16408922859458223821ULL};
  for (std::uint64_t e : expected) EXPECT_EQ(core::split_mix64_next(state), e);
}

TEST(IdleStroll, the_first_walk_waits_24_s_after_the_first_enabled_call) {
  PetStrollState s;
  EXPECT_FALSE(plan_pet_stroll(s, kStart, kPass, 600, kMin, kMax, false).stroll);
  EXPECT_FALSE(s.next_stroll_at) << "a disabled call never arms the timer";
  const Instant armed = kStart + millis(100'000);
  EXPECT_FALSE(plan_pet_stroll(s, armed, kPass, 600, kMin, kMax, true).stroll);
  EXPECT_EQ(s.next_stroll_at, armed + millis(24'000));
  EXPECT_FALSE(plan_pet_stroll(s, armed + millis(24'000) - 1, kPass, 600, kMin, kMax, true).stroll);
  // Disabled calls meanwhile leave the armed timer running; the first enabled call after it walks.
  EXPECT_FALSE(plan_pet_stroll(s, armed + millis(30'000), kPass, 600, kMin, kMax, false).stroll);
  const StrollStep step = plan_pet_stroll(s, armed + millis(31'000), kPass, 600, kMin, kMax, true);
  ASSERT_TRUE(step.stroll);
  EXPECT_EQ(step.stroll->phase, "walking");
  EXPECT_FALSE(step.x) << "the first step comes with the next call";
  EXPECT_TRUE(s.walking);
}

TEST(IdleStroll, near_an_end_the_walk_heads_away_from_it) {
  struct Case {
    const char* name;
    double x;
    int dir;
  };
  const Case cases[] = {
      {"10 px from the left end", kMin + 10, 1},
      {"at the left end's 56 px mark", kMin + 56, 1},
      {"10 px from the right end", kMax - 10, -1},
      {"at the right end's 56 px mark", kMax - 56, -1},
  };
  for (const auto& c : cases) {
    for (std::uint64_t rng = 0; rng < 8; ++rng) {  // whatever the draw says
      SCOPED_TRACE(::testing::Message() << c.name << ", rng " << rng);
      PetStrollState s = due(rng);
      expect_stroll(plan_pet_stroll(s, kStart, kPass, c.x, kMin, kMax, true), "walking", c.dir);
      const double length = std::abs(s.target_x - c.x);
      EXPECT_GE(length, 76.0);
      EXPECT_LE(length, 143.0);
      EXPECT_EQ(s.last_dir, c.dir);
    }
  }
}

TEST(IdleStroll, in_the_middle_the_draw_picks_the_way_and_the_length) {
  int kept = 0;
  int turned = 0;
  for (std::uint64_t rng = 0; rng < 64; ++rng) {
    PetStrollState s = due(rng);
    std::uint64_t copy = rng;
    const std::uint64_t r = core::split_mix64_next(copy);
    (void)plan_pet_stroll(s, kStart, kPass, 600, kMin, kMax, true);
    const int dir = r % 2 == 1 ? -1 : 1;  // an odd draw keeps the last direction (left at start)
    EXPECT_EQ(s.last_dir, dir);
    EXPECT_EQ(s.target_x, 600.0 + dir * (76.0 + static_cast<double>((r >> 8U) % 68)));
    (dir == -1 ? kept : turned) += 1;
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(turned, 0);
}

TEST(IdleStroll, a_range_of_71_px_never_walks_and_stops_a_walk_under_way) {
  PetStrollState s;
  for (Nanos t = 0; t <= millis(120'000); t += millis(1'000)) {
    const StrollStep step = plan_pet_stroll(s, kStart + t, kPass, 100, 64, 135, true);
    EXPECT_FALSE(step.x);
    EXPECT_FALSE(step.stroll);
  }
  EXPECT_FALSE(s.next_stroll_at);

  s = due();
  const StrollStep started = plan_pet_stroll(s, kStart, kPass, 600, kMin, kMax, true);
  const std::int8_t dir = s.last_dir;
  expect_stroll(started, "walking", dir);
  const StrollStep stopped = plan_pet_stroll(s, kStart + millis(8), kPass, 600, 600, 671, true);
  expect_stroll(stopped, "stopped", dir);
  EXPECT_FALSE(stopped.x);
  EXPECT_FALSE(s.walking);
  EXPECT_EQ(s.next_stroll_at, kStart + millis(8) + millis(38'000));
  EXPECT_FALSE(plan_pet_stroll(s, kStart + millis(16), kPass, 600, 600, 671, true).stroll) << "said once";
}

TEST(IdleStroll, being_disabled_mid_walk_stops_it_for_38_s) {
  PetStrollState s = due();
  (void)plan_pet_stroll(s, kStart, kPass, 600, kMin, kMax, true);
  const StrollStep step = plan_pet_stroll(s, kStart + millis(8), kPass, 600, kMin, kMax, false);
  expect_stroll(step, "stopped", s.last_dir);
  EXPECT_EQ(s.next_stroll_at, kStart + millis(38'008));
  EXPECT_FALSE(plan_pet_stroll(s, kStart + millis(38'008) - 1, kPass, 600, kMin, kMax, true).stroll);
  const StrollStep again = plan_pet_stroll(s, kStart + millis(38'008), kPass, 600, kMin, kMax, true);
  expect_stroll(again, "walking", s.last_dir);
}

TEST(IdleStroll, a_walk_blocked_both_ways_is_retried_after_48_s_without_a_word) {
  // Only coordinates so large that a walk's length vanishes in rounding leave no room either way.
  const double x = 1e20;
  PetStrollState s = due();
  const StrollStep step = plan_pet_stroll(s, kStart, kPass, x, x, x + 131'072.0, true);
  EXPECT_FALSE(step.x);
  EXPECT_FALSE(step.stroll);
  EXPECT_FALSE(s.walking);
  EXPECT_EQ(s.next_stroll_at, kStart + millis(48'000));
}

TEST(IdleStroll, a_walk_ends_on_its_target_peeking_over_a_near_end) {
  struct Case {
    double target;
    const char* phase;
    int dir;
  };
  const Case cases[] = {
      {kMin + 28, "edge_peek", -1}, {kMin + 28.5, "stopped", 1}, {kMax - 28, "edge_peek", 1},
      {kMax - 28.5, "stopped", 1},  {640, "stopped", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    PetStrollState s;
    s.walking = true;
    s.target_x = c.target;
    s.last_dir = 1;
    const StrollStep step = plan_pet_stroll(s, kStart, kPass, c.target + 0.3, kMin, kMax, true);
    EXPECT_EQ(step.x, c.target) << "within a step of it: lands exactly";
    expect_stroll(step, c.phase, c.dir);
    EXPECT_FALSE(s.walking);
    ASSERT_TRUE(s.next_stroll_at);
    const Nanos pause = *s.next_stroll_at - kStart;
    EXPECT_GE(pause, millis(46'000));
    EXPECT_LE(pause, millis(67'000));
    EXPECT_EQ(pause % millis(1'000), 0U);
  }
}

TEST(IdleStroll, each_step_is_42_px_per_second_of_a_clamped_time_step) {
  struct Case {
    double dt;
    double step;
  };
  const Case cases[] = {
      {0.008, 0.336},
      {0.12, 5.04},
      {0.5, 5.04},
      {30.0, 5.04},
      {0.0, 0.042},
      {-1.0, 0.042},
      {std::numeric_limits<double>::quiet_NaN(), 0.042},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    PetStrollState s;
    s.walking = true;
    s.target_x = 400;
    const StrollStep right = plan_pet_stroll(s, kStart, c.dt, 300, kMin, kMax, true);
    ASSERT_TRUE(right.x);
    EXPECT_NEAR(*right.x - 300, c.step, 1e-12);
    EXPECT_FALSE(right.stroll);
    s.target_x = 200;
    const StrollStep left = plan_pet_stroll(s, kStart, c.dt, 300, kMin, kMax, true);
    ASSERT_TRUE(left.x);
    EXPECT_NEAR(300 - *left.x, c.step, 1e-12);
  }
}

TEST(IdleStroll, a_window_outside_its_range_is_stepped_back_into_it) {
  PetStrollState s;
  s.walking = true;
  s.target_x = 30;
  EXPECT_EQ(plan_pet_stroll(s, kStart, kPass, 10, kMin, kMax, true).x, kMin);
}

TEST(IdleStroll, an_x_that_is_not_a_number_never_reaches_the_window) {
  PetStrollState s = due();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const StrollStep step = plan_pet_stroll(s, kStart, kPass, nan, kMin, kMax, true);
  EXPECT_FALSE(step.x);
  EXPECT_FALSE(step.stroll);
  EXPECT_FALSE(s.walking);
}

// Ten walks from the fixed seed, as the loop would drive them: every 8 ms, the window moved to
// each new x. One line per walk: when it set off, from where to where, and how it ended.
std::vector<std::string> ten_walks() {
  PetStrollState s;
  double x = 600;
  Instant now = kStart;
  std::vector<std::string> walks;
  std::string current;
  while (walks.size() < 10) {
    now += millis(8);
    const StrollStep step = plan_pet_stroll(s, now, kPass, x, kMin, kMax, true);
    if (step.stroll && step.stroll->phase == "walking") {
      std::ostringstream line;
      line << (now - kStart) / millis(1) << " ms: " << x << " -> " << s.target_x;
      current = line.str();
    } else if (step.stroll) {
      std::ostringstream line;
      line << current << ", " << step.stroll->phase << " " << int{step.stroll->dir} << " at "
           << (now - kStart) / millis(1) << " ms";
      walks.push_back(line.str());
    }
    if (step.x) x = *step.x;
  }
  return walks;
}

TEST(IdleStroll, the_fixed_seed_walks_the_same_ten_walks_every_run) {
  const std::vector<std::string> golden = {
      "24008 ms: 600 -> 716, stopped 1 at 26760 ms",     "75760 ms: 716 -> 857, stopped 1 at 79112 ms",
      "131112 ms: 857 -> 945, stopped 1 at 133200 ms",   "187200 ms: 945 -> 1075, stopped 1 at 190288 ms",
      "237288 ms: 1075 -> 967, stopped -1 at 239856 ms", "295856 ms: 967 -> 877, stopped -1 at 297992 ms",
      "349992 ms: 877 -> 973, stopped 1 at 352272 ms",   "408272 ms: 973 -> 837, stopped -1 at 411504 ms",
      "461504 ms: 837 -> 928, stopped 1 at 463664 ms",   "513664 ms: 928 -> 827, stopped -1 at 516064 ms",
  };
  EXPECT_EQ(ten_walks(), golden);
}

}  // namespace
}  // namespace pemo::companion
