// Clipboard text through GTK (the CLIPBOARD selection). Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace pemo::platform::gtk {

Status write_clipboard_text(std::string_view text);
[[nodiscard]] Result<std::string> read_clipboard_text();

}  // namespace pemo::platform::gtk
