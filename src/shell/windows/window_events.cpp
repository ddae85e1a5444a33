#include "shell/windows/window_events.hpp"

#include "companion/pet_transitions.hpp"
#include "ipc/events.hpp"
#include "shell/state/optimizer_bounds.hpp"
#include "shell/windows/native_window_style.hpp"
#include "shell/windows/panel_placement.hpp"
#include "shell/windows/panel_visibility.hpp"
#include "shell/windows/pet_window_helpers.hpp"

namespace pemo::shell::windows {

namespace {

using platform::WindowEventKind;

void panel_focus_changed(state::App& app, bool focused) {
  app.state.optimizer_focused.store(focused);
  if (!focused) return;
  app.state.optimizer_open.store(true);
  app.state.companion_controller.write_or_skip(
      [&](companion::CompanionController& c) { companion::hold_for_panel(c, app.clock); });
}

// What a move or resize event says about the bounds: whether they changed (the first value after
// start or a reset is only recorded) and the manual-height flag after it.
struct BoundsChange {
  bool changed = false;
  bool manual_height = false;
};

BoundsChange record_user_geometry(state::OptimizerWindowBounds& b, const platform::WindowEvent& event,
                                  state::LogicalSize size, platform::PhysicalPosition position) {
  bool changed = false;
  if (event.kind == WindowEventKind::resized) {
    const auto previous = b.last_logical_size;
    b.last_logical_size = size;
    if (previous) {
      if (size.height != previous->height) b.manual_height = true;
      changed = size != *previous;
    }
  } else {
    const auto previous = b.last_physical_position;
    b.last_physical_position = position;
    changed = previous && position != *previous;
  }
  return {changed, b.manual_height};
}

void panel_placed_by_user(state::App& app, const platform::WindowEvent& event) {
  if (app.state.placing_optimizer.load()) return;
  if (!app.host.has_window("optimizer") || !app.host.is_visible("optimizer").value_or(false)) return;
  const auto position = app.host.outer_position("optimizer");
  const auto size = app.host.outer_size("optimizer");
  const auto scale = app.host.scale_factor("optimizer");
  if (!position || !size || !scale) return;
  const state::LogicalSize logical{state::round_to_u32(size->width / *scale),
                                   state::round_to_u32(size->height / *scale)};
  const auto top_left = physical_to_logical_point(app, "optimizer", *position);
  app.state.optimizer_rect.write_or_skip([&](state::LogicalRect& r) {
    r = {top_left.x, top_left.y, double(logical.width), double(logical.height)};
  });
  BoundsChange change;
  const bool read = app.state.optimizer_bounds.write_or_skip([&](state::OptimizerWindowBounds& b) {
    change = record_user_geometry(b, event, logical, *position);
    if (!change.changed) return;
    b.logical_x = top_left.x;
    b.logical_y = top_left.y;
    b.logical_w = std::max(double(logical.width), state::kMinPanelWidth);
    b.customized = true;
  });
  if (!read || !change.changed) return;
  state::schedule_optimizer_bounds_save(app);
  ipc::event::emit_bool(app.host, ipc::event::kOptimizerManualHeight, change.manual_height);
  ipc::event::emit(app.host, ipc::event::kPopupPlacement,
                   core::json::to_json(PopupPlacement{true, "none", position->x, position->y}));
}

void pet_moved(state::App& app) {
  if (app.state.moving_pet.load()) return;
  if (const auto position = pet_window_logical_position(app)) {
    app.state.pet_position.write_or_skip([&](auto& p) { p = position; });
  }
  if (app.state.optimizer_bounds.read_or(false, [](const state::OptimizerWindowBounds& b) { return b.customized; }))
    return;
  if (is_optimizer_window_visible(app)) (void)show_optimizer_beside_pet(app);
}

void pet_focus_changed(state::App& app, bool focused) {
  app.state.pet_focused.store(focused);
  if (!focused) return;
  // Something made the pet focusable again: its style goes back before the focus is handed back.
  (void)apply_native_window_style(app, "pet", true);
  remember_focus_return_target(app);
  app.state.companion_controller.write_or_skip(
      [&](companion::CompanionController& c) { companion::sync_pet_focus_state(c, app.clock); });
  if (app.state.optimizer_open.load()) return;
  hand_focus_back(app);
  app.state.pet_focused.store(false);
}

}  // namespace

void on_window_event(state::App& app, const platform::WindowEvent& event) {
  const bool focus = event.kind == WindowEventKind::focused || event.kind == WindowEventKind::unfocused;
  const bool gained = event.kind == WindowEventKind::focused;
  if (event.label == "optimizer") {
    if (focus) panel_focus_changed(app, gained);
    if (event.kind == WindowEventKind::moved || event.kind == WindowEventKind::resized)
      panel_placed_by_user(app, event);
  } else if (event.label == "pet") {
    if (focus) pet_focus_changed(app, gained);
    if (event.kind == WindowEventKind::moved) pet_moved(app);
  }
}

}  // namespace pemo::shell::windows
