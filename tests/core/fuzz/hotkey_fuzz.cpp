// Fuzzes the shortcut parser: any text either parses to a known key with known modifiers or is
// refused with a reason, and what it parses to does not depend on letter case or on how the same
// combination is spelled.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/hotkey.hpp"

namespace {

using pemo::core::HotkeyModifier;
using pemo::core::ParsedHotkey;

void require(bool holds) {
  if (!holds) std::abort();
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The same combination written the long way: every modifier by its full name, then the code.
std::string spelled_out(const ParsedHotkey& hotkey) {
  std::string text;
  const auto add = [&](HotkeyModifier bit, std::string_view name) {
    if ((hotkey.modifiers & static_cast<std::uint8_t>(bit)) != 0) text.append(name).append(" + ");
  };
  add(HotkeyModifier::super, "Super");
  add(HotkeyModifier::shift, "Shift");
  add(HotkeyModifier::control, "Control");
  add(HotkeyModifier::alt, "Alt");
  return text.append(hotkey.code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = pemo::core::parse_hotkey(text);
  const auto parsed_lower = pemo::core::parse_hotkey(lower_ascii(text));
  require(parsed.has_value() == parsed_lower.has_value());
  if (!parsed) {
    require(!parsed.error().empty());
    return 0;
  }
  require(*parsed == *parsed_lower);
  require(!parsed->code.empty() && parsed->modifiers <= 15);
  const auto again = pemo::core::parse_hotkey(spelled_out(*parsed));
  require(again.has_value() && *again == *parsed);
  return 0;
}
