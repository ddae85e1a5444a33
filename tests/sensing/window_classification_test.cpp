#include "sensing/window_classification.hpp"

#include <gtest/gtest.h>

using namespace pemo::sensing;
namespace ex = window_ex_style;

TEST(TerminalClassification, names_with_a_terminal_marker_and_linux_emulators) {
  struct Case {
    const char* name;
    bool terminal;
  };
  const Case cases[] = {
      {"WindowsTerminal", true},
      {"windowsterminal.exe", true},
      {"WINDOWSTERMINAL", true},
      {"  pwsh  ", true},
      {"\t\n", false},
      {"", false},
      {"cmd.exe", true},
      {"mycmdtool", true},
      {"Warp", true},
      {"Hyper", true},
      {"kitty", true},
      {"Royal TSX", true},
      {"终端", true},
      {"iTerm2", true},
      {"ＴＥＲＭＩＮＡＬ", false},  // full-width letters lower-case to full-width, not ASCII
      {"Code", false},
      {"firefox", false},
      {"chromium", false},
      // Linux terminal emulators by process name.
      {"gnome-terminal-server", true},
      {"konsole", true},
      {"xterm", true},
      {"uxterm", true},
      {"kitty", true},
      {"alacritty", true},
      {"tilix", true},
      {"terminator", true},
      {"xfce4-terminal", true},
      {"wezterm-gui", true},
      {"foot", true},
      {"footclient", true},
      {"urxvt", true},
      {"urxvtd", true},
      {"st", true},
      {" ST ", true},
      // Short names are whole-name matches only.
      {"steam", false},
      {"postman", false},
      {"football", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_terminal_app(c.name), c.terminal) << '"' << c.name << '"';
}

namespace {

WindowUnderPoint window(std::uint32_t style = 0) {
  WindowUnderPoint w;
  w.process_name = "someapp";
  w.class_name = "SomeClass";
  w.width = 800;
  w.height = 600;
  w.monitor_width = 1920;
  w.monitor_height = 1080;
  w.pid = 500;
  w.own_pid = 100;
  w.ex_style = style;
  return w;
}

WindowUnderPoint with_alpha(WindowUnderPoint w, std::uint8_t alpha) {
  w.has_alpha = true;
  w.alpha = alpha;
  return w;
}

WindowUnderPoint named(WindowUnderPoint w, const char* process, const char* klass) {
  w.process_name = process;
  w.class_name = klass;
  return w;
}

WindowUnderPoint sized(WindowUnderPoint w, double width, double height) {
  w.width = width;
  w.height = height;
  return w;
}

WindowUnderPoint probed(WindowUnderPoint w, std::optional<std::uint32_t> target) {
  w.target_pid = target;
  return w;
}

}  // namespace

TEST(OverlayClassification, rules_in_their_order) {
  const std::uint32_t click_through = ex::kLayered | ex::kTransparent;
  const std::uint32_t floating = ex::kLayered | ex::kTopmost | ex::kToolWindow;
  struct Case {
    const char* name;
    WindowUnderPoint w;
    bool ignorable;
  };
  WindowUnderPoint own = window(click_through);
  own.pid = own.own_pid;
  WindowUnderPoint no_own_pid = window(click_through);
  no_own_pid.pid = 0;
  no_own_pid.own_pid = 0;
  const Case cases[] = {
      {"an ordinary window", window(), false},
      {"the program's own window, even click-through", own, false},
      {"own pid unknown (0) matches nothing", no_own_pid, true},
      {"click-through", window(click_through), true},
      {"transparent without layered", window(ex::kTransparent), false},
      {"alpha 28", with_alpha(window(ex::kLayered), 28), true},
      {"alpha 29", with_alpha(window(ex::kLayered), 29), false},
      {"probed app, click-through", probed(window(click_through), 500), true},
      {"probed app, opaque, overlay name", probed(named(window(), "ZoomIt", "x"), 500), false},
      {"probe target 0 is no target", probed(named(window(), "ZoomIt", "x"), 0), true},
      {"another app while probing", probed(named(window(), "ZoomIt", "x"), 77), true},
      {"overlay process marker", named(window(), "  KeyCastr ", "x"), true},
      {"overlay process name in capitals", named(window(), "DWM", "x"), true},
      {"overlay name must be whole", named(window(), "dwmhelper", "x"), false},
      {"overlay class marker", named(window(), "x", "tooltips_class32"), true},
      {"IME class marker with its space", named(window(), "x", "MSCTFIME UI"), true},
      {"never-ignorable menu class", named(window(floating), "x", "#32768"), false},
      {"never-ignorable taskbar", named(window(floating), "x", " Shell_TrayWnd "), false},
      {"never-ignorable classes keep their case", sized(named(window(floating), "x", "shell_traywnd"), 100, 100), true},
      {"never-ignorable process", sized(named(window(floating), "ControlCenter", "x"), 100, 100), false},
      {"floating aid 160 x 160", sized(window(floating), 160, 160), true},
      {"floating 161 wide, opaque", sized(window(floating), 161, 160), false},
      {"floating 161 wide, alpha 244", with_alpha(sized(window(floating), 161, 160), 244), true},
      {"floating 161 wide, alpha 245", with_alpha(sized(window(floating), 161, 160), 245), false},
      {"floating no-activate aid", sized(window(ex::kLayered | ex::kTopmost | ex::kNoActivate), 40, 40), true},
      {"floating veil over 85 %", sized(window(floating), 1632, 918), true},
      {"floating nearly a veil", sized(window(floating), 1631, 918), false},
      {"zero-sized floating window", sized(window(floating), 0, 0), false},
      {"layered topmost, neither tool nor no-activate", sized(window(ex::kLayered | ex::kTopmost), 40, 40), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_ignorable_overlay(c.w), c.ignorable) << c.name;
}
