// The loop at rest: what a whole pass leaves for the ticks after it, and the tick that finds all
// of it unchanged and so does nothing. Nothing here takes a lock or asks the desktop, except
// what runs inside a whole pass.
#pragma once

#include <cstdint>
#include <optional>

#include "companion/loop_pass.hpp"

namespace pemo::companion {

// The counters and the shell's changes, read before a pass reads anything.
[[nodiscard]] LoopRest rest_counts(CompanionLoopContext& ctx);

// At the end of a whole pass, the controller still held: the rest the pass leaves, if it leaves one.
[[nodiscard]] std::optional<LoopRest> rest_after_pass(const CompanionLoopState& state, const LoopPass& pass,
                                                      const CompanionController& c, CompanionLoopContext& ctx);

// How many of the loop's periods may pass before its next tick is needed: at rest, until the next
// whole pass falls due (the rest's end or the next slow pass), at most kRestPace periods, so that a
// report that ends the rest is still taken within 4 periods; otherwise the next period.
inline constexpr std::uint64_t kRestPace = 4;
[[nodiscard]] std::uint64_t periods_to_next_tick(const CompanionLoopState& state, Instant now);

// A fast tick while at rest: the key poll's time and the eyes' timing move on, and that is all.
// False when a whole pass must run.
[[nodiscard]] bool run_idle_tick(CompanionLoopState& state, const LoopPass& pass, CompanionLoopContext& ctx);

}  // namespace pemo::companion
