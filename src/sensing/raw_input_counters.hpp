// The process-wide counters the raw-input and window-event threads raise and the companion loop
// polls. They hold counts and flags only; consumers compare, subtract, or take and reset them.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/desktop.hpp"
#include "sensing/input_sensor.hpp"

namespace pemo::sensing {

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

// The one set of counters of this process, which the platform's raw-input and window-event
// threads raise.
[[nodiscard]] RawInputCounters& process_raw_input_counters();

// The keystroke reading of one key-poll pass; `modifier_held` is the platform's answer to whether
// Ctrl, Alt or a Windows/Super key is down right now.
[[nodiscard]] KeystrokeReading read_keystroke_counter(const RawInputCounters& counters, bool modifier_held);
// The same from the desktop: once setup has started, the first reading starts the raw-input
// watcher if nothing has yet.
[[nodiscard]] KeystrokeReading read_keystroke_counter(const RawInputCounters& counters, platform::Desktop& desktop);

// The key poll of one reader: the desktop is asked whether a modifier is held (a round trip to the
// display server) only when a key report arrived since it last asked, or raw input is not running.
class KeystrokePoll {
 public:
  [[nodiscard]] KeystrokeReading read(const RawInputCounters& counters, platform::Desktop& desktop);

 private:
  std::optional<bool> modifier_held_;  // at the last question
  std::uint64_t key_reports_ = 0;      // the count when it was asked
};

}  // namespace pemo::sensing
