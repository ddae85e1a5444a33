// The two perch passes of the companion loop: the acquire pass looks for a box to sit on, the
// follow pass keeps a perched pet on its box as it moves or grows. Each runs on the loop's copy
// of the perch, inside a probe scope, and probes at most once.
#pragma once

#include <optional>

#include "perch/perch_evaluation.hpp"
#include "sensing/foreground_app.hpp"
#include "sensing/perch_state.hpp"

namespace pemo::perch {

struct AcquireTrigger {
  bool typed = false;           // key strikes were counted in this pass
  bool slow_pass = false;       // the loop's slow pass (every 224 ms)
  bool odd_slow_pass = false;   // every other slow pass
  bool target_changed = false;  // the foreground window's identity changed
};

// `snapshot` is null without a usable foreground window.
void acquire_perch_target(PerchProbe env, sensing::PerchState& s, const sensing::ForegroundAppSnapshot* snapshot,
                          sensing::Instant now, AcquireTrigger trigger);
void refresh_perch_target(PerchProbe env, sensing::PerchState& s, const sensing::ForegroundAppSnapshot* snapshot,
                          sensing::Instant now, bool typed, bool window_moved);

}  // namespace pemo::perch
