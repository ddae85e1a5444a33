#include "shell/windows/pet_window_helpers.hpp"

#include <algorithm>

#include "audio/audio_command.hpp"
#include "core/unicode.hpp"
#include "ipc/events.hpp"
#include "shell/windows/native_window_style.hpp"
#include "shell/windows/panel_placement.hpp"

namespace pemo::shell::windows {

namespace {

std::uint64_t age_ns(std::uint64_t then, std::uint64_t now) { return now > then ? now - then : 0; }

void play(state::App& app, audio::CueId cue) { app.state.audio_sender.send(audio::PlayCue{{cue, 0, 0, 0}}); }

audio::CueId pat_cue(companion::PatZone zone, bool combo) {
  if (combo) return audio::CueId::pet_combo;
  switch (zone) {
    case companion::PatZone::cheek:
      return audio::CueId::pet_poke;
    case companion::PatZone::tail:
      return audio::CueId::pet_tail;
    case companion::PatZone::head:
      break;
  }
  return audio::CueId::pet_pat;
}

}  // namespace

bool try_pass_cooldown(Cooldown& gate, std::uint64_t now_ns) {
  auto g = gate.lock();
  if (gate.poisoned()) return false;
  if (*g && age_ns(**g, now_ns) < kCooldownNs) return false;
  *g = now_ns;
  return true;
}

bool is_pet_click_suppressed(state::SharedAppState& state, std::uint64_t now_ns) {
  if (state.companion_controller.read_or(false, [](const auto& c) { return c.user_placed; })) return true;
  const auto ended = state.last_drag_end.read_or(std::optional<std::uint64_t>{}, [](const auto& t) { return t; });
  return ended && age_ns(*ended, now_ns) < kDragClickSuppressNs;
}

void mark_pet_drag_ended(state::SharedAppState& state, std::uint64_t at_ns) {
  state.last_drag_end.write_or_skip([&](auto& t) { t = at_ns; });
}

PatCount record_pet_pat_time(state::PatHistory& history, std::uint64_t now_ns) {
  std::array<std::uint64_t, 3> kept{};
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(history.count, 3); ++i) {
    const auto t = history.times_ns.at(i);
    if (age_ns(t, now_ns) > kPatWindowNs) continue;
    if (n == 2) {  // keep only the two newest before this pat
      kept[0] = kept[1];
      n = 1;
    }
    kept.at(n++) = t;
  }
  kept.at(n) = now_ns;
  const std::uint32_t count = n + 1;
  if (count == 3 && (!history.combo_lock_until_ns || now_ns >= *history.combo_lock_until_ns)) {
    history.count = 0;
    history.times_ns = {};
    history.combo_lock_until_ns = now_ns + kComboLockNs;
    return {3, true};
  }
  history.count = count;
  history.times_ns = kept;
  return {count, false};
}

void hand_focus_back(state::App& app) {
  auto pid = app.state.focus_return_pid.read_or(std::optional<std::uint32_t>{}, [](const auto& p) { return p; });
  if (!pid) {
    pid = app.state.companion_controller.read_or(std::optional<std::uint32_t>{},
                                                 [](const auto& c) { return c.last_external_pid; });
  }
  if (pid) sensing::refocus_remembered_window(app.desktop, app.state.last_external_foreground, *pid);
}

bool handle_pet_pat(state::App& app, companion::PatZone zone) {
  if (is_pet_click_suppressed(app.state, app.clock.monotonic_ns())) return false;
  if (!try_pass_cooldown(app.state.pat_cooldown, app.clock.monotonic_ns())) return false;
  PatCount counted{1, false};  // what a poisoned history counts
  app.state.pat_history.write_or_skip(
      [&](state::PatHistory& h) { counted = record_pet_pat_time(h, app.clock.monotonic_ns()); });
  play(app, pat_cue(zone, counted.combo));
  ipc::event::emit(
      app.host, ipc::event::kPetTouchFeedback,
      core::json::to_json(companion::PetTouchFeedback{zone, static_cast<std::uint8_t>(counted.count), counted.combo}));
  if (zone == companion::PatZone::head && !counted.combo) ipc::event::emit_null(app.host, ipc::event::kPetPatFeedback);
  if (app.state.optimizer_open.load(std::memory_order_relaxed)) return true;
  app.state.pet_focused.store(false, std::memory_order_relaxed);
  hand_focus_back(app);
  return true;
}

companion::PatZone pat_zone_from_text(const std::optional<std::string>& text) {
  const auto trimmed = text ? core::unicode::trim(*text) : std::string_view{};
  if (trimmed == "tail") return companion::PatZone::tail;
  if (trimmed == "cheek") return companion::PatZone::cheek;
  return companion::PatZone::head;
}

std::uint32_t click_through_style(std::uint32_t style, bool on) {
  using platform::window_style::kTransparent;
  return native_extended_style(on ? (style | kTransparent) : (style & ~kTransparent), true);
}

platform::Status apply_pet_click_through(state::App& app, bool on) {
  const auto style = app.host.extended_style("pet");
  if (!style) return app.host.set_ignore_cursor_events("pet", on);
  const auto next = click_through_style(*style, on);
  if (next == *style) return {};
  return app.host.set_extended_style("pet", next);
}

std::optional<state::LogicalPoint> pet_window_logical_position(state::App& app) {
  if (!app.host.has_window("pet")) return std::nullopt;
  const auto position = app.host.outer_position("pet");
  if (!position) return std::nullopt;
  return physical_to_logical_point(app, "pet", *position);
}

}  // namespace pemo::shell::windows
