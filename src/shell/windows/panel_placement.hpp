// Where the optimizer panel sits: beside the pet (to its left when there is room) with its bottom a
// little below the pet's feet, following it; or, once the user has placed it, where the user put
// it, kept inside its monitor. Also the pet's own moves, its default place, the monitor list used
// for coordinate conversion and the hit test of a point against the panel. Main thread only.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_record.hpp"
#include "platform/host.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell::windows {

inline constexpr std::string_view kPanelNotFound = "未找到提示词面板窗口";
inline constexpr std::string_view kPetNotFound = "未找到桌面伴侣窗口";
inline constexpr double kPetWidth = 180.0;
inline constexpr double kPetHeight = 220.0;

struct PopupPlacement {
  bool visible = true;
  std::string pointer_side = "right";  // "left", "right" or "none"
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PopupPlacement&) const = default;
};
const core::json::RecordFields<PopupPlacement>& describe(std::type_identity<PopupPlacement>);
[[nodiscard]] PopupPlacement hidden_placement();

template <class T>
using Placed = std::expected<T, std::string>;

// Beside the pet (physical rectangle), inside the work area less 16 px margins. Pure.
[[nodiscard]] PopupPlacement compute_popup_placement(platform::PhysicalRect pet, std::int64_t panel_w,
                                                     std::int64_t panel_h, platform::PhysicalRect area);

// One monitor for conversion: its full rectangle in its own logical space and its physical origin.
struct MonitorLayout {
  double scale = 1.0;
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
  std::int32_t physical_x = 0;
  std::int32_t physical_y = 0;
  bool operator==(const MonitorLayout&) const = default;
};
// The monitors as layouts; without any, one 1440x900 monitor at the window's scale (2 unknown).
[[nodiscard]] std::vector<MonitorLayout> monitor_layouts(
    const platform::Result<std::vector<platform::Monitor>>& monitors, const platform::Result<double>& window_scale);
[[nodiscard]] std::vector<MonitorLayout> collect_monitor_layouts(state::App& app, std::string_view label);
[[nodiscard]] state::LogicalPoint layouts_physical_to_logical(const std::vector<MonitorLayout>& layouts,
                                                              platform::PhysicalPosition p);
[[nodiscard]] state::LogicalPoint physical_to_logical_point(state::App& app, std::string_view label,
                                                            platform::PhysicalPosition p);

// A user-placed panel's size and placement inside the monitor that holds its saved point. Pure.
struct FittedPanel {
  double width = 0.0;
  double height = 0.0;
  PopupPlacement placement;
  bool operator==(const FittedPanel&) const = default;
};
[[nodiscard]] FittedPanel fit_panel_into_monitor(const state::OptimizerWindowBounds& bounds,
                                                 const std::vector<MonitorLayout>& layouts);

Placed<PopupPlacement> place_optimizer_window(state::App& app, double width, double height, const PopupPlacement& p,
                                              double scale);
Placed<PopupPlacement> show_optimizer_beside_pet(state::App& app);
Placed<PopupPlacement> fit_optimizer_window(state::App& app);
void move_pet_window(state::App& app, state::LogicalPoint top_left);
void dock_optimizer_beside_pet(state::App& app, bool reset);
void refresh_pet_monitor_geometry(state::App& app);
[[nodiscard]] bool point_in_optimizer_rect(state::App& app, state::LogicalPoint p);

// The physical point of a logical one on `m`, each offset rounded and saturated to 32 bits.
[[nodiscard]] platform::PhysicalPosition logical_to_physical(const MonitorLayout& m, state::LogicalPoint p);

}  // namespace pemo::shell::windows
