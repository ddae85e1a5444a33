// The decision of one perch pass: given what the probe saw, take a new target, follow the one the
// pet sits on, wait for a box that went missing, or leave.
#pragma once

#include <optional>

#include "sensing/perch_evaluation.hpp"
#include "sensing/perch_state.hpp"

namespace pemo::sensing {

// `typed`: the loop counted key strikes in this pass; `point`: a pointer position that belongs
// to this pass (a press through the pet window).
void update_perch_target(PerchState& s, PerchEvaluation e, Instant now, bool typed, std::optional<Point> point);

}  // namespace pemo::sensing
