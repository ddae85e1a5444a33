// Injected presses in bursts (a tool typing or clicking for the user) hold the perch still; the
// companion loop tells the focus probe (`FocusProbe::note_injected_burst`) to leave the pointer out
// of its search meanwhile.
#pragma once

#include <cstdint>

#include "sensing/perch_state.hpp"

namespace pemo::perch {

// Counts `injected` presses into a window fixed at its first press (1.2 s); four or more open a
// burst that runs 2.2 s. Answers whether a burst runs now.
bool detect_typing_burst(sensing::PerchState& s, std::uint32_t injected, sensing::Instant now);

}  // namespace pemo::perch
