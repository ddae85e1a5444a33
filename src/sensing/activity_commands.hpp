// The bodies of the page commands that read or nudge the input sensor: get_activity_snapshot,
// record_activity_pulse and mark_self_clipboard_copy. The caller holds the companion controller's
// lock (and rejects on its poisoning) and passes in the controller fields these bodies use.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/clock.hpp"
#include "sensing/activity_sample.hpp"
#include "sensing/input_sensor.hpp"

namespace pemo::sensing {

// The companion controller's view that decides whether the sensor is consulted at all.
struct SensingGate {
  bool sensor_engaged = false;
  bool perched = false;  // the perch has a current target
};

inline constexpr std::uint32_t kMaxPendingPulses = 12;

// Every number 0, no copy, "peeking" when perched, else "idle".
[[nodiscard]] ActivitySample zero_activity_sample(bool perched);

// A poisoned sensor lock rejects with the poisoned-lock text.
[[nodiscard]] std::expected<ActivitySample, std::string> get_activity_snapshot(SensingGate gate, SensorCell& sensor,
                                                                               const core::Clock& clock);
// Adds `count` (1 when absent) to `pending_pulses`, saturating and then capped at 12, only while
// the sensor is engaged; answers as get_activity_snapshot.
[[nodiscard]] std::expected<ActivitySample, std::string> record_activity_pulse(SensingGate gate,
                                                                               std::uint32_t& pending_pulses,
                                                                               std::optional<std::uint32_t> count,
                                                                               SensorCell& sensor,
                                                                               const core::Clock& clock);
// Marks the next clipboard change as the program's own, only while the sensor is engaged.
void mark_self_clipboard_copy(bool sensor_engaged, SensorCell& sensor, const core::Clock& clock);

}  // namespace pemo::sensing
