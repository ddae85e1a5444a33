// Taking the last cast back: the captured text written into the same box while it is in front,
// else put on the clipboard for the user to paste.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "magic/magic_services.hpp"

namespace pemo::magic {

// True when an undo was carried out, false when there was nothing to undo (or a result is being
// written back right now); the failure text when the clipboard write failed (the record stays).
[[nodiscard]] std::expected<bool, std::string> undo_last_magic_optimization(MagicServices& services);

// The window whose Ctrl+Z takes the last cast back: the target window while the success bubble
// offers the undo; none in every other phase, or for a target without a window.
[[nodiscard]] std::optional<std::uint32_t> undo_key_window(const MagicRuntime& runtime);

}  // namespace pemo::magic
