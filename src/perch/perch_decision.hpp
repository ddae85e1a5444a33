// The decision of one perch pass: given what the probe saw, take a new target, follow the one the
// pet sits on, wait for a box that went missing, or leave.
#pragma once

#include <optional>

#include "perch/perch_evaluation.hpp"
#include "sensing/perch_state.hpp"

namespace pemo::perch {

// `typed`: the loop counted key strikes in this pass; `point`: a pointer position that belongs
// to this pass (a press through the pet window).
void update_perch_target(sensing::PerchState& s, PerchEvaluation e, sensing::Instant now, bool typed,
                         std::optional<sensing::Point> point);

}  // namespace pemo::perch
