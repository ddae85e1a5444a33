// The bubble texts of a cast or an undo that could not go on, in both languages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pemo::magic {

enum class CastFailure : std::uint8_t {
  modifier_held,
  clipboard_busy,
  accessibility_untrusted,
  blocked_terminal_or_secure,
  no_readable_input,  // empty input, no window of another application, or a capture that did not finish
  secret_detected,
  empty_result,
  delivery_failed,  // neither written back nor copied
  undo_copied_back,
};

[[nodiscard]] std::string_view cast_failure_text(CastFailure failure, bool english);
// The engine's own failure text, already in the request's language.
[[nodiscard]] std::string engine_failure_text(std::string_view engine_text);
// The rejection of an undo whose clipboard write failed.
[[nodiscard]] std::string undo_clipboard_failure_text(std::string_view error, bool english);

}  // namespace pemo::magic
