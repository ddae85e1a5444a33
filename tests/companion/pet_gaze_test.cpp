#include "companion/pet_gaze.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace pemo::companion {
namespace {

constexpr Instant kGazeStart = 5'000'000'000;
constexpr double kGazePetX = 300.0;
constexpr double kGazePetY = 400.0;
// The eyes, standing: 94 px right of and 96 px below the window's top-left.
constexpr double kEyeX = kGazePetX + 94.0;
constexpr double kEyeY = kGazePetY + 96.0;

GazeInputs looking_at(double ox, double oy) { return {kEyeX + ox, kEyeY + oy, kGazePetX, kGazePetY, false, true}; }

struct Gaze : ::testing::Test {
  PetGazeState state;

  std::optional<companion::PetGaze> at(Nanos t, const GazeInputs& in) {
    return track_pet_gaze_and_dizzy(state, kGazeStart + t, in).gaze;
  }
};

void expect_gaze(const std::optional<companion::PetGaze>& g, double gx, double gy) {
  ASSERT_TRUE(g);
  EXPECT_NEAR(g->gx, gx, 1e-12);
  EXPECT_NEAR(g->gy, gy, 1e-12);
}

TEST_F(Gaze, the_eyes_aim_at_the_pointer_within_280_px) {
  struct Case {
    const char* name;
    GazeInputs in;
    std::optional<companion::PetGaze> expected;  // the first gaze handed out, if any
  };
  GazeInputs perched{kEyeX + 82.5, kGazePetY + 138.0 - 70.0, kGazePetX, kGazePetY, true, true};
  GazeInputs hidden = looking_at(82.5, 70);
  hidden.pet_shown = false;
  GazeInputs pressing = looking_at(82.5, 70);
  pressing.pressing = true;
  GazeInputs busy = looking_at(82.5, 70);
  busy.magic_busy = true;
  const Case cases[] = {
      {"up and to the right", looking_at(82.5, -70), companion::PetGaze{0.5, -0.5}},
      {"perched, the eyes sit lower", perched, companion::PetGaze{0.5, -0.5}},
      {"far to the side, clamped", looking_at(-200, 0), companion::PetGaze{-1.0, 0.0}},
      {"exactly 280 px away", looking_at(0, 280), companion::PetGaze{0.0, 1.0}},
      {"beyond 280 px: centred, nothing new to send", looking_at(0, 280.001), std::nullopt},
      {"a tiny offset is not worth sending", looking_at(5, 4), std::nullopt},
      {"the pet hidden", hidden, std::nullopt},
      {"a press under way", pressing, std::nullopt},
      {"the in-place optimizer busy does not matter", busy, companion::PetGaze{0.5, 0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = {};
    const auto g = at(0, c.in);
    ASSERT_EQ(g.has_value(), c.expected.has_value());
    if (g) expect_gaze(g, c.expected->gx, c.expected->gy);
  }
}

TEST_F(Gaze, new_aims_wait_40_ms_but_recentring_goes_out_at_once) {
  expect_gaze(at(0, looking_at(82.5, 70)), 0.5, 0.5);
  EXPECT_FALSE(at(millis(50), looking_at(82.5 + 5, 70))) << "a change under 0.035 is never sent";
  expect_gaze(at(millis(60), looking_at(0, 300)), 0.0, 0.0);  // gone beyond reach
  EXPECT_FALSE(at(millis(70), looking_at(0, 300))) << "centred already";
  EXPECT_FALSE(at(millis(80), looking_at(82.5, 70)));
  EXPECT_FALSE(at(millis(100) - 1, looking_at(82.5, 70)));
  expect_gaze(at(millis(100), looking_at(82.5, 70)), 0.5, 0.5);
  GazeInputs pressing = looking_at(82.5, 70);
  pressing.pressing = true;
  expect_gaze(at(millis(101), pressing), 0.0, 0.0);
  expect_gaze(at(millis(200), looking_at(0, 70)), 0.0, 0.5);
  expect_gaze(at(millis(201), pressing), 0.0, 0.0);  // a vertical gaze recentres at once too
}

// Samples of the pointer's x, every `interval`, alternating between the eyes and `swing` px to the
// right; answers the indices of the samples that made the pet dizzy.
std::vector<int> shake(PetGazeState& s, Instant from, int samples, Nanos interval, double swing) {
  std::vector<int> dizzy;
  for (int i = 0; i < samples; ++i) {
    const double x = kEyeX + (i % 2 == 1 ? swing : 0.0);
    if (track_pet_gaze_and_dizzy(s, from + static_cast<Nanos>(i) * interval,
                                 {x, kEyeY, kGazePetX, kGazePetY, false, true})
            .dizzy) {
      dizzy.push_back(i);
    }
  }
  return dizzy;
}

TEST(Dizziness, five_quick_reversals_of_a_wide_enough_swing_make_the_pet_dizzy) {
  struct Case {
    const char* name;
    double swing;
    Nanos interval;
    std::vector<int> dizzy_at;
  };
  const Case cases[] = {
      // Sample 0 starts the sweep, 1 sets its direction, 2 to 6 are the five reversals.
      {"30 px every 40 ms", 30.0, millis(40), {6}},
      {"22 px is enough", 22.0, millis(40), {6}},
      {"20 px never counts", 20.0, millis(40), {}},
      {"five reversals spanning 640 ms", 30.0, millis(160), {6}},
      {"five reversals spanning exactly 650 ms", 30.0, 162'500'000, {6}},
      {"five reversals spanning 680 ms", 30.0, millis(170), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PetGazeState s;
    EXPECT_EQ(shake(s, kGazeStart, 30, c.interval, c.swing), c.dizzy_at);
  }
}

TEST(Dizziness, a_dizzy_pet_shakes_it_off_for_12_s) {
  PetGazeState s;
  ASSERT_EQ(shake(s, kGazeStart, 7, millis(40), 30.0), std::vector<int>{6});
  const Instant dizzy_at = kGazeStart + millis(240);
  // Keep shaking: hundreds of reversals, none of which may count until 12 s have passed.
  const Instant later = dizzy_at + millis(40);
  EXPECT_EQ(shake(s, later, 298, millis(40), 30.0), std::vector<int>{});
  GazeInputs in{kEyeX, kEyeY, kGazePetX, kGazePetY, false, true};
  EXPECT_FALSE(track_pet_gaze_and_dizzy(s, dizzy_at + millis(12'000) - 1, in).dizzy);
  in.pointer_x = kEyeX + 30.0;
  EXPECT_TRUE(track_pet_gaze_and_dizzy(s, dizzy_at + millis(12'000), in).dizzy);
}

TEST(Dizziness, a_pause_or_a_break_in_tracking_starts_the_count_afresh) {
  struct Case {
    const char* name;
    Nanos pause;
    GazeInputs during;  // a sample taken at the start of the pause (none when pointer_x is NaN)
    bool dizzy;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  GazeInputs none{nan};
  GazeInputs pressing{kEyeX, kEyeY, kGazePetX, kGazePetY, false, true, false, true};
  GazeInputs busy{kEyeX, kEyeY, kGazePetX, kGazePetY, false, true, true};
  GazeInputs hidden{kEyeX, kEyeY, kGazePetX, kGazePetY, false, false};
  GazeInputs far_below{kEyeX, kEyeY + 221, kGazePetX, kGazePetY, false, true};
  GazeInputs near_below{kEyeX + 30, kEyeY + 200, kGazePetX, kGazePetY, false, true};
  const Case cases[] = {
      {"a pause of 220 ms", millis(220), none, true},
      {"a pause of 220 ms and 1 ns", millis(220) + 1, none, false},
      {"a press", millis(40), pressing, false},
      {"the in-place optimizer busy", millis(40), busy, false},
      {"the pet hidden", millis(40), hidden, false},
      {"the pointer more than 220 px away", millis(40), far_below, false},
      {"the pointer within 220 px", millis(40), near_below, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PetGazeState s;
    ASSERT_EQ(shake(s, kGazeStart, 6, millis(40), 30.0), std::vector<int>{});  // four reversals, ending right
    const Instant pause_at = kGazeStart + millis(200);
    if (!std::isnan(c.during.pointer_x)) (void)track_pet_gaze_and_dizzy(s, pause_at + millis(10), c.during);
    const GazeInputs back{kEyeX, kEyeY, kGazePetX, kGazePetY, false, true};
    EXPECT_EQ(track_pet_gaze_and_dizzy(s, pause_at + c.pause, back).dizzy, c.dizzy);
  }
}

TEST(Dizziness, the_reversal_ring_keeps_the_newest_and_forgets_by_age) {
  ReversalTimes r;
  for (Instant t = 0; t < 10; ++t) r.push(kGazeStart + t * millis(100));
  EXPECT_EQ(r.size(), ReversalTimes::kCapacity) << "full: the oldest gave way";
  r.drop_older_than(kGazeStart + millis(900), millis(350));
  EXPECT_EQ(r.size(), 4U) << "600 to 900 ms remain";
  r.push(kGazeStart + millis(1'000));
  r.drop_older_than(kGazeStart + millis(1'000), millis(300));
  EXPECT_EQ(r.size(), 4U) << "700 to 1,000 ms remain, across the ring's wrap";
  r.drop_older_than(kGazeStart + millis(5'000), millis(300));
  EXPECT_EQ(r.size(), 0U);
}

TEST(Dizziness, a_pointer_reading_that_is_not_a_number_neither_aims_nor_shakes) {
  PetGazeState s;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto out = track_pet_gaze_and_dizzy(s, kGazeStart, {nan, kEyeY, kGazePetX, kGazePetY, false, true});
  EXPECT_FALSE(out.gaze);
  EXPECT_FALSE(out.dizzy);
  EXPECT_FALSE(s.shake_active);
}

}  // namespace
}  // namespace pemo::companion
