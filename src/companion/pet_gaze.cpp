#include "companion/pet_gaze.hpp"

#include <algorithm>
#include <cmath>

#include "sensing/perch_state.hpp"

namespace pemo::companion {

namespace {

struct EyePoint {
  double x, y;
};

// The eyes sit on the character's centre line; perched, it sits lower in its window, and so do they.
EyePoint eye_point(const GazeInputs& in) {
  return {in.pet_x + sensing::kPetCentreOffset, in.pet_y + (in.perched ? 138.0 : 96.0)};
}

companion::PetGaze aim(const GazeInputs& in, double ox, double oy, double distance) {
  // A distance that is not a number (a pointer reading gone wrong) is treated as out of reach:
  // the eyes stay centred rather than sending NaN to the page.
  const bool in_reach = std::isfinite(distance) && distance <= kGazeReach;
  if (!in.pet_shown || in.pressing || !in_reach) return {0.0, 0.0};
  return {std::clamp(ox / 165.0, -1.0, 1.0), std::clamp(oy / 140.0, -1.0, 1.0)};
}

bool should_emit(const PetGazeState& s, Instant now, const companion::PetGaze& g) {
  const bool recentred = g.gx == 0.0 && g.gy == 0.0 && (std::abs(s.last_gx) > 0.01 || std::abs(s.last_gy) > 0.01);
  const bool moved = std::abs(g.gx - s.last_gx) >= kGazeMinChange || std::abs(g.gy - s.last_gy) >= kGazeMinChange;
  if (!s.last_emit_at) return moved || recentred;
  return recentred || (moved && elapsed_since(now, *s.last_emit_at) >= kGazeMinInterval);
}

}  // namespace

GazeAndDizzy track_pet_gaze_and_dizzy(PetGazeState& s, Instant now, const GazeInputs& in) {
  const EyePoint eye = eye_point(in);
  const double ox = in.pointer_x - eye.x;
  const double oy = in.pointer_y - eye.y;
  const double distance = std::hypot(ox, oy);

  GazeAndDizzy out;
  const companion::PetGaze g = aim(in, ox, oy, distance);
  if (should_emit(s, now, g)) {
    s.last_gx = g.gx;
    s.last_gy = g.gy;
    s.last_emit_at = now;
    out.gaze = g;
  }

  const bool trackable =
      !in.pressing && in.pet_shown && !in.magic_busy && std::isfinite(distance) && distance <= kShakeReach;
  if (!trackable) {
    stop_shake_tracking(s);
    return out;
  }
  out.dizzy = track_shake_sample(s, now, in.pointer_x);
  return out;
}

}  // namespace pemo::companion
