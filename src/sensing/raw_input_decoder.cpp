#include "sensing/raw_input_decoder.hpp"

namespace pemo::sensing {

namespace {

constexpr std::uint32_t kRepeatWindowMs = 1200;

}  // namespace

void RawInputDecoder::key(const platform::KeyReport& report) {
  auto& counters = this->counters();
  counters.key_reports.fetch_add(1);
  if (!key_counted(report.key)) return;
  const bool down = report.transition == platform::KeyTransition::down;
  if (report.origin == platform::InputOrigin::injected) {
    if (down) counters.injected_inputs.fetch_add(1);
    return;
  }
  bool counts = false;
  {
    auto slots = down_ticks_.lock();
    if (down_ticks_.poisoned()) return;
    std::uint32_t& slot = (*slots)[key_slot(report.key)];
    if (!down) {
      slot = 0;
      return;
    }
    const std::uint32_t previous = slot;
    slot = report.tick_ms == 0 ? 1 : report.tick_ms;
    counts = previous == 0 || report.tick_ms - previous > kRepeatWindowMs;
  }
  if (counts) {
    counters.physical_keystrokes.fetch_add(1);
    counters.physical_actions.fetch_add(1);
  }
}

void RawInputDecoder::mouse(const platform::MouseReport& report) { decode_mouse_report(counters(), report); }

void RawInputDecoder::desktop_change(platform::DesktopChange kind, std::optional<std::uint32_t> window_pid) {
  count_window_event(counters(), kind, window_pid);
}

void decode_mouse_report(platform::RawInputCounters& counters, const platform::MouseReport& report) {
  counters.pointer_reports.fetch_add(1);
  const std::uint16_t f = report.button_flags;
  if ((f & platform::mouse_flags::kLeftDown) != 0) {
    if (report.origin == platform::InputOrigin::injected) {
      counters.last_left_press_injected.store(true);
      counters.injected_inputs.fetch_add(1);
      return;
    }
    counters.last_left_press_injected.store(false);
    counters.physical_actions.fetch_add(1);
  }
  if (report.origin == platform::InputOrigin::injected) return;
  if ((f & platform::mouse_flags::kCountedMask) != 0) counters.pointer_buttons.fetch_add(1);
  if (report.dx != 0 || report.dy != 0) counters.pointer_moves.fetch_add(1);
}

void count_window_event(platform::RawInputCounters& counters, platform::DesktopChange kind,
                        std::optional<std::uint32_t> window_pid) {
  switch (kind) {
    case platform::DesktopChange::foreground:
    case platform::DesktopChange::focus:
      counters.window_events.fetch_add(1);
      return;
    case platform::DesktopChange::location_change: {
      const std::int32_t tracked = counters.tracked_pid.load();
      if (tracked >= 1 && window_pid && *window_pid == static_cast<std::uint32_t>(tracked)) {
        counters.window_events.fetch_add(1);
      }
      return;
    }
    case platform::DesktopChange::other:
      return;
  }
}

PointerCounts PointerPoll::poll(const PointerSample& sample) {
  if (!initialised_) {
    initialised_ = true;
    last_ = sample;
    return counts_;
  }
  if (sample.x != last_.x || sample.y != last_.y) ++counts_.moves;
  if ((sample.left && !last_.left) || (sample.right && !last_.right)) ++counts_.buttons;
  last_ = sample;
  return counts_;
}

PointerPollCell& process_pointer_poll() {
  static PointerPollCell poll;
  return poll;
}

PointerCounts read_pointer_counters(const platform::RawInputCounters& counters, PointerPollCell& fallback,
                                    const platform::Desktop& desktop) {
  return read_pointer_counters(counters, fallback, [&] {
    const auto now = desktop.pointer().value_or(platform::PointerNow{});
    return PointerSample{now.x, now.y, now.left, now.right};
  });
}

}  // namespace pemo::sensing
