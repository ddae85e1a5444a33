// The keystroke readings the companion loop takes from the raw-input counters (platform/raw_input).
// Consumers compare, subtract, or take and reset the counts.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/desktop.hpp"
#include "platform/raw_input.hpp"
#include "sensing/input_sensor.hpp"

namespace pemo::sensing {

// The keystroke reading of one key-poll pass; `modifier_held` is the platform's answer to whether
// Ctrl, Alt or a Windows/Super key is down right now.
[[nodiscard]] KeystrokeReading read_keystroke_counter(const platform::RawInputCounters& counters, bool modifier_held);
// The same from the desktop: once setup has started, the first reading starts the raw-input
// watcher, reporting to `raw_input`, if nothing has yet.
[[nodiscard]] KeystrokeReading read_keystroke_counter(platform::RawInputSink& raw_input, platform::Desktop& desktop);

// The key poll of one reader: the desktop is asked whether a modifier is held (a round trip to the
// display server) only when a key report arrived since it last asked, or raw input is not running.
class KeystrokePoll {
 public:
  [[nodiscard]] KeystrokeReading read(platform::RawInputSink& raw_input, platform::Desktop& desktop);

 private:
  std::optional<bool> modifier_held_;  // at the last question
  std::uint64_t key_reports_ = 0;      // the count when it was asked
};

}  // namespace pemo::sensing
