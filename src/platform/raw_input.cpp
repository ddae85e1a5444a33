#include "platform/raw_input.hpp"

#include <algorithm>
#include <array>

namespace pemo::platform {

namespace {

constexpr std::uint32_t kFirstCountedVk = 8;
constexpr std::uint32_t kLastCountedVk = 254;
// VK_SHIFT, VK_CONTROL, VK_MENU, VK_CAPITAL, VK_LWIN, VK_RWIN, VK_LSHIFT..VK_RMENU.
constexpr std::array<std::uint32_t, 12> kIgnoredVks = {16, 17, 18, 20, 91, 92, 160, 161, 162, 163, 164, 165};

constexpr std::uint32_t kFirstX11Keycode = 8;
constexpr std::uint32_t kLastX11Keycode = 255;

// X11 keysyms (X11/keysymdef.h).
constexpr std::array<std::uint32_t, 4> kShiftOrLockKeysyms = {
    0xffe1, 0xffe2,  // Shift_L, Shift_R
    0xffe5, 0xffe6,  // Caps_Lock, Shift_Lock
};
constexpr std::array<std::uint32_t, 12> kChordModifierKeysyms = {
    0xffe3, 0xffe4,  // Control_L, Control_R
    0xffe7, 0xffe8,  // Meta_L, Meta_R
    0xffe9, 0xffea,  // Alt_L, Alt_R
    0xffeb, 0xffec,  // Super_L, Super_R
    0xffed, 0xffee,  // Hyper_L, Hyper_R
    0xfe03, 0xff7e,  // ISO_Level3_Shift and Mode_switch: AltGr, as right Alt is on Windows
};

template <std::size_t N>
[[nodiscard]] bool contains(const std::array<std::uint32_t, N>& list, std::uint32_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

RawInputTotals RawInputCounters::totals() const {
  return {
      .physical_keystrokes = physical_keystrokes.load(),
      .physical_actions = physical_actions.load(),
      .pointer_moves = pointer_moves.load(),
      .injected_inputs = injected_inputs.load(),
      .pointer_buttons = pointer_buttons.load(),
      .raw_input_registered = raw_input_registered.load(),
      .last_left_press_injected = last_left_press_injected.load(),
      .window_events = window_events.load(),
      .tracked_pid = tracked_pid.load(),
      .setup_started = setup_started.load(),
  };
}

KeyRole classify_x11_keysym(std::uint32_t keysym) {
  if (contains(kShiftOrLockKeysyms, keysym)) return KeyRole::shift_or_lock;
  if (contains(kChordModifierKeysyms, keysym)) return KeyRole::chord_modifier;
  return KeyRole::ordinary;
}

KeyCode KeyCode::from_virtual_key(std::uint32_t vk) {
  const bool counted = vk >= kFirstCountedVk && vk <= kLastCountedVk && !contains(kIgnoredVks, vk);
  return {static_cast<std::uint8_t>(vk & 0xFFU), counted};
}

KeyCode KeyCode::from_x11(std::uint32_t keycode, std::uint32_t keysym) {
  const bool counted =
      keycode >= kFirstX11Keycode && keycode <= kLastX11Keycode && classify_x11_keysym(keysym) == KeyRole::ordinary;
  return {static_cast<std::uint8_t>(keycode & 0xFFU), counted};
}

std::uint16_t x11_button_press_flags(std::uint32_t button) {
  switch (button) {
    case 1:
      return mouse_flags::kLeftDown;
    case 2:
      return mouse_flags::kMiddleDown;
    case 3:
      return mouse_flags::kRightDown;
    case 4:
    case 5:
      return mouse_flags::kWheel;
    case 6:
    case 7:
      return mouse_flags::kHorizontalWheel;
    case 8:
      return mouse_flags::kX1Down;
    case 9:
      return mouse_flags::kX2Down;
    default:
      return 0;
  }
}

}  // namespace pemo::platform
