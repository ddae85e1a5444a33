// One key strike as the character's paws see it: which hand, a sequence number, the typing speed
// and the mood. It carries no trace of which key was struck.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/json_record.hpp"
#include "sensing/activity_sample.hpp"

namespace pemo::sensing {

enum class Hand : std::uint8_t { left = 0, right = 1 };

inline constexpr std::array<std::string_view, 2> kHandNames = {"left", "right"};

inline std::span<const std::string_view> enum_names(std::type_identity<Hand>) { return kHandNames; }

struct KeyStrikeEvent {
  Hand hand = Hand::left;
  std::uint64_t seq = 0;
  float kpm = 0.0F;
  ActivityState state = ActivityState::idle;
  std::uint64_t observed_at_ms = 0;  // stamped when the strike is queued for the pages

  bool operator==(const KeyStrikeEvent&) const = default;
};

// {"hand","seq","kpm","state","observedAtMs"}
const core::json::RecordFields<KeyStrikeEvent>& describe(std::type_identity<KeyStrikeEvent>);

}  // namespace pemo::sensing
