#include "companion/pet_drag_motion.hpp"

#include <algorithm>

namespace pemo::companion {

namespace {

std::uint64_t drag_sample_age_ns(std::uint64_t then, std::uint64_t now) { return now > then ? now - then : 0; }

}  // namespace

std::optional<companion::PetDragMotion> track_pet_drag_motion(PetDragTracker& t, std::uint64_t now_ns, double x,
                                                              double y, bool rail_sliding) {
  if (!t.active) {
    t = PetDragTracker{true, rail_sliding, now_ns, x, y, now_ns, 0.0, 0.0};
    return companion::PetDragMotion{"started", 0.0, 0.0, rail_sliding};
  }
  const bool rail_changed = rail_sliding != t.last_rail_sliding;
  t.last_rail_sliding = rail_sliding;
  if (t.last_sampled_ns) {
    const double dt = static_cast<double>(drag_sample_age_ns(*t.last_sampled_ns, now_ns)) / 1e9;
    if (dt >= 0.004) {
      const double raw_x = std::clamp((x - t.last_x) / dt, -kMaxDragSpeed, kMaxDragSpeed);
      const double raw_y = std::clamp((y - t.last_y) / dt, -kMaxDragSpeed, kMaxDragSpeed);
      t.vx = 0.58 * t.vx + 0.42 * raw_x;
      t.vy = 0.58 * t.vy + 0.42 * raw_y;
      t.last_x = x;
      t.last_y = y;
      t.last_sampled_ns = now_ns;
    }
  }
  if (rail_changed) {
    t.last_emitted_ns = now_ns;
    return companion::PetDragMotion{rail_sliding ? "moving" : "started", t.vx, t.vy, rail_sliding};
  }
  if (t.last_emitted_ns && drag_sample_age_ns(*t.last_emitted_ns, now_ns) < 20'000'000) return std::nullopt;
  t.last_emitted_ns = now_ns;
  return companion::PetDragMotion{"moving", t.vx, t.vy, rail_sliding};
}

}  // namespace pemo::companion
