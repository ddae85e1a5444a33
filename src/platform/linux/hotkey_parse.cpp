#include "hotkey_parse.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include "core/unicode.hpp"

namespace pemo::platform::gtk {
namespace {

struct Name {
  std::string_view name;
  unsigned long keysym;
};

// Main-key names (upper case) beyond the letter, digit, function and numpad ranges handled in code.
constexpr Name kKeys[] = {
    {"ARROWUP", XK_Up},
    {"UP", XK_Up},
    {"ARROWDOWN", XK_Down},
    {"DOWN", XK_Down},
    {"ARROWLEFT", XK_Left},
    {"LEFT", XK_Left},
    {"ARROWRIGHT", XK_Right},
    {"RIGHT", XK_Right},
    {"HOME", XK_Home},
    {"END", XK_End},
    {"PAGEUP", XK_Page_Up},
    {"PAGEDOWN", XK_Page_Down},
    {"INSERT", XK_Insert},
    {"DELETE", XK_Delete},
    {"BACKSPACE", XK_BackSpace},
    {"ENTER", XK_Return},
    {"TAB", XK_Tab},
    {"ESCAPE", XK_Escape},
    {"ESC", XK_Escape},
    {"SPACE", XK_space},
    {"MINUS", XK_minus},
    {"-", XK_minus},
    {"EQUAL", XK_equal},
    {"=", XK_equal},
    {"BRACKETLEFT", XK_bracketleft},
    {"[", XK_bracketleft},
    {"BRACKETRIGHT", XK_bracketright},
    {"]", XK_bracketright},
    {"SEMICOLON", XK_semicolon},
    {";", XK_semicolon},
    {"QUOTE", XK_apostrophe},
    {"'", XK_apostrophe},
    {"COMMA", XK_comma},
    {",", XK_comma},
    {"PERIOD", XK_period},
    {".", XK_period},
    {"SLASH", XK_slash},
    {"/", XK_slash},
    {"BACKQUOTE", XK_grave},
    {"`", XK_grave},
    {"BACKSLASH", XK_backslash},
    {"\\", XK_backslash},
    {"CAPSLOCK", XK_Caps_Lock},
    {"NUMLOCK", XK_Num_Lock},
    {"SCROLLLOCK", XK_Scroll_Lock},
    {"PRINTSCREEN", XK_Print},
    {"PAUSE", XK_Pause},
    {"NUMPADADD", XK_KP_Add},
    {"NUMPADSUBTRACT", XK_KP_Subtract},
    {"NUMPADMULTIPLY", XK_KP_Multiply},
    {"NUMPADDIVIDE", XK_KP_Divide},
    {"NUMPADDECIMAL", XK_KP_Decimal},
    {"NUMPADENTER", XK_KP_Enter},
    {"NUMPADEQUAL", XK_KP_Equal},
    {"AUDIOVOLUMEUP", XF86XK_AudioRaiseVolume},
    {"VOLUMEUP", XF86XK_AudioRaiseVolume},
    {"AUDIOVOLUMEDOWN", XF86XK_AudioLowerVolume},
    {"VOLUMEDOWN", XF86XK_AudioLowerVolume},
    {"AUDIOVOLUMEMUTE", XF86XK_AudioMute},
    {"VOLUMEMUTE", XF86XK_AudioMute},
    {"MEDIAPLAYPAUSE", XF86XK_AudioPlay},
    {"MEDIASTOP", XF86XK_AudioStop},
    {"MEDIATRACKNEXT", XF86XK_AudioNext},
    {"MEDIATRACKPREVIOUS", XF86XK_AudioPrev},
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

// A number suffix in [low, high] after `prefix`, or -1.
int numbered(std::string_view name, std::string_view prefix, int low, int high) {
  if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 2) return -1;
  int n = 0;
  for (const char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  if (name.size() == prefix.size() + 2 && name[prefix.size()] == '0') return -1;
  return n >= low && n <= high ? n : -1;
}

std::expected<unsigned long, std::string> main_key(std::string_view name) {
  const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (name.size() == 1 && letter(name[0])) return XK_a + static_cast<unsigned long>(name[0] - 'A');
  if (name.size() == 4 && name.starts_with("KEY") && letter(name[3]))
    return XK_a + static_cast<unsigned long>(name[3] - 'A');
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return XK_0 + static_cast<unsigned long>(name[0] - '0');
  if (const int d = numbered(name, "DIGIT", 0, 9); d >= 0) return XK_0 + static_cast<unsigned long>(d);
  if (const int f = numbered(name, "F", 1, 24); f >= 1) return XK_F1 + static_cast<unsigned long>(f - 1);
  for (const std::string_view prefix : {"NUMPAD", "NUM"}) {
    if (const int n = numbered(name, prefix, 0, 9); n >= 0 && name.size() == prefix.size() + 1) {
      return XK_KP_0 + static_cast<unsigned long>(n);
    }
  }
  for (const Name& k : kKeys) {
    if (k.name == name) return k.keysym;
  }
  return std::unexpected("Couldn't recognize \"" + std::string(name) + "\" as a valid key for hotkey");
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::vector<std::string> split_parts(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    parts.push_back(upper(core::unicode::trim(text.substr(start, plus - start))));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  return parts;
}

}  // namespace

std::expected<Hotkey, std::string> parse_hotkey(std::string_view text) {
  const std::string_view trimmed = core::unicode::trim(text);
  const std::vector<std::string> parts = split_parts(trimmed);
  if (parts.size() == 1) {
    auto key = main_key(parts[0]);
    if (!key) return std::unexpected(key.error());
    return Hotkey{0, *key};
  }
  const std::string invalid = "Invalid hotkey format: \"" + std::string(trimmed) +
                              "\", a hotkey is modifiers followed by one main key, for example \"Alt+S\"";
  Hotkey hotkey;
  bool have_key = false;
  for (const std::string& part : parts) {
    if (part.empty()) return std::unexpected("Found empty token while parsing hotkey: " + std::string(trimmed));
    if (have_key) return std::unexpected(invalid);
    const auto modifier =
        std::find_if(kModifiers.begin(), kModifiers.end(), [&](const auto& m) { return m.first == part; });
    if (modifier != kModifiers.end()) {
      hotkey.modifiers = static_cast<std::uint8_t>(hotkey.modifiers | static_cast<std::uint8_t>(modifier->second));
      continue;
    }
    auto key = main_key(part);
    if (!key) return std::unexpected(key.error());
    hotkey.keysym = *key;
    have_key = true;
  }
  if (!have_key) return std::unexpected(invalid);
  return hotkey;
}

}  // namespace pemo::platform::gtk
