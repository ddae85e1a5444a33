// The loop at rest: what a whole pass leaves for the ticks after it, and the tick that finds all
// of it unchanged and so does nothing. Nothing here takes a lock or asks the desktop, except
// what runs inside a whole pass.
#pragma once

#include <optional>

#include "companion/loop_pass.hpp"

namespace pemo::companion {

// The counters and the shell's changes, read before a pass reads anything.
[[nodiscard]] LoopRest rest_counts(CompanionLoopContext& ctx);

// At the end of a whole pass, the controller still held: the rest the pass leaves, if it leaves one.
[[nodiscard]] std::optional<LoopRest> rest_after_pass(const CompanionLoopState& state, const LoopPass& pass,
                                                      const CompanionController& c, CompanionLoopContext& ctx);

// A fast tick while at rest: the key poll's time and the eyes' timing move on, and that is all.
// False when a whole pass must run.
[[nodiscard]] bool run_idle_tick(CompanionLoopState& state, const LoopPass& pass, CompanionLoopContext& ctx);

}  // namespace pemo::companion
