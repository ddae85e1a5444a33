// The small operations on the perch that commands, window events, the input sensor's handlers
// and the in-place optimizer call under the companion controller's lock.
#pragma once

#include <map>
#include <string>

#include "sensing/perch_state.hpp"

namespace pemo::perch {

// How long a press through the pet stays the pointer of later passes (exactly this long counts).
inline constexpr sensing::Nanos kPointerHoldLife = 1'480 * sensing::kMs;
// No perch passes this long after a free drop: the single-precision 1.2 s the drop is timed with.
inline constexpr sensing::Nanos kManualHold = 1'200'000'048;

// Leaves the current target (remembered for a quick re-adoption) and glides home.
void leave_perch(sensing::PerchState& s, sensing::Instant now);
// The target went missing: leave after 320 ms of misses while anchored, at once when not.
void check_perch_target_lost(sensing::PerchState& s, sensing::Instant now);
// Keeps the pet where it sits (or re-adopts a target left at most 1.2 s ago).
void settle_perch(sensing::PerchState& s, sensing::Instant now);
// The panel closes: a perch it held stays at least 3 s more, its anchor fresh, so the pet does not
// leave the box the moment the panel goes after a long time open. The panel's hold ends either way.
void release_panel_hold(sensing::PerchState& s, sensing::Instant now);
// Forgets what earlier passes saw; leaves the perch unless the panel or the optimizer holds it.
void invalidate_perch_target(sensing::PerchState& s, sensing::Instant now);
// A click that went through a transparent part of the pet window.
void track_pointer_over_perch(sensing::PerchState& s, sensing::Point at, sensing::Instant now);
// A free drop: the pet rests where the user put it, and no pass runs for 1.2 s.
void place_pet_by_user(sensing::PerchState& s, sensing::Point at, sensing::Instant now);
// Docking: the pet rests at `at`, nothing perched.
void reset_pet_position(sensing::PerchState& s, sensing::Point at);
// A drag begins.
void mark_pet_user_placed(sensing::PerchState& s);
// Turns a rim slide into a free drag; false (and nothing changed) when no rim slide is under way.
bool drop_perch_when_user_placed(sensing::PerchState& s);
// Keeps the perch while the in-place optimizer works, and a little after.
void hold_perch_for_magic(sensing::PerchState& s, bool active, sensing::Instant now);
// Takes the saved per-application rim ratios: blank keys and non-finite values are skipped.
void load_preferred_rim_ratios(sensing::PerchState& s, const std::map<std::string, double>& ratios);
// Whether a pointer hold has outlived its use.
[[nodiscard]] bool pointer_hold_expired(const sensing::PointerHold& hold, sensing::Instant now);
// The held press as this pass's pointer: dropped once expired or when `window` is another one
// than it is bound to; a fresh hold binds to `window`.
std::optional<sensing::Point> use_pointer_hold(sensing::PointerHold& hold, std::optional<std::uint32_t> window,
                                               sensing::Instant now);

}  // namespace pemo::perch
