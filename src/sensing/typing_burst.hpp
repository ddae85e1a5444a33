// Injected presses in bursts (a tool typing or clicking for the user) hold the perch still and tell
// the focus probe to leave the pointer out of its search.
#pragma once

#include <atomic>
#include <cstdint>

#include "sensing/perch_state.hpp"

namespace pemo::sensing {

// Set while a burst of injected presses runs; read by the focus probe on its own thread.
extern std::atomic<bool> injected_burst_active;

// Counts `injected` presses into a window fixed at its first press (1.2 s); four or more open a
// burst that runs 2.2 s. Answers whether a burst runs now.
bool detect_typing_burst(PerchState& s, std::uint32_t injected, Instant now);

}  // namespace pemo::sensing
