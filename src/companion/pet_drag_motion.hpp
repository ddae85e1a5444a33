// The pet page's drag feedback: while the user drags the pet, the window's velocity (smoothed,
// clamped) goes out at most every 20 ms, and at once when the rim slide starts or ends.
#pragma once

#include <cstdint>
#include <optional>

#include "companion/pet_payloads.hpp"

namespace pemo::companion {

inline constexpr double kMaxDragSpeed = 2600.0;  // logical px/s

struct PetDragTracker {
  bool active = false;
  bool last_rail_sliding = false;
  std::optional<std::uint64_t> last_emitted_ns;
  double last_x = 0.0;
  double last_y = 0.0;
  std::optional<std::uint64_t> last_sampled_ns;
  double vx = 0.0;
  double vy = 0.0;
};

// The motion sample to send for this pass of a drag, or none (at most one per 20 ms).
[[nodiscard]] std::optional<companion::PetDragMotion> track_pet_drag_motion(PetDragTracker& t, std::uint64_t now_ns,
                                                                            double x, double y, bool rail_sliding);

}  // namespace pemo::companion
