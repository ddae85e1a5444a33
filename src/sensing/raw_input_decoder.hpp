// Turns raw key, mouse and window-event reports into the counters of RawInputCounters. This is
// where a key's identity and the time of a single key's press end: they are consumed here, kept
// only in the decoder's private auto-repeat table, never returned and never logged.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>

#include "core/guarded.hpp"
#include "platform/desktop.hpp"
#include "sensing/input_sensor.hpp"
#include "sensing/key_filter.hpp"
#include "sensing/raw_input_counters.hpp"

namespace pemo::sensing {

enum class InputOrigin : std::uint8_t { physical, injected };
enum class KeyTransition : std::uint8_t { down, up };

struct KeyReport {
  KeyCode key;
  KeyTransition transition = KeyTransition::down;
  InputOrigin origin = InputOrigin::physical;
  std::uint32_t tick_ms = 0;  // the platform's wrapping 32-bit millisecond tick of the report
};

// Counts accepted key downs. A held key's auto-repeat counts once; a second down more than
// 1200 ms after the previous one counts even without a key up in between (a lost key up).
class KeyDecoder {
 public:
  explicit KeyDecoder(RawInputCounters& counters) : counters_(counters) {}
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  void decode(const KeyReport& report);

  void poison_for_test() { down_ticks_.poison_for_test(); }

 private:
  RawInputCounters& counters_;
  // Per key slot, the tick of its last down; 0 means released.
  core::Guarded<std::array<std::uint32_t, 256>> down_ticks_;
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

void decode_mouse_report(RawInputCounters& counters, const MouseReport& report);

// The flags of an X11 button press (1 left, 2 middle, 3 right, 4/5 wheel, 6/7 horizontal wheel,
// 8/9 back and forward); 0 for any other button.
[[nodiscard]] std::uint16_t x11_button_press_flags(std::uint32_t button);

enum class WindowEventKind : std::uint8_t { foreground, focus, location_change, other };

// `window_pid` is the owner of the event's window, none when the window is null (or when the
// caller skipped the look-up because `tracked_pid` is below 1).
void count_window_event(RawInputCounters& counters, WindowEventKind kind, std::optional<std::uint32_t> window_pid);

// The pointer polling fallback used while raw input is not registered: it sees only the edges
// that fall between two polls.
struct PointerSample {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool left = false;
  bool right = false;
};

class PointerPoll {
 public:
  PointerCounts poll(const PointerSample& sample);

 private:
  bool initialised_ = false;
  PointerSample last_;
  PointerCounts counts_;
};

using PointerPollCell = core::Guarded<PointerPoll>;

// The one polling fallback of this process, beside its raw-input counters.
[[nodiscard]] PointerPollCell& process_pointer_poll();

// The raw counters while raw input is registered, else one poll of the fallback with the sample
// `take_sample()` gives (it is called only then). A poisoned fallback answers 0 and 0, which
// consumers treat as a jump and re-base on.
template <std::invocable SampleFn>
[[nodiscard]] PointerCounts read_pointer_counters(const RawInputCounters& counters, PointerPollCell& fallback,
                                                  SampleFn take_sample) {
  if (counters.raw_input_registered.load()) return {counters.pointer_buttons.load(), counters.pointer_moves.load()};
  const PointerSample sample = take_sample();
  auto guard = fallback.lock();
  if (fallback.poisoned()) return {};
  return guard->poll(sample);
}

// The same with the desktop's pointer as the fallback's sample ((0, 0), no buttons, when the
// pointer cannot be read).
[[nodiscard]] PointerCounts read_pointer_counters(const RawInputCounters& counters, PointerPollCell& fallback,
                                                  const platform::Desktop& desktop);

}  // namespace pemo::sensing
