// Turns raw key, mouse and window-event reports into the counters of platform::RawInputCounters.
// This is where a key's identity and the time of a single key's press end: they are consumed here, kept
// only in the decoder's private auto-repeat table, never returned and never logged.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>

#include "core/guarded.hpp"
#include "platform/desktop.hpp"
#include "platform/raw_input.hpp"
#include "sensing/input_sensor.hpp"

namespace pemo::sensing {

// Counts accepted key downs, button downs, motion and window changes into the sink's counters; the
// one sink of the program, handed to the desktop when its watchers start. A held key's auto-repeat
// counts once; a second down more than 1200 ms after the previous one counts even without a key
// up in between (a lost key up).
class RawInputDecoder final : public platform::RawInputSink {
 public:
  explicit RawInputDecoder(platform::RawInputCounters& counters) : RawInputSink(counters) {}

  void key(const platform::KeyReport& report) override;
  void mouse(const platform::MouseReport& report) override;
  void desktop_change(platform::DesktopChange kind, std::optional<std::uint32_t> window_pid) override;

  void poison_for_test() { down_ticks_.poison_for_test(); }

 private:
  // Per key slot, the tick of its last down; 0 means released.
  core::Guarded<std::array<std::uint32_t, 256>> down_ticks_;
};

void decode_mouse_report(platform::RawInputCounters& counters, const platform::MouseReport& report);

// `window_pid` is the owner of the change's window, none when the window is null (or when the
// caller skipped the look-up because `tracked_pid` is below 1).
void count_window_event(platform::RawInputCounters& counters, platform::DesktopChange kind,
                        std::optional<std::uint32_t> window_pid);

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
[[nodiscard]] PointerCounts read_pointer_counters(const platform::RawInputCounters& counters, PointerPollCell& fallback,
                                                  SampleFn take_sample) {
  if (counters.raw_input_registered.load()) return {counters.pointer_buttons.load(), counters.pointer_moves.load()};
  const PointerSample sample = take_sample();
  auto guard = fallback.lock();
  if (fallback.poisoned()) return {};
  return guard->poll(sample);
}

// The same with the desktop's pointer as the fallback's sample ((0, 0), no buttons, when the
// pointer cannot be read).
[[nodiscard]] PointerCounts read_pointer_counters(const platform::RawInputCounters& counters, PointerPollCell& fallback,
                                                  const platform::Desktop& desktop);

}  // namespace pemo::sensing
