// The window, pet and pointer commands: thin bodies over the shell's panel and pet operations.
#include <algorithm>

#include "audio/audio_command.hpp"
#include "companion/pet_transitions.hpp"
#include "ipc/events.hpp"
#include "perch/perch_operations.hpp"
#include "shell/commands/bodies.hpp"
#include "shell/companion_menu.hpp"
#include "shell/windows/panel_grip.hpp"
#include "shell/windows/panel_visibility.hpp"
#include "shell/windows/pet_window_helpers.hpp"

namespace pemo::shell::commands {

namespace json = core::json;

namespace {

struct ToggleArgs {
  std::optional<bool> force_open;
};
struct HeightArgs {
  std::uint32_t height = 0;
};
struct PinnedArgs {
  bool pinned = false;
};
struct ZoneArgs {
  std::optional<std::string> zone;
};
struct IgnoreArgs {
  bool ignore = false;
};
struct RowsArgs {
  std::vector<std::uint32_t> rows;
};

const json::RecordFields<ToggleArgs>& describe(std::type_identity<ToggleArgs>) {
  static const json::RecordFields<ToggleArgs> f{"ToggleArgs", {json::field("forceOpen", &ToggleArgs::force_open)}};
  return f;
}
const json::RecordFields<HeightArgs>& describe(std::type_identity<HeightArgs>) {
  static const json::RecordFields<HeightArgs> f{"HeightArgs", {json::field("height", &HeightArgs::height)}};
  return f;
}
const json::RecordFields<PinnedArgs>& describe(std::type_identity<PinnedArgs>) {
  static const json::RecordFields<PinnedArgs> f{"PinnedArgs", {json::field("pinned", &PinnedArgs::pinned)}};
  return f;
}
const json::RecordFields<ZoneArgs>& describe(std::type_identity<ZoneArgs>) {
  static const json::RecordFields<ZoneArgs> f{"ZoneArgs", {json::field("zone", &ZoneArgs::zone)}};
  return f;
}
const json::RecordFields<IgnoreArgs>& describe(std::type_identity<IgnoreArgs>) {
  static const json::RecordFields<IgnoreArgs> f{"IgnoreArgs", {json::field("ignore", &IgnoreArgs::ignore)}};
  return f;
}
const json::RecordFields<RowsArgs>& describe(std::type_identity<RowsArgs>) {
  static const json::RecordFields<RowsArgs> f{"RowsArgs", {json::field("rows", &RowsArgs::rows)}};
  return f;
}

constexpr double kMaxContentHeight = 480.0;

ipc::Result<ipc::Done> done_or(const windows::Placed<void>& r) {
  if (!r) return std::unexpected(r.error());
  return ipc::kDone;
}

void emit_drag_motion(state::App& app, std::string phase) {
  ipc::event::emit(app.host, ipc::event::kPetDragMotion,
                   json::to_json(companion::PetDragMotion{std::move(phase), 0, 0, false}));
}

ipc::Result<ipc::Done> fit_height(state::App& app, std::uint32_t requested) {
  const double h = std::min(std::max(static_cast<double>(requested), state::kMinPanelHeight), kMaxContentHeight);
  struct Seen {
    bool unchanged;
    bool manual;
  };
  const auto seen = app.state.optimizer_bounds.with_or_reject([&](state::OptimizerWindowBounds& b) {
    const Seen s{b.panel_height == h, b.manual_height};
    b.panel_height = h;
    return s;
  });
  if (!seen) return std::unexpected(seen.error());
  if (seen->manual || seen->unchanged) return ipc::kDone;
  if (!windows::is_optimizer_window_visible(app)) return ipc::kDone;
  if (auto fitted = windows::fit_optimizer_window(app); !fitted) return std::unexpected(fitted.error());
  return ipc::kDone;
}

ipc::Result<ipc::Done> begin_pet_drag(state::App& app) {
  app.state.last_drag_end.write_or_skip([&](auto& t) { t = app.clock.monotonic_ns(); });
  bool started = false;
  // A poisoned controller skips this step, as the other commands skip a poisoned part.
  app.state.companion_controller.write_or_skip([&](companion::CompanionController& c) {
    if (c.user_placed) return;
    started = true;
    companion::mark_pet_user_placed(c);
    perch::invalidate_perch_target(c.perch, app.clock.monotonic_ns());
    if (c.companion_enabled) {
      companion::wake_companion(c, companion::InterruptReason::drag, app.clock);
    } else {
      companion::advance_probe_epoch(c);
    }
  });
  if (started) {
    app.state.audio_sender.send(audio::PlayCue{{audio::CueId::pet_lift, 0, 0, 0}});
    emit_drag_motion(app, "started");
  }
  return ipc::kDone;
}

ipc::Result<ipc::Done> notify_user_dragged_pet(state::App& app) {
  app.state.last_drag_end.write_or_skip([&](auto& t) { t = app.clock.monotonic_ns(); });
  const auto position = windows::pet_window_logical_position(app);
  if (position) app.state.pet_position.write_or_skip([&](auto& p) { p = position; });
  const auto landed = position ? std::optional(sensing::Point{position->x, position->y}) : std::nullopt;
  bool was_dragging = false;
  app.state.companion_controller.write_or_skip([&](companion::CompanionController& c) {
    was_dragging = c.user_placed;
    companion::apply_user_pet_drag(c, landed, app.clock);
  });
  if (was_dragging) {
    app.state.audio_sender.send(audio::PlayCue{{audio::CueId::pet_land, 0, 0, 0}});
    emit_drag_motion(app, "landed");
  }
  return ipc::kDone;
}

ipc::Result<ipc::Done> restore_focus_after_pet_pat(state::App& app) {
  if (windows::is_optimizer_window_visible(app)) return ipc::kDone;
  app.state.pet_focused.store(false);
  windows::hand_focus_back(app);
  return ipc::kDone;
}

}  // namespace

void attach_window_bodies(ipc::Dispatcher& d, state::App& app) {
  d.attach<ToggleArgs>("toggle_optimizer_window", [&app](const ToggleArgs& a) -> ipc::Result<windows::PopupPlacement> {
    const auto mode = !a.force_open ? windows::PanelVisibility::toggle
                                    : (*a.force_open ? windows::PanelVisibility::show : windows::PanelVisibility::hide);
    return windows::set_optimizer_window_visibility(app, mode);
  });
  d.attach("toggle_optimizer_window_from_pet", [&app]() -> ipc::Result<std::optional<windows::PopupPlacement>> {
    return windows::toggle_optimizer_window_from_pet(app);
  });
  d.attach("dismiss_optimizer_and_restore_focus",
           [&app]() -> ipc::Result<ipc::Done> { return done_or(windows::dismiss_optimizer_and_restore_focus(app)); });
  d.attach<HeightArgs>("fit_optimizer_height", [&app](const HeightArgs& a) { return fit_height(app, a.height); });
  d.attach<windows::GripRequest>("resize_optimizer_from_grip",
                                 [&app](const windows::GripRequest& g) -> ipc::Result<ipc::Done> {
                                   return done_or(windows::resize_optimizer_from_grip(app, g));
                                 });
  d.attach<PinnedArgs>("set_pinned_state", [&app](const PinnedArgs& a) -> ipc::Result<bool> {
    return app.state.optimizer_pinned.with_or_reject([&](bool& pinned) { return pinned = a.pinned; });
  });
  d.attach<ZoneArgs>("trigger_pet_pat_interaction", [&app](const ZoneArgs& a) -> ipc::Result<bool> {
    return windows::handle_pet_pat(app, windows::pat_zone_from_text(a.zone));
  });
  d.attach("begin_pet_drag", [&app] { return begin_pet_drag(app); });
  d.attach("notify_user_dragged_pet", [&app] { return notify_user_dragged_pet(app); });
  d.attach<IgnoreArgs>("set_pet_click_through", [&app](const IgnoreArgs& a) -> ipc::Result<ipc::Done> {
    if (!app.host.has_window("pet")) return ipc::kDone;
    if (auto applied = windows::apply_pet_click_through(app, a.ignore); !applied)
      return std::unexpected(applied.error());
    return ipc::kDone;
  });
  d.attach<RowsArgs>("update_alpha_mask", [&app](const RowsArgs& a) -> ipc::Result<ipc::Done> {
    auto copied = app.state.pet_alpha_mask.with_or_reject([&](state::AlphaMask& mask) {
      std::copy_n(a.rows.begin(), std::min(a.rows.size(), mask.size()), mask.begin());
    });
    if (!copied) return std::unexpected(copied.error());
    return ipc::kDone;
  });
  d.attach("restore_focus_after_pet_pat", [&app] { return restore_focus_after_pet_pat(app); });
  d.attach("prepare_pet_click_interaction", [&app]() -> ipc::Result<ipc::Done> {
    windows::remember_focus_return_target(app);
    app.state.companion_controller.write_or_skip(
        [&](companion::CompanionController& c) { companion::sync_pet_focus_state(c, app.clock); });
    return ipc::kDone;
  });
  d.attach("popup_pet_quick_menu", [&app]() -> ipc::Result<ipc::Done> {
    if (auto shown = show_pet_quick_menu(app); !shown) return std::unexpected(std::move(shown.error()));
    return ipc::kDone;
  });
}

}  // namespace pemo::shell::commands
