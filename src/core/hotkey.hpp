// Shortcut texts such as "Alt+S" or " ctrl + shift + F5 ": modifier names and one main key joined
// by "+", names compared without regard to case. The main key is kept as its W3C UI Events code
// name ("KeyS", "F5", "ArrowUp"), so two texts that name the same combination compare equal
// however they are written ("CmdOrCtrl+e" equals "Control+KeyE").
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace pemo::core {

enum class HotkeyModifier : std::uint8_t { alt = 1, control = 2, shift = 4, super = 8 };

struct ParsedHotkey {
  std::uint8_t modifiers = 0;  // HotkeyModifier bits
  std::string_view code;       // W3C code name of the main key (static storage)
  bool operator==(const ParsedHotkey& other) const { return modifiers == other.modifiers && code == other.code; }
};

// The parsed shortcut, or the reason it is not one (empty part, invalid format, unsupported key),
// worded as the shortcut service words it.
[[nodiscard]] std::expected<ParsedHotkey, std::string> parse_hotkey(std::string_view text);

}  // namespace pemo::core
