// Reading the text of the input box in front and writing a result back, both on the blocking pool.
// No keystroke goes to a terminal, a password field or one of the program's own windows: the
// selection copy (Ctrl+A, Ctrl+C) runs for any other application whose text the probe could not
// read. The result goes back through the accessibility value or the clipboard, never through keys.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "magic/magic_runtime.hpp"
#include "magic/magic_services.hpp"

namespace pemo::magic {

inline constexpr std::string_view kCaptureEmptyInput = "empty_input";
inline constexpr std::string_view kCaptureModifierHeld = "modifier_held";
inline constexpr std::string_view kCaptureClipboardBusy = "clipboard_busy";
inline constexpr std::string_view kCaptureNoExternalWindow = "no_external_window";
inline constexpr std::string_view kCaptureBlocked = "blocked_terminal_or_secure";
inline constexpr std::string_view kCaptureAccessibilityUntrusted = "accessibility_untrusted";

inline constexpr std::uint64_t kSelectionKeystrokeSuppressMs = 700;
inline constexpr std::uint64_t kFocusedValueWaitMs = 120;

struct CapturedInput {
  std::string text;  // as read, untrimmed
  MagicTarget target;
};

// The text and its box, or the failure code.
using MagicCaptureResult = std::expected<CapturedInput, std::string_view>;

[[nodiscard]] MagicCaptureResult capture_magic_input(MagicServices& services);

enum class DeliveryOutcome : std::uint8_t { written_back, copied, failed };

// Written into the same box when it is still in front and takes the value; else copied.
[[nodiscard]] DeliveryOutcome deliver_magic_output(MagicServices& services, const MagicTarget& target,
                                                   std::string_view text);

// The target of a probe: "App" when the process has no name.
[[nodiscard]] MagicTarget magic_target_of(const sensing::ForegroundTarget& probed);

}  // namespace pemo::magic
