// Reading shortcut texts: W3C code names and their short aliases, modifiers in any spelling,
// equality however a combination is written, and the reason a text is not a shortcut.
#include <gtest/gtest.h>

#include "core/hotkey.hpp"

using pemo::core::HotkeyModifier;
using pemo::core::parse_hotkey;
using pemo::core::ParsedHotkey;

namespace {

constexpr std::uint8_t kAlt = static_cast<std::uint8_t>(HotkeyModifier::alt);
constexpr std::uint8_t kCtrl = static_cast<std::uint8_t>(HotkeyModifier::control);
constexpr std::uint8_t kShift = static_cast<std::uint8_t>(HotkeyModifier::shift);
constexpr std::uint8_t kSuper = static_cast<std::uint8_t>(HotkeyModifier::super);

TEST(Hotkey, code_names_and_aliases_name_the_same_main_key) {
  struct Case {
    std::string_view text;
    ParsedHotkey expected;
  };
  const Case cases[] = {
      {"Alt+S", {kAlt, "KeyS"}},
      {"  alt + s ", {kAlt, "KeyS"}},
      {"Alt+KeyS", {kAlt, "KeyS"}},
      {"\u3000Alt+S\t", {kAlt, "KeyS"}},
      {"Option+s", {kAlt, "KeyS"}},
      {"Ctrl+Shift+KeyK", {kCtrl | kShift, "KeyK"}},
      {"CmdOrCtrl+E", {kCtrl, "KeyE"}},
      {"CommandOrControl+e", {kCtrl, "KeyE"}},
      {"cmd+option+F12", {kSuper | kAlt, "F12"}},
      {"Super+5", {kSuper, "Digit5"}},
      {"Super+Digit5", {kSuper, "Digit5"}},
      {"Alt+Alt+Num7", {kAlt, "Numpad7"}},
      {"Alt+Numpad7", {kAlt, "Numpad7"}},
      {"Control+/", {kCtrl, "Slash"}},
      {"Control+Slash", {kCtrl, "Slash"}},
      {"Ctrl+`", {kCtrl, "Backquote"}},
      {"Ctrl+\\", {kCtrl, "Backslash"}},
      {"Ctrl+'", {kCtrl, "Quote"}},
      {"Ctrl+[", {kCtrl, "BracketLeft"}},
      {"Ctrl+=", {kCtrl, "Equal"}},
      {"Ctrl+-", {kCtrl, "Minus"}},
      {"Shift+PageDown", {kShift, "PageDown"}},
      {"F5", {0, "F5"}},
      {"F24", {0, "F24"}},
      {"Alt+Up", {kAlt, "ArrowUp"}},
      {"Alt+ArrowUp", {kAlt, "ArrowUp"}},
      {"Esc", {0, "Escape"}},
      {"Alt+Home", {kAlt, "Home"}},
      {"Alt+End", {kAlt, "End"}},
      {"Alt+Tab", {kAlt, "Tab"}},
      {"VolumeUp", {0, "AudioVolumeUp"}},
      {"MediaPlayPause", {0, "MediaPlayPause"}},
      {"CapsLock", {0, "CapsLock"}},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_hotkey(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST(Hotkey, equality_ignores_spelling_case_spaces_and_the_control_alias) {
  const std::pair<std::string_view, std::string_view> equal[] = {
      {"alt+s", "Alt + S"},           {"Ctrl+E", "CmdOrCtrl+e"}, {"Control+KeyE", "commandorcontrol + E"},
      {"Alt+Shift+S", "Shift+Alt+S"}, {"Alt+Alt+S", "Alt+S"},
  };
  for (const auto& [a, b] : equal) EXPECT_EQ(parse_hotkey(a), parse_hotkey(b)) << a << " / " << b;
  const std::pair<std::string_view, std::string_view> different[] = {
      {"Alt+S", "Alt+Shift+S"},
      {"Ctrl+E", "Cmd+E"},
      {"Alt+1", "Alt+Num1"},
      {"Alt+S", "S"},
  };
  for (const auto& [a, b] : different) EXPECT_NE(parse_hotkey(a), parse_hotkey(b)) << a << " / " << b;
}

TEST(Hotkey, names_the_kind_of_fault) {
  struct Case {
    std::string_view text;
    std::string_view reason;
  };
  const Case cases[] = {
      {"Alt+", "Found empty token while parsing hotkey: Alt+"},
      {" Alt+ ", "Found empty token while parsing hotkey: Alt+"},
      {"Alt++S", "Found empty token while parsing hotkey: Alt++S"},
      {"+", "Found empty token while parsing hotkey: +"},
      {"S+Alt",
       "Invalid hotkey format: \"S+Alt\", a hotkey is modifiers followed by one main key, for example "
       "\"Alt+S\""},
      {"Alt+Shift",
       "Invalid hotkey format: \"Alt+Shift\", a hotkey is modifiers followed by one main key, for "
       "example \"Alt+S\""},
      {"Alt+S+T",
       "Invalid hotkey format: \"Alt+S+T\", a hotkey is modifiers followed by one main key, for example "
       "\"Alt+S\""},
      {"", "Couldn't recognize \"\" as a valid key for hotkey"},
      {"   ", "Couldn't recognize \"\" as a valid key for hotkey"},
      {"Alt", "Couldn't recognize \"ALT\" as a valid key for hotkey"},
      {"Alt+F25", "Couldn't recognize \"F25\" as a valid key for hotkey"},
      {"Alt+F0", "Couldn't recognize \"F0\" as a valid key for hotkey"},
      {"Alt+Hyper", "Couldn't recognize \"HYPER\" as a valid key for hotkey"},
      {"Alt+Keyß", "Couldn't recognize \"KEYß\" as a valid key for hotkey"},
      {"Alt+S\xff", "Couldn't recognize \"S\xff\" as a valid key for hotkey"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_hotkey(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed.error(), c.reason) << c.text;
  }
}

}  // namespace
