// The sensing half of a companion loop pass: the input counters, arming and resets of the sensing,
// key strikes with their typing cue, the optimizer's hint withdrawn on typing, the foreground and
// perch probes, the process whose window moves are counted, and a second busy check after slow
// probes. Then the end of the pass, under the controller's lock: the perch's result written back,
// the slow-pass tail and the motion.
#pragma once

#include "companion/loop_pass.hpp"

namespace pemo::companion {

inline constexpr std::uint64_t kIdleTypingStartMs = 1'201;  // typing after more than 1.2 s of quiet
inline constexpr Nanos kTypingQuiet = millis(380);
inline constexpr Nanos kFollowInterval = millis(32);
inline constexpr Nanos kManualHoldTypingGrace = millis(260);
inline constexpr Nanos kSlowProbes = millis(44);  // probes slower than this ask about the overlay again
inline constexpr std::uint32_t kMaxSampleStrikes = 12;

void run_sensing_half(CompanionLoopState& state, LoopPass& pass, CompanionLoopContext& ctx);

// Steps from the perch write-back to the motion, with the controller locked throughout.
void finish_pass(CompanionLoopState& state, LoopPass& pass, CompanionLoopContext& ctx);

// Pieces of finish_pass, each with the controller locked by the caller.
void write_back_perch(const LoopPass& pass, CompanionController& c, CompanionLoopContext& ctx);
void run_slow_tail(CompanionLoopState& state, LoopPass& pass, CompanionController& c, CompanionLoopContext& ctx);
// Answers the move to queue as a follow once the lock is released.
[[nodiscard]] std::optional<sensing::Point> run_motion(CompanionLoopState& state, const LoopPass& pass,
                                                       CompanionController& c, CompanionLoopContext& ctx);

// A stall inside the pass: more than 3 s since the tick on the monotonic clock, or the wall clock
// more than 3 s past the tick's.
[[nodiscard]] bool stalled_since_tick(const LoopPass& pass, const core::Clock& clock);

}  // namespace pemo::companion
