#include "sensing/activity_commands.hpp"

#include <algorithm>
#include <limits>

namespace pemo::sensing {

ActivitySample zero_activity_sample(bool perched) {
  ActivitySample zero;
  zero.state = perched ? ActivityState::peeking : ActivityState::idle;
  return zero;
}

std::expected<ActivitySample, std::string> get_activity_snapshot(SensingGate gate, SensorCell& sensor,
                                                                 const core::Clock& clock) {
  if (!gate.sensor_engaged) return zero_activity_sample(gate.perched);
  const Instant now = clock.monotonic_ns();
  return sensor.with_or_reject([now](InputSensorState& s) { return s.snapshot_activity(now); });
}

std::expected<ActivitySample, std::string> record_activity_pulse(SensingGate gate, std::uint32_t& pending_pulses,
                                                                 std::optional<std::uint32_t> count, SensorCell& sensor,
                                                                 const core::Clock& clock) {
  if (gate.sensor_engaged) {
    const std::uint32_t add = count.value_or(1);
    const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - pending_pulses;
    const std::uint32_t sum = add > room ? std::numeric_limits<std::uint32_t>::max() : pending_pulses + add;
    pending_pulses = std::min(sum, kMaxPendingPulses);
  }
  return get_activity_snapshot(gate, sensor, clock);
}

void mark_self_clipboard_copy(bool sensor_engaged, SensorCell& sensor, const core::Clock& clock) {
  if (sensor_engaged) mark_self_clipboard_write(sensor, clock.monotonic_ns());
}

}  // namespace pemo::sensing
