#include "hotkey_parse.hpp"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace pemo::platform::gtk {
namespace {

struct CodeKeysym {
  std::string_view code;
  unsigned long keysym;
};

// Code names outside the letter, digit, function and numpad-digit ranges handled in code.
constexpr CodeKeysym kKeysyms[] = {
    {"Backquote", XK_grave},
    {"Backslash", XK_backslash},
    {"BracketLeft", XK_bracketleft},
    {"BracketRight", XK_bracketright},
    {"Comma", XK_comma},
    {"Equal", XK_equal},
    {"Minus", XK_minus},
    {"Period", XK_period},
    {"Quote", XK_apostrophe},
    {"Semicolon", XK_semicolon},
    {"Slash", XK_slash},
    {"IntlBackslash", XK_less},
    {"IntlRo", XK_backslash},
    {"IntlYen", XK_yen},
    {"Backspace", XK_BackSpace},
    {"CapsLock", XK_Caps_Lock},
    {"ContextMenu", XK_Menu},
    {"Enter", XK_Return},
    {"Space", XK_space},
    {"Tab", XK_Tab},
    {"Delete", XK_Delete},
    {"End", XK_End},
    {"Help", XK_Help},
    {"Home", XK_Home},
    {"Insert", XK_Insert},
    {"PageDown", XK_Page_Down},
    {"PageUp", XK_Page_Up},
    {"ArrowDown", XK_Down},
    {"ArrowLeft", XK_Left},
    {"ArrowRight", XK_Right},
    {"ArrowUp", XK_Up},
    {"NumLock", XK_Num_Lock},
    {"NumpadAdd", XK_KP_Add},
    {"NumpadDecimal", XK_KP_Decimal},
    {"NumpadDivide", XK_KP_Divide},
    {"NumpadEnter", XK_KP_Enter},
    {"NumpadEqual", XK_KP_Equal},
    {"NumpadMultiply", XK_KP_Multiply},
    {"NumpadSubtract", XK_KP_Subtract},
    {"Escape", XK_Escape},
    {"PrintScreen", XK_Print},
    {"ScrollLock", XK_Scroll_Lock},
    {"Pause", XK_Pause},
    {"AudioVolumeDown", XF86XK_AudioLowerVolume},
    {"AudioVolumeMute", XF86XK_AudioMute},
    {"AudioVolumeUp", XF86XK_AudioRaiseVolume},
    {"MediaPlayPause", XF86XK_AudioPlay},
    {"MediaSelect", XF86XK_AudioMedia},
    {"MediaStop", XF86XK_AudioStop},
    {"MediaTrackNext", XF86XK_AudioNext},
    {"MediaTrackPrevious", XF86XK_AudioPrev},
    {"LaunchMail", XF86XK_Mail},
    {"LaunchApp1", XF86XK_MyComputer},
    {"LaunchApp2", XF86XK_Calculator},
    {"BrowserBack", XF86XK_Back},
    {"BrowserFavorites", XF86XK_Favorites},
    {"BrowserForward", XF86XK_Forward},
    {"BrowserHome", XF86XK_HomePage},
    {"BrowserRefresh", XF86XK_Refresh},
    {"BrowserSearch", XF86XK_Search},
    {"BrowserStop", XF86XK_Stop},
};

// The number after `prefix` when `code` is exactly prefix + digits, or -1.
int numbered(std::string_view code, std::string_view prefix) {
  if (!code.starts_with(prefix) || code.size() == prefix.size()) return -1;
  int n = 0;
  for (const char c : code.substr(prefix.size())) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

unsigned long keysym_of(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key")) return XK_a + static_cast<unsigned long>(code[3] - 'A');
  if (const int d = numbered(code, "Digit"); d >= 0) return XK_0 + static_cast<unsigned long>(d);
  if (const int n = numbered(code, "Numpad"); n >= 0) return XK_KP_0 + static_cast<unsigned long>(n);
  if (const int f = numbered(code, "F"); f >= 1) return XK_F1 + static_cast<unsigned long>(f - 1);
  for (const CodeKeysym& k : kKeysyms) {
    if (k.code == code) return k.keysym;
  }
  return 0;  // NoSymbol
}

std::expected<Hotkey, std::string> parse_hotkey(std::string_view text) {
  auto parsed = core::parse_hotkey(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return Hotkey{parsed->modifiers, keysym_of(parsed->code)};
}

}  // namespace pemo::platform::gtk
