#include "core/hotkey.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "core/unicode.hpp"

namespace pemo::core {
namespace {

// A main key: its W3C code name (matched in capitals) and one short alias (upper case), if any.
struct KeyName {
  std::string_view code;
  std::string_view alias;
};

constexpr KeyName kKeys[] = {
    {"KeyA", "A"},
    {"KeyB", "B"},
    {"KeyC", "C"},
    {"KeyD", "D"},
    {"KeyE", "E"},
    {"KeyF", "F"},
    {"KeyG", "G"},
    {"KeyH", "H"},
    {"KeyI", "I"},
    {"KeyJ", "J"},
    {"KeyK", "K"},
    {"KeyL", "L"},
    {"KeyM", "M"},
    {"KeyN", "N"},
    {"KeyO", "O"},
    {"KeyP", "P"},
    {"KeyQ", "Q"},
    {"KeyR", "R"},
    {"KeyS", "S"},
    {"KeyT", "T"},
    {"KeyU", "U"},
    {"KeyV", "V"},
    {"KeyW", "W"},
    {"KeyX", "X"},
    {"KeyY", "Y"},
    {"KeyZ", "Z"},
    {"Digit0", "0"},
    {"Digit1", "1"},
    {"Digit2", "2"},
    {"Digit3", "3"},
    {"Digit4", "4"},
    {"Digit5", "5"},
    {"Digit6", "6"},
    {"Digit7", "7"},
    {"Digit8", "8"},
    {"Digit9", "9"},
    {"F1", ""},
    {"F2", ""},
    {"F3", ""},
    {"F4", ""},
    {"F5", ""},
    {"F6", ""},
    {"F7", ""},
    {"F8", ""},
    {"F9", ""},
    {"F10", ""},
    {"F11", ""},
    {"F12", ""},
    {"F13", ""},
    {"F14", ""},
    {"F15", ""},
    {"F16", ""},
    {"F17", ""},
    {"F18", ""},
    {"F19", ""},
    {"F20", ""},
    {"F21", ""},
    {"F22", ""},
    {"F23", ""},
    {"F24", ""},
    {"Numpad0", "NUM0"},
    {"Numpad1", "NUM1"},
    {"Numpad2", "NUM2"},
    {"Numpad3", "NUM3"},
    {"Numpad4", "NUM4"},
    {"Numpad5", "NUM5"},
    {"Numpad6", "NUM6"},
    {"Numpad7", "NUM7"},
    {"Numpad8", "NUM8"},
    {"Numpad9", "NUM9"},
    {"Backquote", "`"},
    {"Backslash", "\\"},
    {"BracketLeft", "["},
    {"BracketRight", "]"},
    {"Comma", ","},
    {"Equal", "="},
    {"Minus", "-"},
    {"Period", "."},
    {"Quote", "'"},
    {"Semicolon", ";"},
    {"Slash", "/"},
    {"IntlBackslash", ""},
    {"IntlRo", ""},
    {"IntlYen", ""},
    {"Backspace", ""},
    {"CapsLock", ""},
    {"ContextMenu", ""},
    {"Enter", ""},
    {"Space", ""},
    {"Tab", ""},
    {"Delete", ""},
    {"End", ""},
    {"Help", ""},
    {"Home", ""},
    {"Insert", ""},
    {"PageDown", ""},
    {"PageUp", ""},
    {"ArrowDown", "DOWN"},
    {"ArrowLeft", "LEFT"},
    {"ArrowRight", "RIGHT"},
    {"ArrowUp", "UP"},
    {"NumLock", ""},
    {"NumpadAdd", ""},
    {"NumpadDecimal", ""},
    {"NumpadDivide", ""},
    {"NumpadEnter", ""},
    {"NumpadEqual", ""},
    {"NumpadMultiply", ""},
    {"NumpadSubtract", ""},
    {"Escape", "ESC"},
    {"PrintScreen", ""},
    {"ScrollLock", ""},
    {"Pause", ""},
    {"AudioVolumeDown", "VOLUMEDOWN"},
    {"AudioVolumeMute", "VOLUMEMUTE"},
    {"AudioVolumeUp", "VOLUMEUP"},
    {"MediaPlayPause", ""},
    {"MediaSelect", ""},
    {"MediaStop", ""},
    {"MediaTrackNext", ""},
    {"MediaTrackPrevious", ""},
    {"LaunchMail", ""},
    {"LaunchApp1", ""},
    {"LaunchApp2", ""},
    {"BrowserBack", ""},
    {"BrowserFavorites", ""},
    {"BrowserForward", ""},
    {"BrowserHome", ""},
    {"BrowserRefresh", ""},
    {"BrowserSearch", ""},
    {"BrowserStop", ""},
};

constexpr std::array<std::pair<std::string_view, HotkeyModifier>, 12> kModifiers{{
    {"ALT", HotkeyModifier::alt},
    {"OPTION", HotkeyModifier::alt},
    {"CTRL", HotkeyModifier::control},
    {"CONTROL", HotkeyModifier::control},
    {"CMDORCTRL", HotkeyModifier::control},
    {"CMDORCONTROL", HotkeyModifier::control},
    {"COMMANDORCTRL", HotkeyModifier::control},
    {"COMMANDORCONTROL", HotkeyModifier::control},
    {"SHIFT", HotkeyModifier::shift},
    {"SUPER", HotkeyModifier::super},
    {"CMD", HotkeyModifier::super},
    {"COMMAND", HotkeyModifier::super},
}};

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool names_code(std::string_view code, std::string_view upper_part) {
  return code.size() == upper_part.size() &&
         std::equal(code.begin(), code.end(), upper_part.begin(), [](char a, char b) { return ascii_upper(a) == b; });
}

std::expected<std::string_view, std::string> main_key(std::string_view upper_part) {
  for (const KeyName& k : kKeys) {
    if (names_code(k.code, upper_part) || (!k.alias.empty() && k.alias == upper_part)) return k.code;
  }
  return std::unexpected("Couldn't recognize \"" + std::string(upper_part) + "\" as a valid key for hotkey");
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::vector<std::string> split_parts(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    parts.push_back(upper(unicode::trim(text.substr(start, plus - start))));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  return parts;
}

std::string invalid_format(std::string_view trimmed) {
  return "Invalid hotkey format: \"" + std::string(trimmed) +
         "\", a hotkey is modifiers followed by one main key, for example \"Alt+S\"";
}

}  // namespace

std::expected<ParsedHotkey, std::string> parse_hotkey(std::string_view text) {
  const std::string_view trimmed = unicode::trim(text);
  const std::vector<std::string> parts = split_parts(trimmed);
  if (parts.size() == 1) {
    auto key = main_key(parts[0]);
    if (!key) return std::unexpected(std::move(key.error()));
    return ParsedHotkey{0, *key};
  }
  ParsedHotkey hotkey;
  bool have_key = false;
  for (const std::string& part : parts) {
    if (part.empty()) return std::unexpected("Found empty token while parsing hotkey: " + std::string(trimmed));
    if (have_key) return std::unexpected(invalid_format(trimmed));
    const auto modifier =
        std::find_if(kModifiers.begin(), kModifiers.end(), [&](const auto& m) { return m.first == part; });
    if (modifier != kModifiers.end()) {
      hotkey.modifiers = static_cast<std::uint8_t>(hotkey.modifiers | static_cast<std::uint8_t>(modifier->second));
      continue;
    }
    auto key = main_key(part);
    if (!key) return std::unexpected(std::move(key.error()));
    hotkey.code = *key;
    have_key = true;
  }
  if (!have_key) return std::unexpected(invalid_format(trimmed));
  return hotkey;
}

}  // namespace pemo::core
