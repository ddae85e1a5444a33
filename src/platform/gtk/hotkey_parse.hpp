// A shortcut text as X11 sees it: the core's parsed combination with its main key mapped from
// the W3C code name to an X keysym.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/hotkey.hpp"

namespace pemo::platform::gtk {

using core::HotkeyModifier;

struct Hotkey {
  std::uint8_t modifiers = 0;  // HotkeyModifier bits
  unsigned long keysym = 0;    // the main key as an X keysym
  bool operator==(const Hotkey&) const = default;
};

// The X keysym of a W3C code name (0, NoSymbol, for a code no keysym stands for).
[[nodiscard]] unsigned long keysym_of(std::string_view code);

// The parsed shortcut with its keysym, or the parser's reason in its own words.
[[nodiscard]] std::expected<Hotkey, std::string> parse_hotkey(std::string_view text);

}  // namespace pemo::platform::gtk
