#include "gtk_monitors.hpp"

#include <algorithm>

namespace pemo::platform::gtk {

namespace {

PhysicalRect physical(const GdkRectangle& r, int scale) {
  return {r.x * scale, r.y * scale, static_cast<std::uint32_t>(std::max(0, r.width * scale)),
          static_cast<std::uint32_t>(std::max(0, r.height * scale))};
}

Monitor describe(GdkMonitor* monitor) {
  GdkRectangle geometry{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  return {physical(geometry, scale), physical(work, scale), static_cast<double>(scale),
          gdk_monitor_is_primary(monitor) != FALSE};
}

}  // namespace

std::vector<Monitor> gdk_monitors() {
  GdkDisplay* display = gdk_display_get_default();
  std::vector<Monitor> monitors;
  if (display == nullptr) return monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (GdkMonitor* m = gdk_display_get_monitor(display, i)) monitors.push_back(describe(m));
  }
  // A server without RandR outputs (Xvfb) names no primary; its one monitor is the primary one.
  if (monitors.size() == 1) monitors.front().primary = true;
  return monitors;
}

std::optional<Monitor> gdk_monitor_of(GtkWidget* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (gdk_window == nullptr) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(window), gdk_window);
  if (monitor == nullptr) return std::nullopt;
  auto m = describe(monitor);
  if (gdk_display_get_n_monitors(gtk_widget_get_display(window)) == 1) m.primary = true;
  return m;
}

}  // namespace pemo::platform::gtk
