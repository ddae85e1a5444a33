// The label the bubbles show for the stored magic shortcut ("ctrl + shift+ k" reads "Ctrl+Shift+K").
#pragma once

#include <string>
#include <string_view>

namespace pemo::magic {

[[nodiscard]] std::string format_shortcut_label(std::string_view shortcut);

}  // namespace pemo::magic
