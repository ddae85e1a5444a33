// Name tables for telling terminals and look-through overlay windows apart. Lower-case entries are
// compared with lower-cased names; the never-ignorable classes keep their case.
#pragma once

#include <array>
#include <string_view>

namespace pemo::sensing::window_markers {

// Substrings of the lower-cased application name, in test order.
inline constexpr std::array<std::string_view, 23> kTerminalMarkers = {
    "terminal", "windowsterminal", "powershell", "pwsh",  "cmd",     "conhost",   "mintty",    "wsl",
    "cmder",    "xshell",          "mobaxterm",  "putty", "iterm",   "warp",      "alacritty", "kitty",
    "wezterm",  "hyper",           "ghostty",    "tabby", "termius", "royal tsx", "终端"};

// Linux terminal emulators by process name, as substrings (gnome-terminal-server, xfce4-terminal,
// kitty, alacritty and wezterm-gui are already caught by the markers above).
inline constexpr std::array<std::string_view, 5> kLinuxTerminalMarkers = {"konsole", "xterm", "tilix", "terminator",
                                                                          "rxvt"};
// Linux terminal emulators whose names are too short to test as substrings.
inline constexpr std::array<std::string_view, 3> kLinuxTerminalNames = {"st", "foot", "footclient"};

inline constexpr std::array<std::string_view, 26> kOverlayProcessMarkers = {
    "computer use",    "computer-use",   "computer_use",   "ui-tars",        "uitars",
    "omniparser",      "virtualcursor",  "virtual_cursor", "virtual-cursor", "agentcursor",
    "cursoroverlay",   "cursor_overlay", "cursor-overlay", "mousepose",      "keycastr",
    "carnac",          "keyviz",         "zoomit",         "epicpen",        "gink",
    "presentify",      "screenbrush",    "clickshow",      "showclicks",     "windowserver",
    "universalcontrol"};

inline constexpr std::array<std::string_view, 5> kOverlayProcessNames = {"dwm", "dock", "chsime", "ctfmon",
                                                                         "textinputhost"};

inline constexpr std::array<std::string_view, 11> kOverlayClassMarkers = {
    "virtualcursor", "virtual_cursor", "cursoroverlay",    "agentoverlay",    "computeruseoverlay", "sysshadow",
    "msctfime ui",   "imepad",         "tooltips_class32", "cursorhighlight", "screenborder"};

inline constexpr std::array<std::string_view, 5> kNeverIgnorableProcessNames = {
    "spotlight", "控制中心", "controlcenter", "systemuiserver", "notificationcenter"};

inline constexpr std::array<std::string_view, 5> kNeverIgnorableClasses = {
    "#32768", "DropDown", "Shell_TrayWnd", "Shell_SecondaryTrayWnd", "Xaml_WindowedPopupClass"};

// Processes whose windows never count as the application in front: input-method panels and
// screen lockers (whole lower-cased names).
inline constexpr std::array<std::string_view, 8> kInputMethodProcessNames = {
    "ibus-ui-gtk3", "ibus-x11", "ibus-extension-gtk3", "ibus-daemon", "fcitx", "fcitx5", "uim-xim", "uim-toolbar-gtk3"};
inline constexpr std::array<std::string_view, 11> kScreenLockerProcessNames = {"xscreensaver",
                                                                               "gnome-screensaver",
                                                                               "cinnamon-screensaver",
                                                                               "mate-screensaver",
                                                                               "xfce4-screensaver",
                                                                               "light-locker",
                                                                               "i3lock",
                                                                               "xsecurelock",
                                                                               "slock",
                                                                               "xlock",
                                                                               "kscreenlocker_greet"};

}  // namespace pemo::sensing::window_markers
