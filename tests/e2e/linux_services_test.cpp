// The Linux backend's pure parts: reading shortcut texts, the autostart entry, which addresses are
// opened. (They need no display.)
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>

#include "platform/linux/hotkey_parse.hpp"
#include "platform/linux/url_opener.hpp"
#include "platform/linux/xdg_autostart.hpp"

namespace pemo::platform::gtk {
namespace {

constexpr std::uint8_t kAlt = static_cast<std::uint8_t>(HotkeyModifier::alt);
constexpr std::uint8_t kCtrl = static_cast<std::uint8_t>(HotkeyModifier::control);
constexpr std::uint8_t kShift = static_cast<std::uint8_t>(HotkeyModifier::shift);
constexpr std::uint8_t kSuper = static_cast<std::uint8_t>(HotkeyModifier::super);

TEST(HotkeyParse, reads_modifiers_and_one_main_key_in_any_case_and_spacing) {
  struct Case {
    std::string_view text;
    Hotkey expected;
  };
  const Case cases[] = {
      {"Alt+S", {kAlt, XK_s}},
      {"  alt + s ", {kAlt, XK_s}},
      {"Ctrl+Shift+KeyK", {kCtrl | kShift, XK_k}},
      {"CommandOrControl+Alt+E", {kCtrl | kAlt, XK_e}},
      {"cmd+option+F12", {kSuper | kAlt, XK_F12}},
      {"Super+Digit5", {kSuper, XK_5}},
      {"Alt+Alt+Num7", {kAlt, XK_KP_7}},
      {"Control+/", {kCtrl, XK_slash}},
      {"Shift+PageDown", {kShift, XK_Page_Down}},
      {"F5", {0, XK_F5}},
      {"Alt+Up", {kAlt, XK_Up}},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_hotkey(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
  EXPECT_EQ(parse_hotkey("alt+s"), parse_hotkey("Alt + S"));
  EXPECT_EQ(parse_hotkey("Ctrl+E"), parse_hotkey("CmdOrCtrl+e"));
}

TEST(HotkeyParse, names_the_kind_of_fault) {
  struct Case {
    std::string_view text;
    std::string_view reason_start;
  };
  const Case cases[] = {
      {"Alt+", "Found empty token while parsing hotkey: Alt+"},
      {"Alt++S", "Found empty token while parsing hotkey: "},
      {"S+Alt", "Invalid hotkey format: "},
      {"Alt+Shift", "Invalid hotkey format: "},
      {"Alt+S+T", "Invalid hotkey format: "},
      {"", "Couldn't recognize \"\""},
      {"Alt", "Couldn't recognize \"ALT\""},
      {"Alt+F25", "Couldn't recognize \"F25\""},
      {"Alt+Hyper", "Couldn't recognize \"HYPER\""},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_hotkey(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_TRUE(parsed.error().starts_with(c.reason_start)) << c.text << " → " << parsed.error();
  }
}

TEST(XdgAutostart, exec_line_survives_quotes_dollars_backslashes_and_percent_signs) {
  EXPECT_EQ(XdgAutostart::quote_exec_argument("/opt/pemo/pemo-desk-buddy"), "\"/opt/pemo/pemo-desk-buddy\"");
  EXPECT_EQ(XdgAutostart::quote_exec_argument("/a b/\"x\"$y`z\\100%"),
            "\"/a b/\\\\\"x\\\\\"\\\\$y\\\\`z\\\\\\\\100%%\"");
}

TEST(XdgAutostart, entry_is_written_enabled_and_removed) {
  const auto dir = std::filesystem::temp_directory_path() / ("pemo-autostart-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const XdgAutostart entry(dir / "com.pemo.deskbuddy.desktop", "PemoDeskBuddy", "/usr/bin/pemo-desk-buddy");
  EXPECT_EQ(entry.enabled(), false);
  ASSERT_TRUE(entry.set(true).has_value());
  EXPECT_EQ(entry.enabled(), true);
  EXPECT_NE(entry.entry_text().find("Exec=\"/usr/bin/pemo-desk-buddy\" --autostart\n"), std::string::npos);
  ASSERT_TRUE(entry.set(false).has_value());
  EXPECT_EQ(entry.enabled(), false);
  EXPECT_TRUE(entry.set(false).has_value());
  std::filesystem::remove_all(dir);
}

TEST(UrlOpener, opens_only_web_and_mail_addresses) {
  for (const std::string_view url :
       {"https://example.com/x", "http://127.0.0.1:8080/", "mailto:a@b.c", "HTTPS://EXAMPLE.COM"}) {
    EXPECT_TRUE(is_openable_url(url)) << url;
  }
  for (const std::string_view url :
       {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "-n", "", "pemo://app/"}) {
    EXPECT_FALSE(is_openable_url(url)) << url;
  }
}

}  // namespace
}  // namespace pemo::platform::gtk
