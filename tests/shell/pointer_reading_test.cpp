#include "shell/pointer_reading.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "doubles/sim_desktop.hpp"
#include "sensing/raw_input_decoder.hpp"

namespace pemo::shell::pointer_reading_test {

constexpr std::uint64_t kMs = 1'000'000;

// A desktop, its counters and one reading of its pointer.
struct Scene {
  Scene() {
    counters.raw_input_registered.store(true);
    desktop.set_pointer(platform::PointerNow{100, 200, false, false});
  }
  // The desktop's pointer moves without the counters hearing of it: only a fresh reading sees it.
  void move_silently(platform::PointerNow to) { desktop.set_pointer(to); }
  std::optional<platform::PointerNow> read(std::uint64_t at_ms) { return reading.read(desktop, counters, at_ms * kMs); }

  pemo::doubles::SimDesktop desktop;
  platform::RawInputCounters counters;
  PointerReading reading;
};

struct PointerReadingFixture : ::testing::Test, Scene {};

TEST_F(PointerReadingFixture, the_last_reading_holds_while_nothing_reports_and_no_button_is_down) {
  ASSERT_EQ(read(0), (platform::PointerNow{100, 200, false, false}));
  move_silently({300, 400, false, false});
  EXPECT_EQ(read(8), (platform::PointerNow{100, 200, false, false}));
  EXPECT_EQ(read(249), (platform::PointerNow{100, 200, false, false}));
  EXPECT_EQ(read(250), (platform::PointerNow{300, 400, false, false})) << "a warp is seen within 250 ms";
  move_silently({1, 2, false, false});
  EXPECT_EQ(read(100), (platform::PointerNow{1, 2, false, false})) << "a clock that went back proves nothing";
}

TEST_F(PointerReadingFixture, a_reading_stands_for_250_ms_only_with_raw_input_and_no_button_down) {
  EXPECT_FALSE(reading.fresh_until(counters)) << "nothing read yet";
  ASSERT_TRUE(read(100));
  EXPECT_EQ(reading.fresh_until(counters), 350 * kMs);
  counters.raw_input_registered.store(false);
  EXPECT_FALSE(reading.fresh_until(counters));
  counters.raw_input_registered.store(true);
  desktop.set_pointer(platform::PointerNow{1, 2, true, false});
  ASSERT_TRUE(read(400));
  EXPECT_FALSE(reading.fresh_until(counters)) << "a held button is read on every pass";
}

TEST_F(PointerReadingFixture, the_desktop_is_asked_again_when_the_pointer_may_have_changed) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> between;
  };
  const Case cases[] = {
      {"a physical move",
       [](auto& f) {
         sensing::decode_mouse_report(f.counters, {0, 3, 0, platform::InputOrigin::physical});
       }},
      {"an injected move",
       [](auto& f) {
         sensing::decode_mouse_report(f.counters, {0, 3, 0, platform::InputOrigin::injected});
       }},
      {"a press without motion",
       [](auto& f) {
         sensing::decode_mouse_report(f.counters,
                                      {platform::mouse_flags::kLeftDown, 0, 0, platform::InputOrigin::physical});
       }},
      {"raw input not registered", [](auto& f) { f.counters.raw_input_registered.store(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene f;
    ASSERT_TRUE(f.read(100));
    c.between(f);
    f.move_silently({7, 9, false, false});
    EXPECT_EQ(f.read(108), (platform::PointerNow{7, 9, false, false}));
  }
}

TEST_F(PointerReadingFixture, a_held_button_is_read_every_time_so_its_release_is_seen) {
  desktop.set_pointer(platform::PointerNow{100, 200, true, false});
  ASSERT_TRUE(read(0)->left);
  move_silently({100, 200, false, false});  // released: no report comes for a release
  EXPECT_FALSE(read(8)->left);
  desktop.set_pointer(platform::PointerNow{100, 200, false, true});
  sensing::decode_mouse_report(counters, {platform::mouse_flags::kRightDown, 0, 0, platform::InputOrigin::physical});
  ASSERT_TRUE(read(16)->right);
  move_silently({100, 200, false, false});
  EXPECT_FALSE(read(24)->right);
}

TEST_F(PointerReadingFixture, an_unreadable_pointer_is_asked_for_again) {
  desktop.set_pointer(std::nullopt);
  EXPECT_FALSE(read(0));
  desktop.set_pointer(platform::PointerNow{5, 6, false, false});
  EXPECT_EQ(read(8), (platform::PointerNow{5, 6, false, false}));
}

}  // namespace pemo::shell::pointer_reading_test
