// The companion's reactions to what the user does with the pet and the panel: a drag starts and
// ends, the panel or the pet takes the focus. Each runs with the controller's lock held and hands
// the pet page its part through the pending pet frame (an interrupt, an activity tick, a drop).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "companion/companion_controller.hpp"
#include "core/clock.hpp"
#include "perch/perch_status.hpp"

namespace pemo::companion {

inline constexpr std::uint64_t kAwakeAfterWakeMs = 26'000;

// The sensor's sample for the pet page (an empty one, peeking while perched, when the sensing flag
// is down), stamped with the wall-clock time, in the pending frame.
void queue_activity_tick(CompanionController& c, const core::Clock& clock);

// The user picked the pet up: the perch lets go of its target and its move.
void mark_pet_user_placed(CompanionController& c);
// The user put it down at `landed` (the pet window's top-left), or the drag ended without a place:
// the drag flag drops, stale probes are discarded, a landed pet rests there with the perch held
// off for a moment, a drop without a drag under way wakes the companion, and the pet page hears of
// the drop.
void apply_user_pet_drag(CompanionController& c, std::optional<sensing::Point> landed, const core::Clock& clock);
// The reset every wake-up shares: stale probes discarded, sensing disarmed, the sensor and the
// sample counts restarted as of `now`, the perch target dropped.
void reset_companion_sensing(CompanionController& c, sensing::Instant now, const core::Clock& clock);
// The user's companion switch. A change starts the sensing over; switching off also tells the pet
// page (an interrupt "disabled" and a last sample that says it is off). The same value does nothing.
void set_companion_active(CompanionController& c, bool on, const core::Clock& clock);
// A fresh start: stale probes discarded, the sensor restarted as of now, awake for 26 s.
void wake_companion(CompanionController& c, InterruptReason reason, const core::Clock& clock);
void wake_companion_on_focus(CompanionController& c, const core::Clock& clock);
// The pet took the focus: the sensor peeks while perched and sensing, and the page gets a tick.
void sync_pet_focus_state(CompanionController& c, const core::Clock& clock);
// The panel shows or takes the focus: the perch is held, and the companion wakes (when on and
// sensing) or at least discards the probes under way.
void hold_for_panel(CompanionController& c, const core::Clock& clock);
// Bumps the probe epoch: every perch probe under way discards its result.
void advance_probe_epoch(CompanionController& c);
// The sensor peeks while the pet is perched and sensing is on.
void sync_sensor_peeking(CompanionController& c, const core::Clock& clock);

// The preferences' perch settings reach the perch at start-up: the switch, a fresh start for the
// perch, and the saved places along each application's rim.
void take_perch_preferences(CompanionController& c, bool auto_perch, const std::map<std::string, double>& rim_ratios,
                            const core::Clock& clock);
// A saved record's perch settings: every settings change saves the whole record, so with
// auto-perch on the perch keeps its anchor and keep deadline; switched off, the holds go first and
// then the perch. The saved places along each application's rim are taken either way.
void take_saved_perch_preferences(CompanionController& c, bool auto_perch,
                                  const std::map<std::string, double>& rim_ratios, const core::Clock& clock);
// The settings page turns auto-perch on or off; answers the status the page then shows.
perch::PerchStatus switch_auto_perch(CompanionController& c, bool enabled, const core::Clock& clock);

}  // namespace pemo::companion
