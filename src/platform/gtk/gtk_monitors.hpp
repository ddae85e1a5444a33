// The desktop's monitors as GDK reports them, in physical pixels (GTK's application pixels times
// the monitor's integer scale). Main thread only.
#pragma once

#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "platform/host.hpp"

namespace pemo::platform::gtk {

[[nodiscard]] std::vector<Monitor> gdk_monitors();
// The monitor GDK places `window` on, none when it is not realised or on no monitor.
[[nodiscard]] std::optional<Monitor> gdk_monitor_of(GtkWidget* window);

}  // namespace pemo::platform::gtk
