// Copies the text the user is working on in another application when no accessibility answer
// gives it: waits for the user's modifiers to be let go, keeps a copy of the clipboard, types
// Ctrl+A and Ctrl+C into the application, reads the copied text and puts the earlier clipboard
// content back. Before each shortcut the window in front is read again: the keys go only to the
// application the capture was started for, and never to a terminal, where Ctrl+C interrupts the
// running program. Blocks its thread for up to about 1.6 s, so it never runs on the main thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "platform/desktop.hpp"
#include "platform/selection_desktop.hpp"

namespace pemo::sensing {

enum class CaptureError : std::uint8_t {
  modifier_held,   // a modifier was still down after the wait
  clipboard_busy,  // the clipboard could not be read for the copy, or holds too much
};

// The application window the keys are meant for.
struct CaptureTarget {
  std::uint64_t window = 0;
  std::uint32_t pid = 0;
};

// The copied text (untrimmed), none when nothing usable was copied, or why the capture did not start.
using CaptureResult = std::expected<std::optional<std::string>, CaptureError>;

[[nodiscard]] CaptureResult capture_selected_text(platform::SelectionDesktop& selection,
                                                  const platform::Desktop& desktop, CaptureTarget target);

// Waits up to 600 ms until no modifier key is held; false when one still is.
[[nodiscard]] bool wait_for_modifiers_released(platform::SelectionDesktop& selection);

// The window in front is still `target` and is not a terminal.
[[nodiscard]] bool target_still_in_front(const platform::Desktop& desktop, CaptureTarget target);

}  // namespace pemo::sensing
