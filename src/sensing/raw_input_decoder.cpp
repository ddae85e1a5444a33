#include "sensing/raw_input_decoder.hpp"

namespace pemo::sensing {

namespace {

constexpr std::uint32_t kRepeatWindowMs = 1200;

}  // namespace

void KeyDecoder::decode(const KeyReport& report) {
  counters_.key_reports.fetch_add(1);
  if (!report.key.counted_) return;
  const bool down = report.transition == KeyTransition::down;
  if (report.origin == InputOrigin::injected) {
    if (down) counters_.injected_inputs.fetch_add(1);
    return;
  }
  bool counts = false;
  {
    auto slots = down_ticks_.lock();
    if (down_ticks_.poisoned()) return;
    std::uint32_t& slot = (*slots)[report.key.slot_];
    if (!down) {
      slot = 0;
      return;
    }
    const std::uint32_t previous = slot;
    slot = report.tick_ms == 0 ? 1 : report.tick_ms;
    counts = previous == 0 || report.tick_ms - previous > kRepeatWindowMs;
  }
  if (counts) {
    counters_.physical_keystrokes.fetch_add(1);
    counters_.physical_actions.fetch_add(1);
  }
}

void decode_mouse_report(RawInputCounters& counters, const MouseReport& report) {
  counters.pointer_reports.fetch_add(1);
  const std::uint16_t f = report.button_flags;
  if ((f & mouse_flags::kLeftDown) != 0) {
    if (report.origin == InputOrigin::injected) {
      counters.last_left_press_injected.store(true);
      counters.injected_inputs.fetch_add(1);
      return;
    }
    counters.last_left_press_injected.store(false);
    counters.physical_actions.fetch_add(1);
  }
  if (report.origin == InputOrigin::injected) return;
  if ((f & mouse_flags::kCountedMask) != 0) counters.pointer_buttons.fetch_add(1);
  if (report.dx != 0 || report.dy != 0) counters.pointer_moves.fetch_add(1);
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

void count_window_event(RawInputCounters& counters, WindowEventKind kind, std::optional<std::uint32_t> window_pid) {
  switch (kind) {
    case WindowEventKind::foreground:
    case WindowEventKind::focus:
      counters.window_events.fetch_add(1);
      return;
    case WindowEventKind::location_change: {
      const std::int32_t tracked = counters.tracked_pid.load();
      if (tracked >= 1 && window_pid && *window_pid == static_cast<std::uint32_t>(tracked)) {
        counters.window_events.fetch_add(1);
      }
      return;
    }
    case WindowEventKind::other:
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

PointerCounts read_pointer_counters(const RawInputCounters& counters, PointerPollCell& fallback,
                                    const platform::Desktop& desktop) {
  return read_pointer_counters(counters, fallback, [&] {
    const auto now = desktop.pointer().value_or(platform::PointerNow{});
    return PointerSample{now.x, now.y, now.left, now.right};
  });
}

}  // namespace pemo::sensing
