// The character's eyes follow the pointer, and a pointer shaken back and forth in front of them
// makes it dizzy. One state record serves both because both are read from the same pointer pass.
#pragma once

#include <cstdint>
#include <optional>

#include "companion/dizziness.hpp"
#include "companion/loop_time.hpp"
#include "companion/pet_payloads.hpp"

namespace pemo::companion {

inline constexpr double kGazeReach = 280.0;      // logical px from the eyes
inline constexpr double kGazeMinChange = 0.035;  // per component, before a new gaze is worth sending
inline constexpr Nanos kGazeMinInterval = millis(40);

struct PetGazeState {
  bool shake_active = false;
  double anchor_x = 0.0;  // the extreme x of the current sweep
  ReversalTimes reversals;
  std::optional<Instant> last_emit_at;
  std::optional<Instant> last_sample_at;  // the shake tracker's last sample
  std::optional<Instant> dizzy_until;
  double last_gx = 0.0;
  double last_gy = 0.0;
  std::int8_t direction = 0;  // 1 right, -1 left, 0 none
};

struct GazeInputs {
  double pointer_x = 0.0;
  double pointer_y = 0.0;
  double pet_x = 0.0;
  double pet_y = 0.0;
  bool perched = false;
  bool pet_shown = false;
  bool magic_busy = false;  // the in-place optimizer is showing or working
  bool pressing = false;    // a press or a drag is under way
};

struct GazeAndDizzy {
  std::optional<companion::PetGaze> gaze;  // only when worth sending
  bool dizzy = false;
};

[[nodiscard]] GazeAndDizzy track_pet_gaze_and_dizzy(PetGazeState& s, Instant now, const GazeInputs& in);

}  // namespace pemo::companion
