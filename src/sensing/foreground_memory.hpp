// Where the focus goes back to: the last window of another application that was in front. The
// shell remembers it when its own windows are about to take the focus and hands the focus back
// to it later, but only to that same window, still open, still of that process (window ids are
// reused), shown and not minimised.
#pragma once

#include <cstdint>
#include <optional>

#include "core/guarded.hpp"
#include "platform/desktop.hpp"

namespace pemo::sensing {

struct ExternalForeground {
  std::uint32_t pid = 0;
  std::uint64_t window_id = 0;
  bool operator==(const ExternalForeground&) const = default;
};

// The last external foreground window, for the whole run; never cleared (a stale window is
// caught when the focus is handed back).
using LastExternalForeground = core::Guarded<std::optional<ExternalForeground>>;

// Records the window in front when it belongs to another process (pid 1 or more) and answers
// that process; otherwise none and the record stays.
std::optional<std::uint32_t> remember_foreground_window(const platform::Desktop& desktop, LastExternalForeground& last);

// Activates the remembered window when it belongs to `pid` (1 or more) and is still that
// process's window, shown and not minimised; anything else is silently ignored.
void refocus_remembered_window(platform::Desktop& desktop, LastExternalForeground& last, std::uint32_t pid);

}  // namespace pemo::sensing
