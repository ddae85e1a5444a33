#include "shell/loop_shell_ops.hpp"

#include <future>
#include <memory>

#include "prefs/preferences_writer.hpp"
#include "sensing/raw_input_counters.hpp"
#include "shell/app_services.hpp"
#include "shell/windows/panel_placement.hpp"
#include "shell/windows/panel_visibility.hpp"
#include "shell/windows/pet_overlay_guard.hpp"
#include "shell/windows/pet_window_helpers.hpp"

namespace pemo::shell {

namespace {

companion::OverlayBusy busy_answer(bool busy) {
  return busy ? companion::OverlayBusy::busy : companion::OverlayBusy::free;
}

// The desktop's logical pixels are physical ones over the scale the guard last cached for the pet's
// monitor (one scale for the whole desktop on X11). Asking the host for its monitors instead would
// cost the main thread a call on every pass.
double pointer_scale(state::App& app) {
  const double scale = app.state.pet_monitor_cache.read_or(1.0, [](const state::MonitorCache& m) { return m.scale; });
  return scale >= 1.0 ? scale : 1.0;
}

}  // namespace

companion::OverlayBusy LoopShellOps::check_pet_overlay_busy(bool refresh) {
  if (refresh) return guard_on_main_thread();
  const auto& s = app_.state;
  return busy_answer(s.optimizer_visible.load() || s.optimizer_focused.load() || !s.pet_shown.load());
}

// The main thread never waits for the loop; the loop waits for the main thread's one answer. A
// closure dropped unrun (the event loop has gone) answers unavailable.
companion::OverlayBusy LoopShellOps::guard_on_main_thread() {
  if (app_.host.on_main_thread()) return busy_answer(windows::guard_pet_overlay(app_));
  auto answer = std::make_shared<std::promise<bool>>();
  auto future = answer->get_future();
  // The closure holds the only promise: refused or dropped unrun, it breaks it and the wait ends.
  app_.host.post_to_main(
      [&app = app_, answer = std::move(answer)] { answer->set_value(windows::guard_pet_overlay(app)); });
  try {
    return busy_answer(future.get());
  } catch (const std::future_error&) {
    return companion::OverlayBusy::unavailable;
  }
}

bool LoopShellOps::optimizer_visible() { return app_.state.optimizer_visible.load(); }

bool LoopShellOps::pet_shown() { return app_.state.pet_shown.load(); }

bool LoopShellOps::english_texts() { return app_.state.english_ui.load(); }

std::optional<companion::LoopPointer> LoopShellOps::read_pointer_state() {
  const auto now = pointer_.read(app_.desktop, app_.raw_input.counters(), app_.clock.monotonic_ns());
  if (!now) return std::nullopt;
  const double scale = pointer_scale(app_);
  const bool pressed = now->left || now->right;
  return companion::LoopPointer{static_cast<double>(now->x) / scale,
                                static_cast<double>(now->y) / scale,
                                now->left,
                                now->left && !app_.raw_input.counters().last_left_press_injected.load(),
                                now->right,
                                pressed && app_.desktop.modifier_held()};
}

bool LoopShellOps::left_button_down() {
  const auto now = app_.desktop.pointer();
  return now && now->left;
}

std::optional<sensing::Point> LoopShellOps::pet_position() {
  return app_.state.pet_position.read_or(
      std::optional<sensing::Point>{},
      [](const std::optional<state::LogicalPoint>& p) -> std::optional<sensing::Point> {
        if (!p) return std::nullopt;
        return sensing::Point{p->x, p->y};
      });
}

void LoopShellOps::set_pet_position(sensing::Point at) {
  app_.state.pet_position.write_or_skip([&](std::optional<state::LogicalPoint>& p) {
    p = state::LogicalPoint{at.x, at.y};
  });
}

companion::StrollBounds LoopShellOps::stroll_range() {
  return app_.state.pet_stroll_range.read_or(companion::StrollBounds{}, [](const state::StrollRange& r) {
    return companion::StrollBounds{r.min_x, r.max_x};
  });
}

std::optional<sensing::Point> LoopShellOps::pet_window_logical_position() {
  const auto p = shell::windows::pet_window_logical_position(app_);
  if (!p) return std::nullopt;
  return sensing::Point{p->x, p->y};
}

bool LoopShellOps::point_in_optimizer_rect(double x, double y) {
  return shell::windows::point_in_optimizer_rect(app_, {x, y});
}

bool LoopShellOps::is_pet_unobscured(double x, double y) {
  return sensing::is_pet_unobscured(app_.desktop, x, y, app_.desktop.own_pid());
}

void LoopShellOps::remember_focus_return_target() { shell::windows::remember_focus_return_target(app_); }

void LoopShellOps::mark_pet_drag_ended(companion::Instant at) { shell::windows::mark_pet_drag_ended(app_.state, at); }

void LoopShellOps::schedule_rim_ratios_save(companion::RimRatios ratios) {
  auto ctx = preferences_context(app_);
  prefs::schedule_preferences_save(ctx, app_.host.app_data_dir(), prefs::RimRatioMap(ratios.begin(), ratios.end()),
                                   app_.runtime);
}

std::string LoopShellOps::magic_shortcut() {
  return app_.state.user_preferences.read_or(
      std::string(state::kDefaultMagicShortcut),
      [](const prefs::StoredUserPreferences& p) { return p.magic_optimize.shortcut; });
}

bool LoopShellOps::magic_enabled() {
  return app_.state.user_preferences.read_or(
      true, [](const prefs::StoredUserPreferences& p) { return p.magic_optimize.enabled; });
}

// Every value a pass reads from the shell: the guarded ones count their changes, the flags are
// folded in as they stand.
companion::ShellRest LoopShellOps::rest() {
  const auto& s = app_.state;
  const std::uint64_t changes = s.pet_position.changes() + s.pet_monitor_cache.changes() +
                                s.pet_stroll_range.changes() + s.user_preferences.changes() + s.magic_runtime.changes();
  const std::uint64_t flags = (s.optimizer_visible.load() ? 1U : 0U) | (s.optimizer_focused.load() ? 2U : 0U) |
                              (s.pet_shown.load() ? 4U : 0U) | (s.english_ui.load() ? 8U : 0U);
  return {(changes << 4U) | flags, pointer_.fresh_until(app_.raw_input.counters())};
}

sensing::ForegroundCapture LoopShellOps::capture_foreground_app() {
  return sensing::capture_foreground_app(app_.desktop, app_.state.last_external_foreground, app_.desktop.own_pid());
}

std::optional<std::uint64_t> LoopShellOps::clipboard_sequence() {
  const auto& counters = app_.raw_input.counters();
  if (!counters.clipboard_watched.load()) return std::nullopt;
  return counters.clipboard_changes.load();
}

}  // namespace pemo::shell
