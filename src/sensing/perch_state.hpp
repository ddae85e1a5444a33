// The perch's memory: where the pet sits, what it sits on, the move under way and the deadlines
// that hold it or let it go. One value lives in the companion controller; the loop works on
// copies of it, so it holds nothing that cannot be copied.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "sensing/input_sensor.hpp"

namespace pemo::sensing {

// A point in logical pixels of the virtual desktop (y grows downwards).
struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The pet window is 180 x 220; its centre on a rim lies 94 px right of its left edge.
inline constexpr double kPetWidth = 180.0;
inline constexpr double kPetHeight = 220.0;
inline constexpr double kPetCentreOffset = 94.0;

struct InputBox {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
  std::uint32_t window_id = 1;  // the foreground window it was found in
  friend bool operator==(const InputBox&, const InputBox&) = default;
};

inline constexpr std::string_view kSourceInputBox = "input_box";
inline constexpr std::string_view kSourceSideRim = "side_rim";

struct PerchTarget {
  std::optional<InputBox> box;
  std::string app;
  std::string source;  // "input_box" or "side_rim"
  double x = 0.0;      // pet window position when perched
  double y = 0.0;
  friend bool operator==(const PerchTarget&, const PerchTarget&) = default;
};

// A press that went through the pet window into an application, kept for a short while as the
// pointer of later passes.
enum class PointerHoldState : std::uint8_t { none, fresh, bound };

struct PointerHold {
  PointerHoldState state = PointerHoldState::none;
  std::uint32_t window_id = 0;  // while bound
  Instant since = 0;
  Point point;
};

struct LastPerch {
  PerchTarget target;
  Instant left_at = 0;
};

struct PerchState {
  std::optional<Point> resting_position;
  std::optional<Point> position;
  // The move under way (motion_to set).
  std::optional<Point> motion_from;
  std::optional<Point> motion_to;
  double motion_progress = 1.0;
  double motion_duration = 0.0;  // seconds
  double hop_height = 0.0;       // px; negative lifts the pet
  bool spring_mode = false;
  double spring_velocity_x = 0.0;  // px/s
  double spring_velocity_y = 0.0;
  double spring_omega_y = 0.0;  // 1/s

  std::optional<InputBox> last_input_box;
  std::optional<PerchTarget> current_target;  // perched while set
  std::optional<LastPerch> last_perch;
  std::optional<PerchTarget> drag_held_target;
  std::optional<PerchTarget> pending_candidate;
  std::uint32_t pending_window_id = 0;  // 0 = unknown
  Instant pending_since = 0;
  PointerHold pointer_hold;

  std::optional<Instant> target_missing_since;
  std::optional<Instant> grace_until;
  std::optional<Instant> keep_until;
  std::optional<Instant> magic_keep_until;
  std::optional<Instant> anchor_at;
  std::optional<Instant> last_acquire_at;
  std::optional<Instant> last_follow_at;
  std::optional<Instant> user_drop_at;
  std::optional<Instant> manual_hold_until;
  std::optional<Instant> burst_window_start;
  std::uint32_t burst_count = 0;
  std::optional<Instant> burst_until;
  std::optional<Instant> last_typed_at;

  std::map<std::string, double, std::less<>> preferred_rim_ratios;  // app → 0..1
  bool auto_perch_enabled = true;
  bool panel_shown = false;
  bool magic_active = false;
  bool dragging = false;
  bool rail_sliding = false;

  [[nodiscard]] bool perched() const { return current_target.has_value(); }
  [[nodiscard]] bool moving() const { return motion_to.has_value(); }
};

// Durations in nanoseconds; the boundaries of the rules lie 1 ns apart.
inline constexpr Nanos kMs = 1'000'000;
inline constexpr Nanos kSecond = 1'000'000'000;

// A deadline is running when it is set and later than now.
[[nodiscard]] constexpr bool running(const std::optional<Instant>& deadline, Instant now) {
  return deadline.has_value() && *deadline > now;
}
// The time from `at` to `now` (an instant after now counts as no time passed).
[[nodiscard]] constexpr Nanos age(Instant at, Instant now) { return now > at ? now - at : 0; }

// How long an anchor keeps the pet on its target after the anchor was set.
inline constexpr Nanos kAnchorLife = 12 * kSecond;

// The pet stays where it is while the panel is shown, magic runs or a keep deadline runs.
[[nodiscard]] constexpr bool held(const PerchState& s, Instant now) {
  return s.panel_shown || s.magic_active || running(s.keep_until, now);
}

}  // namespace pemo::sensing
