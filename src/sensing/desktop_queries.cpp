#include "sensing/desktop_queries.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/unicode.hpp"
#include "sensing/window_markers.hpp"

namespace pemo::sensing {

namespace {

using platform::PhysicalPosition;
using platform::WindowType;

constexpr std::int32_t kFullscreenSlack = 2;
constexpr std::uint32_t kMinSnapshotWidth = 160;
constexpr std::uint32_t kMinSnapshotHeight = 100;
constexpr double kPetWidth = 180.0;
constexpr double kPetHeight = 220.0;
constexpr double kPetSizeSlack = 16.0;

std::int32_t at_least_one(std::uint32_t v) {
  return static_cast<std::int32_t>(std::clamp<std::uint32_t>(v, 1, std::numeric_limits<std::int32_t>::max()));
}

double clamped_scale(double scale) { return std::isnan(scale) ? 1.0 : std::clamp(scale, 1.0, 4.0); }

std::int64_t right_of(const MonitorInfo& m) { return std::int64_t{m.monitor_x} + m.monitor_width; }
std::int64_t bottom_of(const MonitorInfo& m) { return std::int64_t{m.monitor_y} + m.monitor_height; }

// Distance in pixels from the point to the monitor's rectangle (0 inside).
double distance_to(const MonitorInfo& m, PhysicalPosition p) {
  const double dx = std::max({double(m.monitor_x) - p.x, 0.0, double(p.x) - double(right_of(m) - 1)});
  const double dy = std::max({double(m.monitor_y) - p.y, 0.0, double(p.y) - double(bottom_of(m) - 1)});
  return std::hypot(dx, dy);
}

bool holds_logical(const MonitorInfo& m, double x, double y) {
  const double s = m.scale;
  return m.monitor_x / s <= x && x < double(right_of(m)) / s && m.monitor_y / s <= y && y < double(bottom_of(m)) / s;
}

double logical_centre_distance(const MonitorInfo& m, double x, double y) {
  const double cx = (m.monitor_x + m.monitor_width / 2.0) / m.scale;
  const double cy = (m.monitor_y + m.monitor_height / 2.0) / m.scale;
  return std::hypot(cx - x, cy - y);
}

std::int32_t to_physical(double logical, std::int32_t origin, double scale) {
  const double v = std::round(origin + (logical - origin / scale) * scale);
  if (std::isnan(v)) return origin;
  if (v <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (v >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

bool is_shell_surface(WindowType type) { return type == WindowType::desktop || type == WindowType::dock; }

bool is_excluded_process(std::string_view name) {
  const std::string lower = core::unicode::to_ascii_lower(name);
  const auto named = [&](const auto& table) { return std::ranges::find(table, lower) != table.end(); };
  return named(window_markers::kInputMethodProcessNames) || named(window_markers::kScreenLockerProcessNames);
}

bool is_the_pet(const platform::PhysicalRect& frame, double scale) {
  return std::abs(frame.width / scale - kPetWidth) <= kPetSizeSlack &&
         std::abs(frame.height / scale - kPetHeight) <= kPetSizeSlack;
}

}  // namespace

PhysicalPosition centre_of(const platform::PhysicalRect& r) {
  return {static_cast<std::int32_t>(std::int64_t{r.x} + r.width / 2),
          static_cast<std::int32_t>(std::int64_t{r.y} + r.height / 2)};
}

bool rect_holds(const platform::PhysicalRect& r, PhysicalPosition p) {
  return r.x <= p.x && p.x < std::int64_t{r.x} + r.width && r.y <= p.y && p.y < std::int64_t{r.y} + r.height;
}

std::uint32_t ex_style_of(const platform::WindowFacts& f) {
  namespace ex = window_ex_style;
  std::uint32_t style = 0;
  if (f.layered) style |= ex::kLayered;
  if (f.input_empty) style |= ex::kTransparent;
  if (f.above) style |= ex::kTopmost;
  if (f.type == WindowType::utility || f.type == WindowType::tooltip || f.type == WindowType::notification ||
      f.type == WindowType::dock)
    style |= ex::kToolWindow;
  if (f.takes_no_focus) style |= ex::kNoActivate;
  return style;
}

MonitorInfo monitor_info(const platform::Monitor& monitor) {
  return {clamped_scale(monitor.scale),
          monitor.geometry.x,
          monitor.geometry.y,
          at_least_one(monitor.geometry.width),
          at_least_one(monitor.geometry.height),
          monitor.work_area.x,
          monitor.work_area.y,
          at_least_one(monitor.work_area.width),
          at_least_one(monitor.work_area.height)};
}

std::optional<MonitorInfo> monitor_nearest(const std::vector<platform::Monitor>& monitors, PhysicalPosition p) {
  std::optional<MonitorInfo> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (const auto& m : monitors) {
    const MonitorInfo info = monitor_info(m);
    const double d = distance_to(info, p);
    if (d < best_distance) {
      best = info;
      best_distance = d;
    }
  }
  return best;
}

MonitorInfo monitor_info_at_point(const std::vector<platform::Monitor>& monitors, PhysicalPosition p) {
  return monitor_nearest(monitors, p).value_or(MonitorInfo{});
}

PhysicalPosition logical_to_physical_point(const std::vector<platform::Monitor>& monitors, double x, double y) {
  std::optional<MonitorInfo> chosen;
  double nearest = std::numeric_limits<double>::infinity();
  for (const auto& m : monitors) {
    const MonitorInfo info = monitor_info(m);
    if (holds_logical(info, x, y)) {
      chosen = info;
      break;
    }
    if (const double d = logical_centre_distance(info, x, y); d < nearest) {
      nearest = d;
      chosen = info;
    }
  }
  if (!chosen) {
    // No monitor at all: the identity mapping of a single monitor at the origin.
    chosen = MonitorInfo{};
  }
  return {to_physical(x, chosen->monitor_x, chosen->scale), to_physical(y, chosen->monitor_y, chosen->scale)};
}

std::string process_stem(std::string_view image) {
  const auto slash = image.rfind('/');
  std::string_view name = slash == std::string_view::npos ? image : image.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  if (!core::unicode::is_valid_utf8(name)) return {};
  return std::string(name);
}

std::string query_process_name(const platform::Desktop& desktop, std::uint32_t pid) {
  if (pid == 0) return {};
  return process_stem(desktop.process_image(pid));
}

ForegroundCapture capture_foreground_app(const platform::Desktop& desktop, LastExternalForeground& last,
                                         std::uint32_t own_pid) {
  const auto front = desktop.foreground_window();
  if (!front) return {};
  const auto facts = desktop.window_facts(front->id);
  if (!facts || !facts->window.visible || facts->window.minimised) return {};
  const std::uint32_t pid = facts->window.pid;
  if (pid == 0) return {};
  if (pid == own_pid) return {std::nullopt, true};
  std::string name = query_process_name(desktop, pid);
  if (is_shell_surface(facts->type) || is_excluded_process(name)) return {};
  last.write_or_skip([&](std::optional<ExternalForeground>& r) { r = ExternalForeground{pid, front->id}; });
  const auto& frame = facts->frame;
  if (frame.width < kMinSnapshotWidth || frame.height < kMinSnapshotHeight) return {};
  const MonitorInfo info = monitor_info_at_point(desktop.monitors(), centre_of(frame));
  const double s = info.scale;
  ForegroundAppSnapshot snapshot{std::move(name),
                                 front->id,
                                 frame.x / s,
                                 frame.y / s,
                                 double(std::int64_t{frame.x} + frame.width) / s,
                                 double(std::int64_t{frame.y} + frame.height) / s,
                                 info.work_y / s,
                                 pid,
                                 std::max<std::uint32_t>(static_cast<std::uint32_t>(front->id & 0xFFFFFFFFU), 1)};
  return {std::move(snapshot), false};
}

bool is_foreground_fullscreen(const platform::Desktop& desktop, std::uint32_t own_pid) {
  const auto front = desktop.foreground_window();
  if (!front) return false;
  const auto facts = desktop.window_facts(front->id);
  if (!facts || !facts->window.visible || facts->window.minimised || !facts->fullscreen) return false;
  if (facts->window.pid == 0 || facts->window.pid == own_pid || is_shell_surface(facts->type)) return false;
  const auto& r = facts->frame;
  const auto monitor = monitor_nearest(desktop.monitors(), centre_of(r));
  if (!monitor) return true;  // it asks for full screen and nothing says otherwise
  return r.x <= monitor->monitor_x + kFullscreenSlack && r.y <= monitor->monitor_y + kFullscreenSlack &&
         std::int64_t{r.x} + r.width >= right_of(*monitor) - kFullscreenSlack &&
         std::int64_t{r.y} + r.height >= bottom_of(*monitor) - kFullscreenSlack;
}

WindowUnderPoint window_under_point(const platform::WindowFacts& facts, const MonitorInfo& monitor,
                                    std::string process_name, std::uint32_t own_pid) {
  WindowUnderPoint w;
  w.process_name = std::move(process_name);
  w.class_name = facts.class_name;
  w.width = facts.frame.width;
  w.height = facts.frame.height;
  w.monitor_width = monitor.monitor_width;
  w.monitor_height = monitor.monitor_height;
  w.pid = facts.window.pid;
  w.own_pid = own_pid;
  w.ex_style = ex_style_of(facts);
  w.has_alpha = facts.alpha.has_value();
  w.alpha = facts.alpha.value_or(0);
  return w;
}

bool is_pet_unobscured(const platform::Desktop& desktop, double x, double y, std::uint32_t own_pid) {
  const auto monitors = desktop.monitors();
  const PhysicalPosition p = logical_to_physical_point(monitors, x, y);
  const MonitorInfo monitor = monitor_info_at_point(monitors, p);
  for (const std::uint64_t id : desktop.windows_from_top(kStackWalkLimit)) {
    const auto facts = desktop.window_facts(id);
    if (!facts || !facts->window.visible || facts->window.minimised || !rect_holds(facts->frame, p)) continue;
    if (own_pid != 0 && facts->window.pid == own_pid) return is_the_pet(facts->frame, monitor.scale);
    if (!facts->above) return true;  // a normal window lies below the pet, which is kept above
    const auto under = window_under_point(*facts, monitor, query_process_name(desktop, facts->window.pid), own_pid);
    if (!is_ignorable_overlay(under)) return false;
  }
  return true;
}

}  // namespace pemo::sensing
