// The companion loop's shell and optimizer as a test or a benchmark scripts them: every answer is
// a field, every call is recorded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "companion/loop_magic_hint.hpp"
#include "companion/loop_shell.hpp"
#include "core/clock.hpp"
#include "sensing/probe_scope.hpp"

namespace pemo::companion::testing_support {

// The shell as a test scripts it: every answer is a field, every call is recorded.
class ScriptedLoopShell final : public LoopShell {
 public:
  bool record_calls = true;  // a benchmark of hours of passes keeps no records
  OverlayBusy busy = OverlayBusy::free;
  std::vector<bool> busy_checks;  // the refresh flag of each check
  bool panel_visible = false;
  bool shown = true;
  std::optional<LoopPointer> pointer;
  std::function<void()> on_pointer_read;
  bool left_down_now = false;
  std::optional<sensing::Point> position = sensing::Point{600.0, 500.0};
  sensing::ForegroundCapture foreground;
  std::function<void()> during_capture;
  std::vector<Nanos> capture_budgets;  // how long each capture's scope still trusted it
  int drag_marks = 0;
  std::vector<RimRatios> saved_ratios;
  const core::Clock* clock = nullptr;

  OverlayBusy check_pet_overlay_busy(bool refresh) override {
    if (record_calls) busy_checks.push_back(refresh);
    return busy;
  }
  bool optimizer_visible() override { return panel_visible; }
  bool pet_shown() override { return shown; }
  bool english_texts() override { return false; }
  std::optional<LoopPointer> read_pointer_state() override {
    if (on_pointer_read) on_pointer_read();
    return pointer;
  }
  bool left_button_down() override { return left_down_now; }
  std::optional<sensing::Point> pet_position() override { return position; }
  void set_pet_position(sensing::Point at) override { position = at; }
  StrollBounds stroll_range() override { return {}; }
  std::optional<sensing::Point> pet_window_logical_position() override { return position; }
  bool point_in_optimizer_rect(double, double) override { return false; }
  bool is_pet_unobscured(double, double) override { return true; }
  void remember_focus_return_target() override {}
  void mark_pet_drag_ended(Instant) override { ++drag_marks; }
  void schedule_rim_ratios_save(RimRatios ratios) override { saved_ratios.push_back(std::move(ratios)); }
  std::string magic_shortcut() override { return "Alt+E"; }
  bool magic_enabled() override { return true; }
  sensing::ForegroundCapture capture_foreground_app() override {
    const auto* scope = sensing::current_probe_scope();
    if (record_calls) capture_budgets.push_back(scope != nullptr ? scope->deadline - clock->monotonic_ns() : 0);
    if (during_capture) during_capture();
    return foreground;
  }
  std::optional<std::uint64_t> clipboard_sequence() override { return std::nullopt; }
  ShellRest rest() override { return resting; }
  // None for the pointer: every pass reads it, as without raw input.
  ShellRest resting;
};

class ScriptedMagicHint final : public MagicHint {
 public:
  std::optional<magic::MagicPhase> current = magic::MagicPhase::idle;
  int phase_reads = 0;
  std::optional<magic::MagicPhase> phase() override {
    ++phase_reads;
    return current;
  }
  std::optional<MagicOutcome> dismiss_magic_suggestion(Instant, std::string_view, bool) override {
    return MagicOutcome{};
  }
  std::optional<MagicOutcome> evaluate_magic_suggestion(const MagicHintInputs&) override { return MagicOutcome{}; }
  void count_exposure() override {}
  void count_auto_mute() override {}
};

}  // namespace pemo::companion::testing_support
