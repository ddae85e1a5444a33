// The desktop queries' rules on the simulated desktop: monitor math, the application in front and
// its exclusions, full screen within 2 px, and the walk down the stacking order above the pet.
#include "sensing/desktop_queries.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doubles/sim_desktop.hpp"

namespace pemo::sensing {
namespace {

using pemo::doubles::SimDesktop;
using pemo::doubles::SimForeignWindow;
using platform::Monitor;
using platform::PhysicalPosition;
using platform::PhysicalRect;
using platform::WindowType;

constexpr std::uint32_t kOwnPid = 4000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Monitor monitor(PhysicalRect geometry, double scale, PhysicalRect work = {}) {
  return {geometry, work.width == 0 ? geometry : work, scale, false};
}

TEST(MonitorMath, scale_is_clamped_to_one_through_four_and_sizes_to_at_least_one) {
  struct Case {
    double scale;
    double wanted;
  };
  for (const auto& c : {Case{1.5, 1.5}, Case{0.75, 1.0}, Case{4.0, 4.0}, Case{5.0, 4.0}, Case{kNaN, 1.0},
                        Case{-std::numeric_limits<double>::infinity(), 1.0}}) {
    EXPECT_EQ(monitor_info(monitor({0, 0, 100, 100}, c.scale)).scale, c.wanted) << c.scale;
  }
  const auto flat = monitor_info(Monitor{{5, 6, 0, 0}, {7, 8, 0, 0}, 1.0, false});
  EXPECT_EQ(flat, (MonitorInfo{1.0, 5, 6, 1, 1, 7, 8, 1, 1}));
}

TEST(MonitorMath, a_physical_point_belongs_to_the_monitor_holding_it_or_the_nearest) {
  const std::vector monitors{monitor({0, 0, 1920, 1080}, 1.0), monitor({1920, 0, 3840, 2160}, 1.5)};
  EXPECT_EQ(monitor_info_at_point(monitors, {100, 100}).monitor_x, 0);
  EXPECT_EQ(monitor_info_at_point(monitors, {1920, 100}).monitor_x, 1920);
  EXPECT_EQ(monitor_info_at_point(monitors, {2500, 2150}).scale, 1.5);
  EXPECT_EQ(monitor_info_at_point(monitors, {1000, 1500}).monitor_x, 0);  // below the first, nearest
  EXPECT_EQ(monitor_info_at_point({}, {5, 5}), MonitorInfo{});            // no monitor: the default
}

TEST(MonitorMath, logical_points_map_through_their_monitor) {
  // Side by side: 1920x1080 at 1.0, then a 4K monitor at 1.5 (logical 1280..3840, overlapping).
  const std::vector pair{monitor({0, 0, 1920, 1080}, 1.0), monitor({1920, 0, 3840, 2160}, 1.5)};
  // A gap: 1000x1000 at 1.0, then at x 2000 one at scale 2 (logical 1000..1500).
  const std::vector gap{monitor({0, 0, 1000, 1000}, 1.0), monitor({2000, 0, 1000, 1000}, 2.0)};
  const std::vector clamped{monitor({0, 0, 3840, 2160}, 9.0)};
  struct Case {
    const char* what;
    const std::vector<Monitor>& monitors;
    double x, y;
    PhysicalPosition wanted;
  };
  const std::vector<Monitor> none;
  const Case cases[] = {
      {"first monitor wins where both hold", pair, 100, 100, {100, 100}},
      {"on the 1.5 monitor", pair, 2000, 100, {3000, 150}},
      {"gap: nearest logical centre", gap, 1200, 600, {2400, 1200}},
      {"gap: nearer the first", gap, 600, 1200, {600, 1200}},
      {"scale 9 counts as 4", clamped, 100, 10, {400, 40}},
      {"half rounds away from zero", none, 1.5, -2.5, {2, -3}},
      {"NaN gives the origin", pair, kNaN, 100, {0, 100}},
      {"saturates",
       pair,
       1e300,
       -1e300,
       {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}},
  };
  for (const auto& c : cases) EXPECT_EQ(logical_to_physical_point(c.monitors, c.x, c.y), c.wanted) << c.what;
}

TEST(ProcessName, is_the_file_stem_of_the_executable) {
  struct Case {
    std::string_view image;
    std::string_view name;
  };
  for (const auto& c : {Case{"/usr/bin/gedit", "gedit"}, Case{"/opt/Tool/Tool.AppImage", "Tool"}, Case{"a.b.c", "a.b"},
                        Case{"/home/u/.hidden", ".hidden"}, Case{"", ""}, Case{"firefox-esr", "firefox-esr"},
                        Case{"/usr/bin/\xff\xfe", ""}}) {
    EXPECT_EQ(process_stem(c.image), c.name) << c.image;
  }
  SimDesktop desktop{kOwnPid};
  desktop.set_process_image(77, "/usr/bin/Gimp-2.10");
  EXPECT_EQ(query_process_name(desktop, 77), "Gimp-2");
  EXPECT_EQ(query_process_name(desktop, 0), "");
  EXPECT_EQ(query_process_name(desktop, 78), "");
}

struct Desk : ::testing::Test {
  Desk() {
    desktop.set_monitors({monitor({0, 0, 1280, 800}, 1.0, {0, 24, 1280, 776}),
                          monitor({1280, 0, 2560, 1600}, 2.0, {1280, 48, 2560, 1552})});
    desktop.set_process_image(kEditorPid, "/usr/bin/gedit");
  }
  std::uint64_t front(SimForeignWindow w) {
    const auto id = desktop.open(std::move(w));
    desktop.bring_to_front(id);
    return id;
  }
  std::optional<ExternalForeground> remembered() { return *last.lock(); }

  static constexpr std::uint32_t kEditorPid = 4242;
  SimDesktop desktop{kOwnPid};
  LastExternalForeground last;
};

TEST_F(Desk, the_application_in_front_gives_its_logical_rectangle_on_its_monitor) {
  const auto id = front({.pid = kEditorPid, .frame = {1480, 200, 800, 600}});
  const auto got = capture_foreground_app(desktop, last, kOwnPid);
  ASSERT_TRUE(got.snapshot);
  EXPECT_EQ(*got.snapshot,
            (ForegroundAppSnapshot{"gedit", id, 740, 100, 1140, 400, 24, kEditorPid, static_cast<std::uint32_t>(id)}));
  EXPECT_FALSE(got.own_in_front);
  EXPECT_EQ(remembered(), (ExternalForeground{kEditorPid, id}));
}

TEST_F(Desk, what_gives_no_snapshot_and_what_is_still_remembered) {
  struct Case {
    const char* what;
    SimForeignWindow window;
    std::string image;
    bool own_in_front;
    bool remembered;
  };
  const Case cases[] = {
      {"own window", {.pid = kOwnPid}, "", true, false},
      {"no pid", {.pid = 0}, "", false, false},
      {"minimised", {.pid = 501, .minimised = true}, "/usr/bin/x", false, false},
      {"hidden", {.pid = 502, .visible = false}, "/usr/bin/x", false, false},
      {"desktop", {.pid = 503, .type = WindowType::desktop}, "/usr/bin/pcmanfm", false, false},
      {"dock", {.pid = 504, .type = WindowType::dock}, "/usr/bin/tint2", false, false},
      {"input method", {.pid = 505}, "/usr/libexec/ibus-ui-gtk3", false, false},
      {"screen locker", {.pid = 506}, "/usr/bin/XScreenSaver", false, false},
      {"159 wide", {.pid = 507, .frame = {0, 0, 159, 400}}, "/usr/bin/x", false, true},
      {"99 high", {.pid = 508, .frame = {0, 0, 400, 99}}, "/usr/bin/x", false, true},
  };
  for (const auto& c : cases) {
    *last.lock() = std::nullopt;
    desktop.set_process_image(c.window.pid, c.image);
    const auto id = front(c.window);
    const auto got = capture_foreground_app(desktop, last, kOwnPid);
    EXPECT_EQ(got, (ForegroundCapture{std::nullopt, c.own_in_front})) << c.what;
    EXPECT_EQ(remembered().has_value(), c.remembered) << c.what;
    if (c.remembered) {
      EXPECT_EQ(remembered()->window_id, id) << c.what;
    }
  }
  desktop.bring_to_front(std::nullopt);
  EXPECT_EQ(capture_foreground_app(desktop, last, kOwnPid), ForegroundCapture{});
}

TEST_F(Desk, an_unreadable_process_gives_an_empty_name_and_ids_are_never_zero) {
  const auto id = desktop.open({.pid = 600}, 0x1'0000'0000);
  desktop.bring_to_front(id);
  const auto got = capture_foreground_app(desktop, last, kOwnPid);
  ASSERT_TRUE(got.snapshot);
  EXPECT_EQ(got.snapshot->process_name, "");
  EXPECT_EQ(got.snapshot->window_id, 1U);
}

TEST_F(Desk, full_screen_needs_the_request_and_the_monitor_covered_within_two_pixels) {
  struct Case {
    const char* what;
    SimForeignWindow window;
    bool wanted;
  };
  const Case cases[] = {
      {"covers exactly", {.pid = kEditorPid, .frame = {0, 0, 1280, 800}, .fullscreen = true}, true},
      {"2 px short on each side", {.pid = kEditorPid, .frame = {2, 2, 1276, 796}, .fullscreen = true}, true},
      {"3 px short on the right", {.pid = kEditorPid, .frame = {0, 0, 1277, 800}, .fullscreen = true}, false},
      {"3 px short at the top", {.pid = kEditorPid, .frame = {0, 3, 1280, 797}, .fullscreen = true}, false},
      {"second monitor", {.pid = kEditorPid, .frame = {1280, 0, 2560, 1600}, .fullscreen = true}, true},
      {"covers without asking", {.pid = kEditorPid, .frame = {0, 0, 1280, 800}}, false},
      {"own window", {.pid = kOwnPid, .frame = {0, 0, 1280, 800}, .fullscreen = true}, false},
      {"dock", {.pid = 9, .frame = {0, 0, 1280, 800}, .type = WindowType::dock, .fullscreen = true}, false},
      {"minimised", {.pid = kEditorPid, .minimised = true, .frame = {0, 0, 1280, 800}, .fullscreen = true}, false},
  };
  for (const auto& c : cases) {
    front(c.window);
    EXPECT_EQ(is_foreground_fullscreen(desktop, kOwnPid), c.wanted) << c.what;
  }
  desktop.set_monitors({});
  front({.pid = kEditorPid, .frame = {0, 0, 10, 10}, .fullscreen = true});
  EXPECT_TRUE(is_foreground_fullscreen(desktop, kOwnPid)) << "no monitor to compare with";
}

TEST(WindowUnderPointFacts, desktop_facts_become_the_overlay_rules_bits) {
  namespace ex = window_ex_style;
  platform::WindowFacts f;
  f.window.pid = 12;
  f.frame = {0, 0, 300, 200};
  f.class_name = "Recorder";
  const MonitorInfo m{1.0, 0, 0, 1280, 800, 0, 0, 1280, 800};
  struct Case {
    const char* what;
    void (*change)(platform::WindowFacts&);
    std::uint32_t bits;
  };
  const Case cases[] = {
      {"plain", [](platform::WindowFacts&) {}, 0},
      {"layered", [](platform::WindowFacts& w) { w.layered = true; }, ex::kLayered},
      {"input passes", [](platform::WindowFacts& w) { w.input_empty = true; }, ex::kTransparent},
      {"above", [](platform::WindowFacts& w) { w.above = true; }, ex::kTopmost},
      {"utility", [](platform::WindowFacts& w) { w.type = WindowType::utility; }, ex::kToolWindow},
      {"tooltip", [](platform::WindowFacts& w) { w.type = WindowType::tooltip; }, ex::kToolWindow},
      {"notification", [](platform::WindowFacts& w) { w.type = WindowType::notification; }, ex::kToolWindow},
      {"dock", [](platform::WindowFacts& w) { w.type = WindowType::dock; }, ex::kToolWindow},
      {"desktop", [](platform::WindowFacts& w) { w.type = WindowType::desktop; }, 0},
      {"no focus", [](platform::WindowFacts& w) { w.takes_no_focus = true; }, ex::kNoActivate},
  };
  for (const auto& c : cases) {
    auto facts = f;
    c.change(facts);
    const auto w = window_under_point(facts, m, "obs", kOwnPid);
    EXPECT_EQ(w.ex_style, c.bits) << c.what;
    EXPECT_FALSE(w.has_alpha) << c.what;
  }
  f.alpha = 20;
  const auto w = window_under_point(f, m, "obs", kOwnPid);
  EXPECT_TRUE(w.has_alpha);
  EXPECT_EQ(w.alpha, 20);
  EXPECT_EQ(w.class_name, "Recorder");
  EXPECT_EQ(w.process_name, "obs");
  EXPECT_EQ(w.width, 300);
  EXPECT_EQ(w.monitor_width, 1280);
  EXPECT_EQ(w.pid, 12U);
  EXPECT_EQ(w.own_pid, kOwnPid);
  EXPECT_FALSE(w.target_pid);
}

struct PetWalk : ::testing::Test {
  PetWalk() {
    desktop.set_monitors({monitor({0, 0, 1280, 800}, 1.0), monitor({1280, 0, 2560, 1600}, 2.0)});
    pet = desktop.open({.pid = kOwnPid, .frame = {1000, 500, 180, 220}, .above = true});
  }
  bool unobscured() { return is_pet_unobscured(desktop, 1090, 600, kOwnPid); }
  std::uint64_t over(SimForeignWindow w) { return desktop.open(std::move(w)); }
  static SimForeignWindow overlay() {
    return {.pid = 900, .frame = {900, 400, 400, 400}, .above = true, .layered = true, .input_empty = true};
  }

  SimDesktop desktop{kOwnPid};
  std::uint64_t pet = 0;
};

TEST_F(PetWalk, the_first_window_holding_the_point_decides) {
  struct Case {
    const char* what;
    SimForeignWindow window;
    bool wanted;
  };
  const Case cases[] = {
      {"the program's panel", {.pid = kOwnPid, .frame = {900, 400, 412, 480}, .above = true}, false},
      {"a normal window lies below the pet", {.pid = 900, .frame = {900, 400, 400, 400}}, true},
      {"an opaque window kept above", {.pid = 900, .frame = {900, 400, 400, 400}, .above = true}, false},
      {"a click-through overlay", overlay(), true},
      {"a faint layered one",
       {.pid = 900, .frame = {0, 0, 1280, 800}, .above = true, .layered = true, .alpha = 28},
       true},
      {"29 is not faint",
       {.pid = 900, .frame = {900, 400, 400, 400}, .above = true, .layered = true, .alpha = 29},
       false},
      {"elsewhere", {.pid = 900, .frame = {0, 0, 200, 200}, .above = true}, true},
      {"minimised", {.pid = 900, .minimised = true, .frame = {900, 400, 400, 400}, .above = true}, true},
      {"hidden", {.pid = 900, .visible = false, .frame = {900, 400, 400, 400}, .above = true}, true},
  };
  EXPECT_TRUE(unobscured()) << "the pet alone";
  for (const auto& c : cases) {
    const auto id = over(c.window);
    EXPECT_EQ(unobscured(), c.wanted) << c.what;
    desktop.close(id);
  }
}

TEST_F(PetWalk, a_window_of_the_program_counts_as_the_pet_by_its_size_at_the_monitor_scale) {
  desktop.close(pet);
  struct Case {
    PhysicalRect frame;
    bool wanted;
  };
  for (const auto& c :
       {Case{{1000, 500, 196, 236}, true}, Case{{1000, 500, 197, 220}, false}, Case{{1000, 500, 180, 203}, false}}) {
    const auto id = desktop.open({.pid = kOwnPid, .frame = c.frame, .above = true});
    EXPECT_EQ(unobscured(), c.wanted) << c.frame.width << "x" << c.frame.height;
    desktop.close(id);
  }
  // On the scale-2 monitor the pet is 360 x 440 physical pixels; logical (700, 100) is (1400, 200).
  desktop.open({.pid = kOwnPid, .frame = {1300, 100, 360, 440}, .above = true});
  EXPECT_TRUE(is_pet_unobscured(desktop, 700, 100, kOwnPid));
}

TEST_F(PetWalk, overlays_are_looked_through_and_the_walk_stops_after_96_windows) {
  const auto blocker = over({.pid = 901, .frame = {900, 400, 400, 400}, .above = true});
  for (int i = 0; i < 95; ++i) over(overlay());
  EXPECT_FALSE(unobscured()) << "the 96th window down is still met";
  over(overlay());
  EXPECT_TRUE(unobscured()) << "96 overlays above it: the walk ends first";
  desktop.close(blocker);
  EXPECT_TRUE(unobscured());
}

}  // namespace
}  // namespace pemo::sensing
