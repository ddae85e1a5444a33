#include "shell/windows/panel_placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "companion/pet_transitions.hpp"
#include "ipc/events.hpp"
#include "perch/perch_operations.hpp"
#include "shell/state/optimizer_bounds.hpp"
#include "shell/windows/native_window_style.hpp"

namespace pemo::shell::windows {

namespace {

constexpr std::int64_t kPanelGap = 12;
constexpr std::int64_t kPanelBelowPet = 12;
constexpr std::int64_t kWorkAreaMargin = 16;

std::int32_t saturate32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

std::int32_t saturate32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool holds(const MonitorLayout& m, state::LogicalPoint p, bool far_edges) {
  const bool in_x = p.x >= m.x && (far_edges ? p.x <= m.x + m.width : p.x < m.x + m.width);
  const bool in_y = p.y >= m.y && (far_edges ? p.y <= m.y + m.height : p.y < m.y + m.height);
  return in_x && in_y;
}

const MonitorLayout& monitor_holding(const std::vector<MonitorLayout>& layouts, state::LogicalPoint p, bool far_edges) {
  for (const auto& m : layouts) {
    if (holds(m, p, far_edges)) return m;
  }
  return layouts.front();
}

void emit_manual_height(state::App& app, bool manual) {
  ipc::event::emit_bool(app.host, ipc::event::kOptimizerManualHeight, manual);
}

// The pet's default top-left on the primary monitor's work area, physical.
platform::PhysicalPosition default_pet_position(const platform::Monitor& primary) {
  const double s = std::max(primary.scale, 1.0);
  const auto& a = primary.work_area;
  const std::int64_t x = std::max<std::int64_t>(
      std::int64_t{a.x} + a.width - (std::int64_t{saturate32(std::trunc(36 * s))} + saturate32(std::trunc(180 * s))),
      std::int64_t{a.x} + 20);
  const std::int64_t y = std::max<std::int64_t>(
      std::int64_t{a.y} + a.height - (std::int64_t{saturate32(std::trunc(24 * s))} + saturate32(std::trunc(220 * s))),
      std::int64_t{a.y} + 24);
  return {saturate32(x), saturate32(y)};
}

}  // namespace

const core::json::RecordFields<PopupPlacement>& describe(std::type_identity<PopupPlacement>) {
  using R = PopupPlacement;
  namespace json = core::json;
  static const json::RecordFields<R> fields{
      "PopupPlacement",
      {json::field("visible", &R::visible), json::field("pointerSide", &R::pointer_side), json::field("x", &R::x),
       json::field("y", &R::y)}};
  return fields;
}

PopupPlacement hidden_placement() { return {false, "right", 0, 0}; }

PopupPlacement compute_popup_placement(platform::PhysicalRect pet, std::int64_t panel_w, std::int64_t panel_h,
                                       platform::PhysicalRect area) {
  PopupPlacement p;
  const std::int64_t min_x = std::int64_t{area.x} + kWorkAreaMargin;
  std::int64_t x0 = std::int64_t{pet.x} - panel_w - kPanelGap;
  p.pointer_side = "right";
  if (x0 < min_x) {
    x0 = std::int64_t{pet.x} + pet.width + kPanelGap;
    p.pointer_side = "left";
  }
  const std::int64_t max_x = std::max(std::int64_t{area.x} + area.width - panel_w - kWorkAreaMargin, min_x);
  const std::int64_t x = x0 < min_x ? min_x : std::min(x0, max_x);
  const std::int64_t y0 = std::int64_t{pet.y} + pet.height + kPanelBelowPet - panel_h;
  const std::int64_t min_y = std::int64_t{area.y} + kWorkAreaMargin;
  const std::int64_t max_y = std::max(std::int64_t{area.y} + area.height - panel_h - kWorkAreaMargin, min_y);
  const std::int64_t y = y0 < min_y ? min_y : std::min(y0, max_y);
  p.visible = true;
  p.x = saturate32(x);
  p.y = saturate32(y);
  return p;
}

std::vector<MonitorLayout> monitor_layouts(const platform::Result<std::vector<platform::Monitor>>& monitors,
                                           const platform::Result<double>& window_scale) {
  std::vector<MonitorLayout> layouts;
  if (monitors) {
    for (const auto& m : *monitors) {
      const double s = std::max(m.scale, 1.0);
      layouts.push_back({s, m.geometry.x / s, m.geometry.y / s, m.geometry.width / s, m.geometry.height / s,
                         m.geometry.x, m.geometry.y});
    }
  }
  if (layouts.empty()) {
    const double s = window_scale ? std::max(*window_scale, 1.0) : 2.0;
    layouts.push_back({s, 0.0, 0.0, 1440.0, 900.0, 0, 0});
  }
  return layouts;
}

std::vector<MonitorLayout> collect_monitor_layouts(state::App& app, std::string_view label) {
  return monitor_layouts(app.host.monitors(), app.host.scale_factor(label));
}

state::LogicalPoint layouts_physical_to_logical(const std::vector<MonitorLayout>& layouts,
                                                platform::PhysicalPosition p) {
  const MonitorLayout* chosen = &layouts.front();
  for (const auto& m : layouts) {
    const double right = m.physical_x + std::round(m.width * m.scale);
    const double bottom = m.physical_y + std::round(m.height * m.scale);
    if (p.x >= m.physical_x && p.x < right && p.y >= m.physical_y && p.y < bottom) {
      chosen = &m;
      break;
    }
  }
  return {chosen->x + (p.x - chosen->physical_x) / chosen->scale,
          chosen->y + (p.y - chosen->physical_y) / chosen->scale};
}

state::LogicalPoint physical_to_logical_point(state::App& app, std::string_view label, platform::PhysicalPosition p) {
  return layouts_physical_to_logical(collect_monitor_layouts(app, label), p);
}

platform::PhysicalPosition logical_to_physical(const MonitorLayout& m, state::LogicalPoint p) {
  return {saturate32(static_cast<std::int64_t>(m.physical_x) + saturate32(std::round((p.x - m.x) * m.scale))),
          saturate32(static_cast<std::int64_t>(m.physical_y) + saturate32(std::round((p.y - m.y) * m.scale)))};
}

FittedPanel fit_panel_into_monitor(const state::OptimizerWindowBounds& b, const std::vector<MonitorLayout>& layouts) {
  const auto& m = monitor_holding(layouts, {b.logical_x + 80, b.logical_y + 20}, true);
  const double width =
      std::min(std::max(0.9 * m.width, state::kMinPanelWidth), std::max(state::kMinPanelWidth, b.logical_w));
  const double height =
      std::min(std::max(m.height - 40, state::kMinPanelHeight), std::max(state::kMinPanelHeight, b.panel_height));
  const double min_x = m.x + 8;
  const double max_x = std::max(m.x + m.width - width - 8, min_x);
  const double x = std::min(max_x, std::max(min_x, b.logical_x));
  const double min_y = m.y + 28;
  const double max_y = std::max(m.y + m.height - height - 12, min_y);
  const double y = std::min(max_y, std::max(min_y, b.logical_y));
  const auto physical = logical_to_physical(m, {x, y});
  return {width, height, {true, "none", physical.x, physical.y}};
}

Placed<PopupPlacement> place_optimizer_window(state::App& app, double width, double height, const PopupPlacement& p,
                                              double scale) {
  const state::LogicalSize size{state::round_to_u32(width), state::round_to_u32(height)};
  app.state.optimizer_bounds.write_or_skip([&](state::OptimizerWindowBounds& b) {
    b.last_logical_size = size;
    b.last_physical_position = platform::PhysicalPosition{p.x, p.y};
  });
  const double s = std::max(scale, 1.0);
  app.state.optimizer_rect.write_or_skip([&](state::LogicalRect& r) { r = {p.x / s, p.y / s, width, height}; });
  app.state.placing_optimizer.store(true);
  const auto lower = [&app] { app.state.placing_optimizer.store(false); };
  const auto current_size = app.host.outer_size("optimizer");
  const auto current_scale = app.host.scale_factor("optimizer");
  if (!current_size || !current_scale) {
    lower();
    return std::unexpected(!current_size ? current_size.error() : current_scale.error());
  }
  const double cs = std::max(*current_scale, 1.0);
  if (state::round_to_u32(current_size->width / cs) != size.width ||
      state::round_to_u32(current_size->height / cs) != size.height) {
    const auto physical =
        platform::clamp_window_size({state::round_to_u32(width * cs), state::round_to_u32(height * cs)});
    if (auto resized = app.host.set_size("optimizer", physical); !resized) {
      lower();
      return std::unexpected(resized.error());
    }
  }
  const auto position = app.host.outer_position("optimizer");
  if (!position) {
    lower();
    return std::unexpected(position.error());
  }
  if (*position != platform::PhysicalPosition{p.x, p.y}) {
    if (auto moved = app.host.set_position("optimizer", platform::clamp_window_position({p.x, p.y})); !moved) {
      lower();
      return std::unexpected(moved.error());
    }
  }
  lower();
  ipc::event::emit(app.host, ipc::event::kPopupPlacement, core::json::to_json(p));
  return p;
}

Placed<PopupPlacement> show_optimizer_beside_pet(state::App& app) {
  if (!app.host.has_window("pet")) return std::unexpected(std::string(kPetNotFound));
  if (!app.host.has_window("optimizer")) return std::unexpected(std::string(kPanelNotFound));
  const auto pet_position = app.host.outer_position("pet");
  if (!pet_position) return std::unexpected(pet_position.error());
  const auto pet_size = app.host.outer_size("pet");
  if (!pet_size) return std::unexpected(pet_size.error());
  (void)apply_native_window_style(app, "optimizer", false);
  const auto bounds =
      app.state.optimizer_bounds.with_or_reject([](const state::OptimizerWindowBounds& b) { return b; });
  if (!bounds) return std::unexpected(bounds.error());
  const auto monitor = app.host.monitor_of("pet");
  if (!monitor) return std::unexpected(monitor.error());
  const platform::PhysicalRect area = *monitor ? (*monitor)->work_area : platform::PhysicalRect{0, 0, 1920, 1080};
  const double s = *monitor ? (*monitor)->scale : 1.0;
  const platform::PhysicalRect pet{pet_position->x, pet_position->y, pet_size->width, pet_size->height};
  const auto p = compute_popup_placement(pet, state::round_to_u32(bounds->logical_w * s),
                                         state::round_to_u32(bounds->panel_height * s), area);
  return place_optimizer_window(app, bounds->logical_w, bounds->panel_height, p, s);
}

Placed<PopupPlacement> fit_optimizer_window(state::App& app) {
  const auto bounds = app.state.optimizer_bounds.read_or(std::optional<state::OptimizerWindowBounds>{},
                                                         [](const state::OptimizerWindowBounds& b) { return b; });
  if (!bounds || !bounds->customized) return show_optimizer_beside_pet(app);
  if (!app.host.has_window("optimizer")) return std::unexpected(std::string(kPanelNotFound));
  const auto layouts = collect_monitor_layouts(app, "optimizer");
  const auto fitted = fit_panel_into_monitor(*bounds, layouts);
  const auto& m = monitor_holding(layouts, {bounds->logical_x + 80, bounds->logical_y + 20}, true);
  return place_optimizer_window(app, fitted.width, fitted.height, fitted.placement, m.scale);
}

namespace {

// The panel follows the pet, using the cached monitor of the pet.
void panel_follows_pet(state::App& app, state::LogicalPoint pet) {
  const auto bounds = app.state.optimizer_bounds.read_or(std::optional<state::OptimizerWindowBounds>{},
                                                         [](const state::OptimizerWindowBounds& b) { return b; });
  if (!bounds || bounds->customized || !app.host.has_window("optimizer")) return;
  const auto cache =
      app.state.pet_monitor_cache.read_or(state::MonitorCache{}, [](const state::MonitorCache& c) { return c; });
  const double j = cache.scale;
  const platform::PhysicalRect pet_rect{saturate32(std::round(pet.x * j)), saturate32(std::round(pet.y * j)),
                                        state::round_to_u32(kPetWidth * j), state::round_to_u32(kPetHeight * j)};
  const platform::PhysicalRect area{cache.x, cache.y, cache.width, cache.height};
  const auto p = compute_popup_placement(pet_rect, state::round_to_u32(bounds->logical_w * j),
                                         state::round_to_u32(bounds->panel_height * j), area);
  (void)place_optimizer_window(app, bounds->logical_w, bounds->panel_height, p, j);
}

}  // namespace

void move_pet_window(state::App& app, state::LogicalPoint top_left) {
  app.state.pet_position.write_or_skip([&](auto& p) { p = top_left; });
  app.state.moving_pet.store(true);
  if (app.host.has_window("pet")) {
    const auto layouts = collect_monitor_layouts(app, "pet");
    const MonitorLayout* m = nullptr;
    for (const auto& candidate : layouts) {
      if (holds(candidate, {top_left.x + 94, top_left.y + 178}, false)) {
        m = &candidate;
        break;
      }
    }
    if (m == nullptr) m = &monitor_holding(layouts, top_left, false);
    (void)app.host.set_position("pet", platform::clamp_window_position(logical_to_physical(*m, top_left)));
  }
  if (app.state.optimizer_open.load()) panel_follows_pet(app, top_left);
  app.state.moving_pet.store(false);
}

namespace {

void dock_pet(state::App& app) {
  (void)app.host.set_focusable("pet", false);
  (void)app.host.set_on_all_workspaces("pet", true);
  const auto monitors = app.host.monitors();
  if (monitors) {
    const auto primary = std::ranges::find_if(*monitors, [](const platform::Monitor& m) { return m.primary; });
    if (primary != monitors->end()) {
      const auto top_left = physical_to_logical_point(app, "pet", default_pet_position(*primary));
      move_pet_window(app, top_left);
      app.state.companion_controller.write_or_skip([&](companion::CompanionController& c) {
        companion::advance_probe_epoch(c);
        c.user_placed = false;
        perch::reset_pet_position(c.perch, {top_left.x, top_left.y});
        companion::sync_sensor_peeking(c, app.clock);
      });
    }
  }
  (void)app.host.show("pet");
}

}  // namespace

void dock_optimizer_beside_pet(state::App& app, bool reset) {
  if (reset) {
    app.state.optimizer_bounds.write_or_skip([](state::OptimizerWindowBounds& b) {
      b.logical_x = 0;
      b.logical_y = 0;
      b.logical_w = state::kDefaultPanelWidth;
      b.last_logical_size.reset();
      b.last_physical_position.reset();
      b.customized = false;
      b.manual_height = false;
    });
    emit_manual_height(app, false);
    state::schedule_optimizer_bounds_save(app);
  }
  if (app.host.has_window("pet")) dock_pet(app);
  if (!app.host.has_window("optimizer")) return;
  (void)apply_native_window_style(app, "optimizer", false);
  (void)app.host.set_focusable("optimizer", true);
  (void)app.host.set_on_all_workspaces("optimizer", true);
  (void)app.host.set_resizable("optimizer", false);
  if (reset && app.host.is_visible("optimizer").value_or(false)) (void)show_optimizer_beside_pet(app);
}

void refresh_pet_monitor_geometry(state::App& app) {
  if (!app.host.has_window("pet")) return;
  const auto layouts = collect_monitor_layouts(app, "pet");
  const auto stored =
      app.state.pet_position.read_or(std::optional<state::LogicalPoint>{}, [](const auto& p) { return p; });
  const state::LogicalPoint centre =
      stored ? state::LogicalPoint{stored->x + 90, stored->y + 110} : state::LogicalPoint{990, 730};
  const auto& m = monitor_holding(layouts, centre, true);
  app.state.pet_stroll_range.write_or_skip([&](state::StrollRange& r) {
    r = {m.x + 16, std::max(m.x + m.width - 196, m.x + 16)};
  });
  const auto monitor = app.host.monitor_of("pet");
  if (!monitor || !*monitor) return;
  const auto& area = (*monitor)->work_area;
  app.state.pet_monitor_cache.write_or_skip([&](state::MonitorCache& c) {
    c = {area.x, area.y, area.width, area.height, std::max((*monitor)->scale, 1.0)};
  });
}

bool point_in_optimizer_rect(state::App& app, state::LogicalPoint p) {
  if (!app.state.optimizer_open.load()) return false;
  return app.state.optimizer_rect.read_or(false, [&](const state::LogicalRect& r) {
    if (r.width <= 1 || r.height <= 1) return false;
    return r.x - 2 <= p.x && p.x <= r.x + r.width + 2 && r.y - 2 <= p.y && p.y <= r.y + r.height + 2;
  });
}

}  // namespace pemo::shell::windows
