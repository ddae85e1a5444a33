// The small questions the companion asks the desktop: which application is in front and where its
// window is, which monitor holds a point and at what scale, how a logical point maps to physical
// pixels, whether a full-screen application is in front and whether anything covers the pet. The
// rules live here; the platform's Desktop only reports facts. A failed platform call gives the
// neutral answer of each question (none, false, empty text or the default monitor).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.hpp"
#include "sensing/foreground_app.hpp"
#include "sensing/foreground_memory.hpp"
#include "sensing/window_classification.hpp"

namespace pemo::sensing {

// How many windows from the top of the stacking order a walk down it looks at.
inline constexpr std::size_t kStackWalkLimit = 96;

// One monitor in physical pixels; scale clamped to 1..4, sizes at least 1.
struct MonitorInfo {
  double scale = 1.0;
  std::int32_t monitor_x = 0;
  std::int32_t monitor_y = 0;
  std::int32_t monitor_width = 1920;
  std::int32_t monitor_height = 1080;
  std::int32_t work_x = 0;
  std::int32_t work_y = 0;
  std::int32_t work_width = 1920;
  std::int32_t work_height = 1032;
  bool operator==(const MonitorInfo&) const = default;
};

[[nodiscard]] MonitorInfo monitor_info(const platform::Monitor& monitor);
[[nodiscard]] platform::PhysicalPosition centre_of(const platform::PhysicalRect& r);
// Left and top edges inside, right and bottom outside.
[[nodiscard]] bool rect_holds(const platform::PhysicalRect& r, platform::PhysicalPosition p);
// The window's facts as the overlay rules' extended style bits.
[[nodiscard]] std::uint32_t ex_style_of(const platform::WindowFacts& f);
// The monitor holding the physical point, else the nearest one; none without monitors.
[[nodiscard]] std::optional<MonitorInfo> monitor_nearest(const std::vector<platform::Monitor>& monitors,
                                                         platform::PhysicalPosition p);
// As monitor_nearest, with the default monitor when there is none.
[[nodiscard]] MonitorInfo monitor_info_at_point(const std::vector<platform::Monitor>& monitors,
                                                platform::PhysicalPosition p);
// The physical point of a logical one: through the first monitor whose logical rectangle holds it,
// else the one with the nearest logical centre; rounded half away from zero, saturated, NaN to the
// monitor's origin.
[[nodiscard]] platform::PhysicalPosition logical_to_physical_point(const std::vector<platform::Monitor>& monitors,
                                                                   double x, double y);

// The file stem of an executable's path ("/usr/bin/gedit" -> "gedit", "a.b.c" -> "a.b"; ".x"
// stays whole); empty when it is not valid UTF-8.
[[nodiscard]] std::string process_stem(std::string_view image);
[[nodiscard]] std::string query_process_name(const platform::Desktop& desktop, std::uint32_t pid);

struct ForegroundCapture {
  std::optional<ForegroundAppSnapshot> snapshot;
  bool own_in_front = false;  // the window in front is one of the program's own
  bool operator==(const ForegroundCapture&) const = default;
};

// The application in front, remembered for the focus's return past its exclusions (even when its
// window is too small to give a snapshot).
[[nodiscard]] ForegroundCapture capture_foreground_app(const platform::Desktop& desktop, LastExternalForeground& last,
                                                       std::uint32_t own_pid);

// Another application's window in front asks for full screen and covers its monitor within 2 px.
[[nodiscard]] bool is_foreground_fullscreen(const platform::Desktop& desktop, std::uint32_t own_pid);

// What the overlay rules judge of a window met at a point.
[[nodiscard]] WindowUnderPoint window_under_point(const platform::WindowFacts& facts, const MonitorInfo& monitor,
                                                  std::string process_name, std::uint32_t own_pid);

// Nothing but look-through overlays lies above the pet at the logical point (x, y): the walk from
// the topmost window stops at the first window holding the point, at most 96 windows down.
[[nodiscard]] bool is_pet_unobscured(const platform::Desktop& desktop, double x, double y, std::uint32_t own_pid);

}  // namespace pemo::sensing
