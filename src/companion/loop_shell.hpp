// What the companion loop asks of the application shell: the flags the overlay guard caches, the
// pet window's place, the optimizer panel, the preferences, and the overlay guard itself, which
// runs on the main thread. The companion library does not link the shell; the shell implements
// this once (shell/loop_shell_ops), and tests script it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "companion/loop_time.hpp"
#include "sensing/desktop_queries.hpp"
#include "sensing/perch_state.hpp"

namespace pemo::companion {

// The answer of the overlay busy check.
enum class OverlayBusy : std::uint8_t {
  free = 0,         // the companion may sense and react
  busy = 1,         // the panel is visible or focused, one of our windows is in front, or the pet is hidden
  unavailable = 2,  // the main thread could not be asked, or its answer was lost
};

struct StrollBounds {
  double min_x = 16.0;
  double max_x = 1244.0;
};

// The pointer as one pass reads it, in logical pixels of the desktop.
struct LoopPointer {
  double x = 0.0;
  double y = 0.0;
  bool left_down = false;
  bool left_down_physical = false;  // the left button went down by a physical click
  bool right_down = false;
  bool alt_down = false;
};

using RimRatios = std::map<std::string, double, std::less<>>;

// What an idle tick asks of the shell instead of a pass, answered without a lock or a desktop
// request: a count that moves whenever anything a pass reads from the shell may have changed, and
// the instant until which the pointer's last reading stands (none: every pass must read it).
struct ShellRest {
  std::uint64_t changes = 0;
  std::optional<Instant> pointer_fresh_until;
};

class LoopShell {
 public:
  virtual ~LoopShell() = default;

  // With `refresh` the overlay guard runs on the main thread (hiding the pet for a full-screen
  // application, refreshing the flags below) and the loop waits for its answer; without, the
  // answer comes from the flags the guard cached last.
  [[nodiscard]] virtual OverlayBusy check_pet_overlay_busy(bool refresh) = 0;
  [[nodiscard]] virtual bool optimizer_visible() = 0;
  [[nodiscard]] virtual bool pet_shown() = 0;
  [[nodiscard]] virtual bool english_texts() = 0;

  // The pointer now; none when it cannot be read.
  [[nodiscard]] virtual std::optional<LoopPointer> read_pointer_state() = 0;
  // The left button is down now (the stale-drag check asks again at the end of the pointer half).
  [[nodiscard]] virtual bool left_button_down() = 0;
  // The shell's record of the pet window's top-left; none when unknown or unreadable.
  [[nodiscard]] virtual std::optional<sensing::Point> pet_position() = 0;
  // A stroll moved the pet; skipped when the record is unreadable.
  virtual void set_pet_position(sensing::Point at) = 0;
  [[nodiscard]] virtual StrollBounds stroll_range() = 0;
  // Where the pet window is now, read from the window itself.
  [[nodiscard]] virtual std::optional<sensing::Point> pet_window_logical_position() = 0;
  [[nodiscard]] virtual bool point_in_optimizer_rect(double x, double y) = 0;
  [[nodiscard]] virtual bool is_pet_unobscured(double x, double y) = 0;
  virtual void remember_focus_return_target() = 0;
  virtual void mark_pet_drag_ended(Instant at) = 0;
  // Stores the perch's rim places in the preferences and saves them in the background.
  virtual void schedule_rim_ratios_save(RimRatios ratios) = 0;

  // The in-place optimizer's settings as the loop reads them ("Alt+E" and on when unreadable).
  [[nodiscard]] virtual std::string magic_shortcut() = 0;
  [[nodiscard]] virtual bool magic_enabled() = 0;

  [[nodiscard]] virtual ShellRest rest() = 0;

  [[nodiscard]] virtual sensing::ForegroundCapture capture_foreground_app() = 0;
  // The clipboard's change counter; none when it cannot be read.
  [[nodiscard]] virtual std::optional<std::uint64_t> clipboard_sequence() = 0;
};

}  // namespace pemo::companion
