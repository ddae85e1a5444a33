// The panel's geometry as pure rules: beside the pet, fitted into a monitor, per-monitor logical
// coordinates, the hit test's tolerance.
#include "shell/windows/panel_placement.hpp"

#include <gtest/gtest.h>

#include "shell/state/optimizer_bounds.hpp"

namespace pemo::shell {
namespace {

using platform::Monitor;
using platform::PhysicalRect;

TEST(PopupPlacementRule, goes_left_of_the_pet_when_there_is_room_else_right) {
  struct Case {
    PhysicalRect pet;
    std::int64_t w, h;
    PhysicalRect area;
    windows::PopupPlacement expected;
  };
  const PhysicalRect area{0, 0, 1920, 1040};
  const Case cases[] = {
      {{1500, 600, 180, 220}, 412, 480, area, {true, "right", 1076, 352}},
      {{200, 600, 180, 220}, 412, 480, area, {true, "left", 392, 352}},
      // Taller than the work area: top + 16, never above it.
      {{1500, 600, 180, 220}, 412, 2000, area, {true, "right", 1076, 16}},
      // Right candidate clamped to the far margin.
      {{10, 600, 1800, 220}, 412, 480, area, {true, "left", 1492, 352}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows::compute_popup_placement(c.pet, c.w, c.h, c.area), c.expected) << c.pet.x << "," << c.pet.y;
  }
}

TEST(PopupPlacementRule, json_form_keeps_the_key_order) {
  EXPECT_EQ(core::json::to_json(windows::PopupPlacement{true, "right", 1388, 612}),
            R"({"visible":true,"pointerSide":"right","x":1388,"y":612})");
  EXPECT_EQ(core::json::to_json(windows::hidden_placement()), R"({"visible":false,"pointerSide":"right","x":0,"y":0})");
}

const Monitor kLeft{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true};
const Monitor kRight{{1920, 0, 2880, 1620}, {1920, 0, 2880, 1580}, 1.5, false};

TEST(MonitorLayouts, each_monitor_has_its_own_logical_space) {
  const auto layouts = windows::monitor_layouts(std::vector<Monitor>{kLeft, kRight}, 1.0);
  ASSERT_EQ(layouts.size(), 2U);
  EXPECT_EQ(layouts[1], (windows::MonitorLayout{1.5, 1280, 0, 1920, 1080, 1920, 0}));
  // Side by side: 1.0 on the left, 1.5 on the right.
  EXPECT_EQ(windows::layouts_physical_to_logical(layouts, {100, 50}), (state::LogicalPoint{100, 50}));
  EXPECT_EQ(windows::layouts_physical_to_logical(layouts, {1920 + 300, 150}), (state::LogicalPoint{1280 + 200, 100}));
  // A point on no monitor converts through the first.
  EXPECT_EQ(windows::layouts_physical_to_logical(layouts, {-30, -60}), (state::LogicalPoint{-30, -60}));
}

TEST(MonitorLayouts, without_monitors_one_1440_by_900_at_the_window_scale) {
  EXPECT_EQ(windows::monitor_layouts(std::vector<Monitor>{}, 1.5),
            (std::vector<windows::MonitorLayout>{{1.5, 0, 0, 1440, 900, 0, 0}}));
  EXPECT_EQ(windows::monitor_layouts(std::unexpected(std::string("no screen")), std::unexpected(std::string("gone"))),
            (std::vector<windows::MonitorLayout>{{2.0, 0, 0, 1440, 900, 0, 0}}));
}

TEST(FitPanel, sizes_and_margins_keep_the_panel_inside_its_monitor) {
  const auto one = windows::monitor_layouts(std::vector<Monitor>{kLeft}, 1.0);
  struct Case {
    const char* name;
    state::OptimizerWindowBounds bounds;
    windows::FittedPanel expected;
  };
  state::OptimizerWindowBounds small;
  small.logical_x = 100;
  small.logical_y = 100;
  small.panel_height = 200;
  state::OptimizerWindowBounds wide = small;
  wide.logical_w = 5000;
  state::OptimizerWindowBounds lost = small;
  lost.logical_x = 5000;
  lost.logical_y = -3000;
  const Case cases[] = {
      {"height 200 uses 280", small, {412, 280, {true, "none", 100, 100}}},
      {"width 5000 on 1920 uses 1728", wide, {1728, 280, {true, "none", 100, 100}}},
      // The saved point lies on no monitor: 8 from the right edge, 28 from the top.
      {"off every monitor", lost, {412, 280, {true, "none", 1920 - 412 - 8, 28}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows::fit_panel_into_monitor(c.bounds, one), c.expected) << c.name;
  }
  state::OptimizerWindowBounds low = small;
  low.logical_y = 5000;
  low.logical_x = -5000;
  EXPECT_EQ(windows::fit_panel_into_monitor(low, one).placement,
            (windows::PopupPlacement{true, "none", 8, 1080 - 280 - 12}));
  // On the 1.5 monitor (logical 1280..3200, overlapping the first one's space, which wins where
  // both hold the point) the physical point is its origin plus the scaled offset.
  const auto two = windows::monitor_layouts(std::vector<Monitor>{kLeft, kRight}, 1.0);
  state::OptimizerWindowBounds right = small;
  right.logical_x = 1400;
  EXPECT_EQ(windows::fit_panel_into_monitor(right, two).placement, (windows::PopupPlacement{true, "none", 1400, 100}));
  right.logical_x = 2000;
  EXPECT_EQ(windows::fit_panel_into_monitor(right, two).placement,
            (windows::PopupPlacement{true, "none", 1920 + 1080, 150}));
}

}  // namespace
}  // namespace pemo::shell
