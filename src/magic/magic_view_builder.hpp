// What the pet page shows of the optimizer's state: the view of each phase and its bubble texts.
#pragma once

#include <string>
#include <string_view>

#include "magic/magic_runtime.hpp"
#include "magic/magic_state_view.hpp"

namespace pemo::magic {

// Reads the record only; the caller holds its lock. `english` picks the language of the texts.
[[nodiscard]] MagicStateView build_magic_state_view(const MagicRuntime& runtime, std::string_view shortcut,
                                                    bool english);

[[nodiscard]] std::string suggest_bubble_text(std::string_view label, bool english);
[[nodiscard]] std::string consent_bubble_text(std::string_view label, bool english);
[[nodiscard]] std::string casting_bubble_text(std::string_view role_title, std::string_view label, bool english);
[[nodiscard]] std::string_view pasting_bubble_text(bool english);
[[nodiscard]] std::string_view success_bubble_text(bool english);
[[nodiscard]] std::string_view fallback_bubble_text(bool english);

}  // namespace pemo::magic
