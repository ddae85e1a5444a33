// Raw input, as the desktop backends report it: the counters their watcher threads raise, the key,
// mouse and window-change reports they hand on, and RawInputSink, which receives those reports and
// turns them into counts (sensing's decoder). The counters are made by the composition root and
// outlive every thread that writes into them; they hold counts and flags only.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace pemo::platform {

// A plain copy of the counters at one moment.
struct RawInputTotals {
  std::uint32_t physical_keystrokes = 0;
  std::uint32_t physical_actions = 0;
  std::uint32_t pointer_moves = 0;
  std::uint32_t injected_inputs = 0;
  std::uint32_t pointer_buttons = 0;
  bool raw_input_registered = false;
  bool last_left_press_injected = false;
  std::uint64_t window_events = 0;
  std::int32_t tracked_pid = 0;
  bool setup_started = false;

  bool operator==(const RawInputTotals&) const = default;
};

struct RawInputCounters {
  std::atomic<std::uint32_t> physical_keystrokes{0};  // accepted physical key downs
  std::atomic<std::uint32_t> physical_actions{0};     // plus physical left-button downs; taken every tick
  std::atomic<std::uint32_t> pointer_moves{0};        // physical reports with motion
  std::atomic<std::uint32_t> injected_inputs{0};      // injected key downs and left-button downs; taken every tick
  std::atomic<std::uint32_t> pointer_buttons{0};      // physical button downs and wheel turns
  std::atomic<bool> raw_input_registered{false};
  std::atomic<bool> last_left_press_injected{false};
  std::atomic<std::uint64_t> window_events{0};
  // Set once the window-event watcher's selection is in place on the server: changes from then on
  // are counted.
  std::atomic<bool> window_events_selected{false};
  // Every pointer report of either origin, with or without motion: while it stands still and no
  // button is down, the pointer is where it was last read.
  std::atomic<std::uint64_t> pointer_reports{0};
  // Every key report of either origin, modifiers and ignored keys included: while it stands still,
  // no key went down or up, so no modifier changed state.
  std::atomic<std::uint64_t> key_reports{0};
  // The clipboard's changes of owner, counted by the desktop's clipboard watcher once it runs
  // (`clipboard_watched`); only differences mean something.
  std::atomic<std::uint64_t> clipboard_changes{0};
  std::atomic<bool> clipboard_watched{false};
  std::atomic<std::int32_t> tracked_pid{0};  // below 1: no process's window moves are counted
  std::atomic<bool> setup_started{false};

  [[nodiscard]] RawInputTotals totals() const;
};

// How an X11 key symbol takes part in typing. Shift and the lock keys never count; the chord
// modifiers (Ctrl, Alt, AltGr, Super/Hyper) never count and also mark a reading as taken with a
// modifier held.
enum class KeyRole : std::uint8_t { ordinary, shift_or_lock, chord_modifier };

[[nodiscard]] KeyRole classify_x11_keysym(std::uint32_t keysym);

// Which physical keys count as typing, sealed with the key's identity. A backend builds a KeyCode
// from the report it received, but only a RawInputSink can look inside it: no other code can turn
// it back into a code or a character.
class KeyCode {
 public:
  // A Windows virtual-key code: codes below 8 or above 254, Shift, Ctrl, Alt, Caps Lock and the
  // Windows keys (generic and left/right forms) are not typing.
  [[nodiscard]] static KeyCode from_virtual_key(std::uint32_t vk);
  // An X keycode (8..255) and the symbol the keymap gives it: only ordinary keys are typing.
  [[nodiscard]] static KeyCode from_x11(std::uint32_t keycode, std::uint32_t keysym);

 private:
  friend class RawInputSink;
  KeyCode(std::uint8_t slot, bool counted) : slot_(slot), counted_(counted) {}
  std::uint8_t slot_;
  bool counted_;
};

enum class InputOrigin : std::uint8_t { physical, injected };
enum class KeyTransition : std::uint8_t { down, up };

struct KeyReport {
  KeyCode key;
  KeyTransition transition = KeyTransition::down;
  InputOrigin origin = InputOrigin::physical;
  std::uint32_t tick_ms = 0;  // the platform's wrapping 32-bit millisecond tick of the report
};

// Raw mouse button flags, in the layout the counting rules are written for.
namespace mouse_flags {
inline constexpr std::uint16_t kLeftDown = 0x0001;
inline constexpr std::uint16_t kLeftUp = 0x0002;
inline constexpr std::uint16_t kRightDown = 0x0004;
inline constexpr std::uint16_t kRightUp = 0x0008;
inline constexpr std::uint16_t kMiddleDown = 0x0010;
inline constexpr std::uint16_t kMiddleUp = 0x0020;
inline constexpr std::uint16_t kX1Down = 0x0040;
inline constexpr std::uint16_t kX2Down = 0x0100;
inline constexpr std::uint16_t kWheel = 0x0400;
inline constexpr std::uint16_t kHorizontalWheel = 0x0800;
// Left, right and middle down and both wheels count as browsing activity.
inline constexpr std::uint16_t kCountedMask = 0x0C15;
}  // namespace mouse_flags

struct MouseReport {
  std::uint16_t button_flags = 0;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  InputOrigin origin = InputOrigin::physical;
};

// The flags of an X11 button press (1 left, 2 middle, 3 right, 4/5 wheel, 6/7 horizontal wheel,
// 8/9 back and forward); 0 for any other button.
[[nodiscard]] std::uint16_t x11_button_press_flags(std::uint32_t button);

// A change among other applications' windows (not the program's own: those are a host's
// WindowEventKind).
enum class DesktopChange : std::uint8_t { foreground, focus, location_change, other };

// Where a backend's watcher threads hand their reports. The counters are the sink's; a backend
// also sets there the flags of its own state (raw input registered, window events selected) and
// reads which process's windows are tracked.
class RawInputSink {
 public:
  explicit RawInputSink(RawInputCounters& counters) : counters_(counters) {}
  virtual ~RawInputSink() = default;
  RawInputSink(const RawInputSink&) = delete;
  RawInputSink& operator=(const RawInputSink&) = delete;

  [[nodiscard]] RawInputCounters& counters() const { return counters_; }

  virtual void key(const KeyReport& report) = 0;
  virtual void mouse(const MouseReport& report) = 0;
  // `window_pid` is the owner of the change's window, none when the window is null (or when the
  // caller skipped the look-up because `tracked_pid` is below 1).
  virtual void desktop_change(DesktopChange kind, std::optional<std::uint32_t> window_pid) = 0;

 protected:
  [[nodiscard]] static std::uint8_t key_slot(KeyCode key) { return key.slot_; }
  [[nodiscard]] static bool key_counted(KeyCode key) { return key.counted_; }

 private:
  RawInputCounters& counters_;
};

}  // namespace pemo::platform
