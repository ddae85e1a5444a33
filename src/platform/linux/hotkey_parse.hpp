// The global-shortcut service's reading of a shortcut text such as "Alt+S" or "ctrl + shift + F5":
// modifiers first, then exactly one main key, names compared without regard to case.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace pemo::platform::gtk {

enum class HotkeyModifier : std::uint8_t { alt = 1, control = 2, shift = 4, super = 8 };

struct Hotkey {
  std::uint8_t modifiers = 0;  // HotkeyModifier bits
  unsigned long keysym = 0;    // the main key as an X keysym
  bool operator==(const Hotkey&) const = default;
};

// The parsed shortcut, or the parser's reason in its own words.
[[nodiscard]] std::expected<Hotkey, std::string> parse_hotkey(std::string_view text);

}  // namespace pemo::platform::gtk
