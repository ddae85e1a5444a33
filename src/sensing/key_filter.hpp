// Which physical keys count as typing, and the sealed KeyCode that carries a key's identity into
// the decoder. A KeyCode can be built by a platform backend from the report it received, but only
// KeyDecoder can look inside it: no other code can turn it back into a code or a character.
#pragma once

#include <cstdint>

namespace pemo::sensing {

// How an X11 key symbol takes part in typing. Shift and the lock keys never count; the chord
// modifiers (Ctrl, Alt, AltGr, Super/Hyper) never count and also mark a reading as taken with a
// modifier held.
enum class KeyRole : std::uint8_t { ordinary, shift_or_lock, chord_modifier };

[[nodiscard]] KeyRole classify_x11_keysym(std::uint32_t keysym);

class KeyCode {
 public:
  // A Windows virtual-key code: codes below 8 or above 254, Shift, Ctrl, Alt, Caps Lock and the
  // Windows keys (generic and left/right forms) are not typing.
  [[nodiscard]] static KeyCode from_virtual_key(std::uint32_t vk);
  // An X keycode (8..255) and the symbol the keymap gives it: only ordinary keys are typing.
  [[nodiscard]] static KeyCode from_x11(std::uint32_t keycode, std::uint32_t keysym);

 private:
  friend class KeyDecoder;
  KeyCode(std::uint8_t slot, bool counted) : slot_(slot), counted_(counted) {}
  std::uint8_t slot_;
  bool counted_;
};

}  // namespace pemo::sensing
