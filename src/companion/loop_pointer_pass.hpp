// The pointer half of a companion loop pass: the raw-input action counters, the hit test that
// keeps the pet window click-through over its transparent parts only, the gestures on the
// character, clicks that go through the window onto the application below, the eyes, a drag
// whose drop was never seen, the re-probe schedule, and whether the overlay busy check runs.
#pragma once

#include <array>

#include "companion/loop_pass.hpp"

namespace pemo::companion {

inline constexpr double kThroughClickSlack = 36.0;          // px a click through the window may wander
inline constexpr Nanos kThroughClickLimit = millis(1'200);  // and how long it may last
inline constexpr std::array<Nanos, 5> kReprobeDelays = {millis(45), millis(165), millis(380), millis(760),
                                                        millis(1'280)};
inline constexpr Nanos kPressKeep = millis(1'800);

// The pointer at (dx, dy) from the pet window's top-left is over a solid part of it: outside the
// window, or on the character (or its bubble while shown).
[[nodiscard]] bool pet_point_solid(double dx, double dy, bool perched, bool bubble_shown);

// The eyes follow `in` as of `now`; a gaze worth sending and a dizzy spell go to the page.
void follow_with_eyes(CompanionLoopState& state, Instant now, const GazeInputs& in, CompanionLoopContext& ctx);

void run_pointer_half(CompanionLoopState& state, LoopPass& pass, CompanionLoopContext& ctx);

}  // namespace pemo::companion
