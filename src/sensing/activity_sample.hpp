// The character's mood as the input sensor sees it, and the sample of typing speed, endurance and
// idle time that commands and the activity-tick event carry to the pages.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/json_record.hpp"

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

inline std::span<const std::string_view> enum_names(std::type_identity<ActivityState>) { return kActivityStateNames; }

struct ActivitySample {
  float ewma_kpm = 0.0F;  // already rounded to one decimal
  ActivityState state = ActivityState::idle;
  float sustained_typing_secs = 0.0F;
  float idle_secs = 0.0F;
  bool clipboard_just_copied = false;

  bool operator==(const ActivitySample&) const = default;
};

// {"ewmaKpm","state","sustainedTypingSecs","idleSecs","clipboardJustCopied"}; a non-finite rate is
// written as null and read back as NaN, so every written sample reads back.
const core::json::RecordFields<ActivitySample>& describe(std::type_identity<ActivitySample>);

}  // namespace pemo::sensing
