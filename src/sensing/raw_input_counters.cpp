#include "sensing/raw_input_counters.hpp"

namespace pemo::sensing {

RawInputCounters& process_raw_input_counters() {
  static RawInputCounters counters;
  return counters;
}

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

KeystrokeReading read_keystroke_counter(const RawInputCounters& counters, bool modifier_held) {
  return {counters.physical_keystrokes.load(), modifier_held ? ModifierReading::held : ModifierReading::up};
}

KeystrokeReading read_keystroke_counter(const RawInputCounters& counters, platform::Desktop& desktop) {
  if (counters.setup_started.load()) desktop.start_raw_input();
  return read_keystroke_counter(counters, desktop.modifier_held());
}

KeystrokeReading KeystrokePoll::read(const RawInputCounters& counters, platform::Desktop& desktop) {
  // Counted before asking, so a report that arrives meanwhile brings the next question.
  const std::uint64_t reports = counters.key_reports.load();
  if (modifier_held_ && counters.raw_input_registered.load() && reports == key_reports_) {
    return read_keystroke_counter(counters, *modifier_held_);
  }
  const KeystrokeReading reading = read_keystroke_counter(counters, desktop);
  modifier_held_ = reading.modifier == ModifierReading::held;
  key_reports_ = reports;
  return reading;
}

}  // namespace pemo::sensing
