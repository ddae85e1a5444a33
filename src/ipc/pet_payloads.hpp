// Payload records of the pet page's events whose forms the command interface fixes, each with its
// compact writer (keys in declared order).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sensing/activity_sample.hpp"

namespace pemo::ipc {

struct PetDragMotion {
  std::string phase;  // "started", "moving" or "landed"
  double vx = 0.0;
  double vy = 0.0;
  bool rail_sliding = false;
};

struct PetStroll {
  std::string phase;  // "walking", "stopped" or "edge_peek"
  std::int8_t dir = 1;
};

// An activity sample with the wall-clock time it was observed at.
struct ActivityTick {
  sensing::ActivitySample sample;
  std::uint64_t observed_at_ms = 0;
};

struct PetGaze {
  double gx = 0.0;
  double gy = 0.0;
};

struct CompanionSample {
  std::uint64_t seq = 0;
  std::uint32_t count = 0;
  std::uint64_t elapsed_ms = 0;
  std::uint64_t idle_ms = 0;
  bool perched = false;
  bool target_changed = false;
  bool enabled = false;
};

struct CompanionSampleEvent {
  CompanionSample sample;
  std::uint64_t observed_at_ms = 0;
};

enum class PatZone : std::uint8_t { head, cheek, tail };

struct PetTouchFeedback {
  PatZone zone = PatZone::head;
  std::uint8_t combo_count = 0;
  bool combo_triggered = false;
};

struct PersonaSwitchedEvent {
  std::optional<std::string> preset_id;
  std::optional<std::string> tempo_mode;
  std::optional<bool> muted_1h;
  std::string bubble_text;
};

[[nodiscard]] std::string serialize_pet_drag_motion(const PetDragMotion& v);
[[nodiscard]] std::string serialize_pet_stroll(const PetStroll& v);
[[nodiscard]] std::string serialize_pet_gaze(const PetGaze& v);
[[nodiscard]] std::string serialize_activity_tick(const ActivityTick& v);
[[nodiscard]] std::string serialize_companion_sample(const CompanionSample& v);
[[nodiscard]] std::string serialize_companion_sample_event(const CompanionSampleEvent& v);
[[nodiscard]] std::string_view pat_zone_name(PatZone zone);
[[nodiscard]] std::string serialize_pet_touch_feedback(const PetTouchFeedback& v);
[[nodiscard]] std::string serialize_persona_switched_event(const PersonaSwitchedEvent& v);

}  // namespace pemo::ipc
