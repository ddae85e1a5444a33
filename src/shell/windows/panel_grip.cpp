#include "shell/windows/panel_grip.hpp"

#include <algorithm>

#include "ipc/events.hpp"
#include "shell/state/optimizer_bounds.hpp"

namespace pemo::shell::windows {

const core::json::RecordFields<GripRequest>& describe(std::type_identity<GripRequest>) {
  using R = GripRequest;
  namespace json = core::json;
  static const json::RecordFields<R> f{
      "GripRequest",
      {json::field("x", &R::x), json::field("y", &R::y), json::field("width", &R::width),
       json::field("height", &R::height), json::field("finished", &R::finished)}};
  return f;
}

Placed<void> resize_optimizer_from_grip(state::App& app, const GripRequest& grip) {
  if (!app.host.has_window("optimizer")) return std::unexpected(std::string(kPanelNotFound));
  if (!app.host.is_visible("optimizer").value_or(false)) return {};
  const auto scale = app.host.scale_factor("optimizer");
  if (!scale) return std::unexpected(scale.error());
  const auto size = app.host.outer_size("optimizer");
  if (!size) return std::unexpected(size.error());
  const std::uint32_t current_height = state::round_to_u32(size->height / *scale);
  const auto top_left = physical_to_logical_point(app, "optimizer", {grip.x, grip.y});
  const double width = std::max(static_cast<double>(grip.width), state::kMinPanelWidth);
  const auto newly_manual = app.state.optimizer_bounds.with_or_reject([&](state::OptimizerWindowBounds& b) {
    const bool newly = grip.height && *grip.height != current_height && !b.manual_height;
    if (newly) b.manual_height = true;
    b.customized = true;
    b.logical_x = top_left.x;
    b.logical_y = top_left.y;
    b.logical_w = width;
    return newly;
  });
  if (!newly_manual) return std::unexpected(newly_manual.error());
  if (*newly_manual) ipc::event::emit_bool(app.host, ipc::event::kOptimizerManualHeight, true);
  const double height = std::max(static_cast<double>(grip.height.value_or(current_height)), state::kMinPanelHeight);
  if (auto placed = place_optimizer_window(app, width, height, {true, "none", grip.x, grip.y}, *scale); !placed) {
    return std::unexpected(placed.error());
  }
  if (grip.finished) state::schedule_optimizer_bounds_save(app);
  return {};
}

}  // namespace pemo::shell::windows
