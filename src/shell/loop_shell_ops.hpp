// The shell's side of the companion loop: the loop's questions answered from the shared state,
// the pet window and the desktop, and the overlay guard run on the main thread.
#pragma once

#include "companion/loop_shell.hpp"
#include "shell/pointer_reading.hpp"
#include "shell/state/app.hpp"

namespace pemo::shell {

class LoopShellOps final : public companion::LoopShell {
 public:
  explicit LoopShellOps(state::App& app) : app_(app) {}

  [[nodiscard]] companion::OverlayBusy check_pet_overlay_busy(bool refresh) override;
  [[nodiscard]] bool optimizer_visible() override;
  [[nodiscard]] bool pet_shown() override;
  [[nodiscard]] bool english_texts() override;
  [[nodiscard]] std::optional<companion::LoopPointer> read_pointer_state() override;
  [[nodiscard]] bool left_button_down() override;
  [[nodiscard]] std::optional<sensing::Point> pet_position() override;
  void set_pet_position(sensing::Point at) override;
  [[nodiscard]] companion::StrollBounds stroll_range() override;
  [[nodiscard]] std::optional<sensing::Point> pet_window_logical_position() override;
  [[nodiscard]] bool point_in_optimizer_rect(double x, double y) override;
  [[nodiscard]] bool is_pet_unobscured(double x, double y) override;
  void remember_focus_return_target() override;
  void mark_pet_drag_ended(companion::Instant at) override;
  void schedule_rim_ratios_save(companion::RimRatios ratios) override;
  [[nodiscard]] std::string magic_shortcut() override;
  [[nodiscard]] bool magic_enabled() override;
  [[nodiscard]] companion::ShellRest rest() override;
  [[nodiscard]] sensing::ForegroundCapture capture_foreground_app() override;
  [[nodiscard]] std::optional<std::uint64_t> clipboard_sequence() override;

 private:
  [[nodiscard]] companion::OverlayBusy guard_on_main_thread();

  state::App& app_;
  PointerReading pointer_;
};

}  // namespace pemo::shell
