#include "sensing/raw_input_counters.hpp"

namespace pemo::sensing {

KeystrokeReading read_keystroke_counter(const platform::RawInputCounters& counters, bool modifier_held) {
  return {counters.physical_keystrokes.load(), modifier_held ? ModifierReading::held : ModifierReading::up};
}

KeystrokeReading read_keystroke_counter(platform::RawInputSink& raw_input, platform::Desktop& desktop) {
  const auto& counters = raw_input.counters();
  if (counters.setup_started.load()) desktop.start_raw_input(raw_input);
  return read_keystroke_counter(counters, desktop.modifier_held());
}

KeystrokeReading KeystrokePoll::read(platform::RawInputSink& raw_input, platform::Desktop& desktop) {
  const auto& counters = raw_input.counters();
  // Counted before asking, so a report that arrives meanwhile brings the next question.
  const std::uint64_t reports = counters.key_reports.load();
  if (modifier_held_ && counters.raw_input_registered.load() && reports == key_reports_) {
    return read_keystroke_counter(counters, *modifier_held_);
  }
  const KeystrokeReading reading = read_keystroke_counter(raw_input, desktop);
  modifier_held_ = reading.modifier == ModifierReading::held;
  key_reports_ = reports;
  return reading;
}

}  // namespace pemo::sensing
