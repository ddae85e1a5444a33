// Payload records of the pet page's events whose forms the command interface fixes, each with its
// field list (keys in declared order).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/json_record.hpp"
#include "sensing/activity_sample.hpp"

namespace pemo::companion {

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

inline constexpr std::array<std::string_view, 3> kPatZoneNames = {"head", "cheek", "tail"};

inline std::span<const std::string_view> enum_names(std::type_identity<PatZone>) { return kPatZoneNames; }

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

const core::json::RecordFields<PetDragMotion>& describe(std::type_identity<PetDragMotion>);
const core::json::RecordFields<PetStroll>& describe(std::type_identity<PetStroll>);
// Every sample key at the top level, then "observedAtMs".
const core::json::RecordFields<ActivityTick>& describe(std::type_identity<ActivityTick>);
const core::json::RecordFields<PetGaze>& describe(std::type_identity<PetGaze>);
const core::json::RecordFields<CompanionSample>& describe(std::type_identity<CompanionSample>);
const core::json::RecordFields<CompanionSampleEvent>& describe(std::type_identity<CompanionSampleEvent>);
const core::json::RecordFields<PetTouchFeedback>& describe(std::type_identity<PetTouchFeedback>);
// Absent choices are written as null: the page tells "unchanged" from a choice by it.
const core::json::RecordFields<PersonaSwitchedEvent>& describe(std::type_identity<PersonaSwitchedEvent>);

}  // namespace pemo::companion
