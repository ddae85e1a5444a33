// The character's mood as the input sensor sees it, and the sample of typing speed, endurance and
// idle time that commands and the activity-tick event carry to the pages.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/json_read.hpp"
#include "core/json_write.hpp"

namespace pemo::sensing {

// The order is part of the contract: the state machine and the pages' text form rely on it.
enum class ActivityState : std::uint8_t {
  idle = 0,
  typing = 1,
  peeking = 2,
  dancing = 3,
  cooldown = 4,
  browsing = 5,
  fidget = 6,
  sleepy = 7,
};

inline constexpr std::array<std::string_view, 8> kActivityStateNames = {"idle",     "typing",   "peeking", "dancing",
                                                                        "cooldown", "browsing", "fidget",  "sleepy"};

[[nodiscard]] std::string_view activity_state_name(ActivityState state);
[[nodiscard]] core::json::Read<ActivityState> read_activity_state(const core::json::Value& v);

struct ActivitySample {
  float ewma_kpm = 0.0F;  // already rounded to one decimal
  ActivityState state = ActivityState::idle;
  float sustained_typing_secs = 0.0F;
  float idle_secs = 0.0F;
  bool clipboard_just_copied = false;

  bool operator==(const ActivitySample&) const = default;
};

// The five members in their fixed order, for this record and for records that extend it.
void write_activity_sample_members(core::json::Writer& w, const ActivitySample& s);
// {"ewmaKpm","state","sustainedTypingSecs","idleSecs","clipboardJustCopied"}; a non-finite rate is null.
void write_activity_sample(core::json::Writer& w, const ActivitySample& s);
[[nodiscard]] std::string activity_sample_json(const ActivitySample& s);
// The writer's null rate reads back as NaN, so every written sample reads back.
[[nodiscard]] core::json::Read<ActivitySample> read_activity_sample(const core::json::Value& v);

}  // namespace pemo::sensing
